"""Replays byte streams through vostrel-lsp, each as everything a client
sends, and checks what the client gets back: the server ends by itself at the
end of its input with status 0 or 1, writes nothing on standard error, and
writes only well-formed messages (a Content-Length header, a JSON body that
is a response or a notification).

Usage: lsp_replay.py VOSTREL_LSP FILE...

Used on the fuzzer's kept inputs after a fuzzing run (tests/fuzz/run ... lsp)
and on the kept seeds and regressions as a test. Exits 1 when any input
breaks a promise."""
import json
import re
import subprocess
import sys

HEADER = re.compile(rb"Content-Length: (\d+)\r\n\r\n")


def problems_of(output):
    at = 0
    while at < len(output):
        header = HEADER.match(output, at)
        if header is None:
            return ["bytes that are no header at offset %d" % at]
        start = header.end()
        end = start + int(header.group(1))
        if end > len(output):
            return ["a body cut short at offset %d" % at]
        try:
            message = json.loads(output[start:end])
        except ValueError:
            return ["a body that is not JSON at offset %d" % at]
        response = "id" in message and ("result" in message) != ("error" in message)
        if message.get("jsonrpc") != "2.0" or not (response or "method" in message):
            return ["neither a response nor a notification at offset %d" % at]
        at = end
    return []


def check(server, path):
    with open(path, "rb") as source:
        try:
            run = subprocess.run([server], stdin=source, capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return ["still running after 60 s"]
    problems = problems_of(run.stdout)
    if run.returncode not in (0, 1):
        problems.append("exit status %d" % run.returncode)
    if run.stderr:
        problems.append("standard error: " + run.stderr[:200].decode("utf-8", "replace"))
    return problems


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: lsp_replay.py VOSTREL_LSP FILE...")
    broken = 0
    for path in sys.argv[2:]:
        problems = check(sys.argv[1], path)
        for problem in problems:
            print("%s: %s" % (path, problem))
        broken += bool(problems)
    print("%d inputs: %d broken" % (len(sys.argv) - 2, broken))
    sys.exit(1 if broken else 0)


if __name__ == "__main__":
    main()
