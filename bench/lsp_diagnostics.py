#!/usr/bin/env python3
"""How long after a change vostrel-lsp publishes the diagnostics of a
10,000-line document, against the round trip of a request that does no work,
measured in the same run on the same server; then what the navigation
requests cost on large documents, and the memory the server holds.

    bench/lsp_diagnostics.py [VOSTREL_LSP] [--rounds N] [--quick]

Builds the release configuration's vostrel-lsp (in build/bench) unless a
server is named. Each round makes one incremental edit in the middle of the
document (a name in a statement, alternately undeclared and declared again)
and waits for the diagnostics of that version; the other side of the round
is a request for a method the server does not know, answered at once. The
figures are medians; the ratio is the median of the per-round ratios, so a
busy machine slows both sides alike. Exit status 1 when the median is over
50 ms.

The diagnostics are the translator's: it takes at most 999 text records in
one source, so on this document it stops with a translation limit a few
hundred lines in, as the command line does. The edit is made before that
point, in the first function, where its report still arises.

The large workloads, each on a server of its own, whose peak resident
memory (VmHWM) is read before it ends:
- the same kind of document grown to 10 MB: the first hover (which makes the
  analysis), then hover, semantic tokens, the outline, the references of
  a function called in every function and formatting, and a hover after an
  edit. Each request's own peak (VmHWM, reset before it through
  /proc/PID/clear_refs) and the resident memory before it and after its
  answer are shown, against targets: every request answered within 1 s (on
  a quiet machine; up to its answer's last byte, before the client parses
  it), its peak at most 10 times the document, and the resident
  memory after it within 10% of what it was before (the analysis that the
  first hover and the edit make is kept: after those the memory is only
  shown);
- one function of 100,000 names, none declared: the first hover;
- 300 documents of 280 KB, each opened and hovered, as an editor with many
  files open would, and memory afterwards.
--quick divides the large sizes by 8."""
import os
import statistics
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "lsp"))
import client  # noqa: E402


class Client(client.Client):
    # A large document's answers may take longer than a test waits; the time
    # the last message was read whole is the client's `received`.
    def read(self, timeout=300):
        return super().read(timeout)

TARGET_MS = 50.0
LINES = 10000


# The codes of the undeclared-name warnings (undeclared-in-assignment,
# -expression, -call): the server reports a diagnostic's code, not its kind.
UNDECLARED = {"V0301", "V0302", "V0303"}

def document(lines=LINES, size=None):
    """About `lines` lines (or `size` bytes): functions of 90 statements,
    assignments, loops and calls."""
    out = ["main function = f0;", ""]
    k = 0
    length = 0
    while (len(out) < lines - 100) if size is None else (length < size):
        start = len(out)
        out += [f"function f{k} ( input a, b )", "begin", "  var x, y, z;"]
        for s in range(30):
            out += [f"  x = a + b * {s};",
                    "  while ( x > y ) do",
                    "  begin",
                    f"    y = y + f{k}(a, b) - {s};" if k == 0 else f"    y = y + f{k - 1}(a, b);",
                    "  end;"]
        out += ["  output x;", "end", ""]
        length += sum(len(line) + 1 for line in out[start:])
        k += 1
    return "\n".join(out) + "\n"


def undeclared(names):
    """One function whose statements read `names` names, none declared."""
    body = [f"  x = n{k};" for k in range(names)]
    return "\n".join(["main function = f;", "function f ( input a )", "begin", "  var x;", *body,
                      "  output x;", "end", ""])


