#!/usr/bin/env python3
"""How long after a change vostrel-lsp publishes the diagnostics of a
10,000-line document, against the round trip of a request that does no work,
measured in the same run on the same server.

    bench/lsp_diagnostics.py [VOSTREL_LSP] [--rounds N]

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
point, in the first function, where its report still arises."""
import os
import statistics
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "lsp"))
from client import Client  # noqa: E402

TARGET_MS = 50.0
LINES = 10000


def document():
    """About LINES lines: functions of 90 statements, assignments, loops and calls."""
    out = ["main function = f0;", ""]
    k = 0
    while len(out) < LINES - 100:
        out += [f"function f{k} ( input a, b )", "begin", "  var x, y, z;"]
        for s in range(30):
            out += [f"  x = a + b * {s};",
                    "  while ( x > y ) do",
                    "  begin",
                    f"    y = y + f{k}(a, b) - {s};" if k == 0 else f"    y = y + f{k - 1}(a, b);",
                    "  end;"]
        out += ["  output x;", "end", ""]
        k += 1
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    rounds = 41
    if "--rounds" in args:
        rounds = int(args[args.index("--rounds") + 1])
        del args[args.index("--rounds"):args.index("--rounds") + 2]
    server = args[0] if args else None
    if server is None:
        build = os.path.join(root, "build", "bench")
        subprocess.run(["cmake", "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DVOSTREL_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j2", "--target", "vostrel-lsp"], check=True,
                       stdout=subprocess.DEVNULL)
        server = os.path.join(build, "lsp", "vostrel-lsp")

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
        undeclared = [d for d in published["diagnostics"] if d["code"].startswith("undeclared")]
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
    return 0 if median <= TARGET_MS else 1


if __name__ == "__main__":
    sys.exit(main())