def build_server():
    build = os.path.join(root, "build", "bench")
    subprocess.run(["cmake", "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DVOSTREL_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "vostrel-lsp"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "lsp", "vostrel-lsp")


def peak_mib(client):
    with open(f"/proc/{client.process.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def resident_mib(client, key="VmRSS:"):
    with open(f"/proc/{client.process.pid}/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) / 1024
    return float("nan")


def measured(client, function):
    """(ms, resident MiB before, peak MiB during, resident MiB after, result)."""
    before = resident_mib(client)
    try:
        with open(f"/proc/{client.process.pid}/clear_refs", "w") as f:
            f.write("5")  # the peak starts again from the resident memory
    except OSError:
        pass
    start = time.perf_counter()
    result = function()
    ms = (client.received - start) * 1000
    return ms, before, resident_mib(client, "VmHWM:"), resident_mib(client), result


def timed(function):
    start = time.perf_counter()
    result = function()
    return (time.perf_counter() - start) * 1000, result


def answered(response):
    assert "error" not in response, response
    return response["result"]


def ended(client):
    client.request("shutdown")
    peak = peak_mib(client)
    client.notify("exit")
    client.close()
    return peak


TARGET_REQUEST_MS = 1000.0
TARGET_PEAK_TIMES_DOCUMENT = 10
TARGET_RESIDENT_GROWTH = 0.10


def large_document(server, size, rounds):
    """Requests on one document of `size` bytes; returns rows of (what, ms,
    resident before, peak, resident after, kept): `kept` for a request that
    makes the analysis, which the server keeps."""
    text = document(size=size)
    lines = text.split("\n")
    uri = "file:///bench/10mb.src"
    client = Client(server)
    client.initialize()
    client.open(uri, text)
    client.diagnostics(uri)
    # A read of 'a' in the last function, and the function f0, called everywhere.
    last = max(k for k, line in enumerate(lines) if line.startswith("  x = a + b"))
    name = {"textDocument": {"uri": uri}, "position": {"line": last, "character": 6}}
    called = lines.index("function f0 ( input a, b )")
    function = {"textDocument": {"uri": uri}, "position": {"line": called, "character": 9}}
    whole = {"textDocument": {"uri": uri}}
    ms, before, peak, after, _ = measured(client, lambda: answered(
        client.request("textDocument/hover", name)))
    rows = [("first hover (the analysis)", ms, before, peak, after, True)]
    requests = [
        ("hover", lambda: client.request("textDocument/hover", name)),
        ("semantic tokens", lambda: client.request("textDocument/semanticTokens/full", whole)),
        ("document symbols", lambda: client.request("textDocument/documentSymbol", whole)),
        ("references of f0", lambda: client.request(
            "textDocument/references", {**function, "context": {"includeDeclaration": True}})),
        ("formatting", lambda: client.request(
            "textDocument/formatting",
            {**whole, "options": {"tabSize": 2, "insertSpaces": True}})),
    ]
    for what, request in requests:
        samples = []
        for _ in range(rounds):
            sample = measured(client, request)
            assert answered(sample[4]) is not None, what
            samples.append(sample)
        rows.append((what, statistics.median(s[0] for s in samples), samples[0][1],
                     max(s[2] for s in samples), samples[-1][3], False))
    client.notify("textDocument/didChange", {
        "textDocument": {"uri": uri, "version": 2},
        "contentChanges": [{"range": {"start": {"line": last, "character": 6},
                                      "end": {"line": last, "character": 7}}, "text": "b"}]})
    ms, before, peak, after, _ = measured(client, lambda: answered(
        client.request("textDocument/hover", name)))
    rows.append(("hover after an edit", ms, before, peak, after, True))
    return text, rows, ended(client)


def many_names(server, names):
    uri = "file:///bench/names.src"
    client = Client(server)
    client.initialize()
    client.open(uri, undeclared(names))
    client.diagnostics(uri)
    at = {"textDocument": {"uri": uri}, "position": {"line": 4 + names - 1, "character": 7}}
    ms, response = timed(lambda: client.request("textDocument/hover", at))
    assert "declared by its first use" in answered(response)["contents"]["value"]
    return ms, ended(client)


def many_documents(server, count, size):
    text = document(size=size)
    client = Client(server)
    client.initialize()
    start = time.perf_counter()
    for k in range(count):
        uri = f"file:///bench/many/{k}.src"
        client.open(uri, text)
        client.diagnostics(uri)
        answered(client.request("textDocument/hover", {
            "textDocument": {"uri": uri}, "position": {"line": 6, "character": 6}}))
    ms = (time.perf_counter() - start) * 1000
    return ms, len(text), ended(client)


def large(server, quick):
    """The large workloads; returns how many targets were missed."""
    scale = 8 if quick else 1
    rounds = 3 if quick else 5
    text, rows, peak = large_document(server, (10 << 20) // scale, rounds)
    document_mib = len(text) / (1 << 20)
    missed = 0
    print()
    print(f"document: {text.count(chr(10))} lines, {len(text)} bytes")
    print(f"{'':28}{'ms':>9}{'MiB before':>12}{'peak':>8}{'after':>8}  targets")
    for what, ms, before, top, after, kept in rows:
        verdicts = [ms <= TARGET_REQUEST_MS, top <= TARGET_PEAK_TIMES_DOCUMENT * document_mib]
        if not kept:
            verdicts.append(after <= before * (1 + TARGET_RESIDENT_GROWTH))
        words = ["ok" if v else "MISSED" for v in verdicts]
        missed += verdicts.count(False)
        print(f"{what:28}{ms:9.1f}{before:12.1f}{top:8.1f}{after:8.1f}  " + "; ".join(words))
    print(f"{'peak resident memory, MiB':28}{peak:9.1f}")
    print(f"targets: within {TARGET_REQUEST_MS:.0f} ms; peak at most "
          f"{TARGET_PEAK_TIMES_DOCUMENT}x the document ({TARGET_PEAK_TIMES_DOCUMENT * document_mib:.0f} MiB); "
          f"resident memory after the answer within {TARGET_RESIDENT_GROWTH:.0%} of before")
    names = 100000 // scale
    ms, peak = many_names(server, names)
    print()
    print(f"one function of {names} undeclared names")
    print(f"{'first hover':36}{ms:10.1f}")
    print(f"{'peak resident memory, MiB':36}{peak:10.1f}")
    count = 300 // scale
    ms, size, peak = many_documents(server, count, 280 * 1024)
    print()
    print(f"{count} documents of {size} bytes, each opened and hovered")
    print(f"{'all of them, ms':36}{ms:10.1f}")
    print(f"{'peak resident memory, MiB':36}{peak:10.1f}")
    return missed


def main():
    args = sys.argv[1:]
    rounds = 41
    quick = "--quick" in args
    if quick:
        args.remove("--quick")
    if "--rounds" in args:
        rounds = int(args[args.index("--rounds") + 1])
        del args[args.index("--rounds"):args.index("--rounds") + 2]
    server = args[0] if args else None
    if server is None:
        server = build_server()

    text = document()
    lines = text.count("\n")
    uri = "file:///bench/large.src"
    client = Client(server)
    client.initialize()
    client.open(uri, text)
    client.diagnostics(uri)
    # The statement edited: "x = a + b * 0;" in the first function.
    edited = text.split("\n").index("  x = a + b * 0;")

    change_ms, trip_ms, ratios = [], [], []
    for r in range(rounds):
        name = "q" if r % 2 == 0 else "a"
        start = time.perf_counter()
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": r + 2},
            "contentChanges": [{"range": {"start": {"line": edited, "character": 6},
                                          "end": {"line": edited, "character": 7}},
                                "text": name}]})
        published = client.diagnostics(uri)
        change = (time.perf_counter() - start) * 1000
        assert published["version"] == r + 2
        undeclared = [d for d in published["diagnostics"] if d["code"] in UNDECLARED]
        assert len(undeclared) == (1 if name == "q" else 0), published
        start = time.perf_counter()
        client.request("bench/nothing")
        trip = (time.perf_counter() - start) * 1000
        change_ms.append(change)
        trip_ms.append(trip)
        ratios.append(change / trip)
    client.request("shutdown")
    client.notify("exit")
    client.close()

    median = statistics.median(change_ms)
    print(f"document: {lines} lines, {len(text)} bytes; {rounds} rounds")
    print(f"{'':36}{'ms':>10}")
    print(f"{'diagnostics after a change':36}{median:10.2f}")
    print(f"{'round trip of an empty request':36}{statistics.median(trip_ms):10.2f}")
    print(f"{'ratio':36}{statistics.median(ratios):9.1f}x")
    verdict = "met" if median <= TARGET_MS else "MISSED"
    print(f"target: diagnostics within {TARGET_MS:.0f} ms: {verdict}")
    missed = large(server, quick)
    # A quick run's sizes are too small for the large targets.
    return 0 if median <= TARGET_MS and (quick or missed == 0) else 1


if __name__ == "__main__":
    sys.exit(main())
