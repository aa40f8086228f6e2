"""The command line's surfaces on CR LF copies of the end-to-end inputs.

The translator reads a CR LF line end as an LF, so each surface must treat
a CR LF copy as its LF twin: --format gives the same layout with CR LF line
ends (or the same refusal), the JSON document is the same, and the SARIF
log is the same but for its byte offsets, which count the file's own bytes:
each region's bytes in the CR LF copy, without their CRs, are the bytes of
that region in the LF source.

    python3 crlf_surfaces_test.py VOSTREL SOURCE_DIR
"""
import json
import pathlib
import subprocess
import sys
import tempfile

vostrel, source_dir = str(pathlib.Path(sys.argv[1]).resolve()), pathlib.Path(sys.argv[2])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(directory, *args):
    done = subprocess.run([vostrel, *args, "input.src"], cwd=directory, capture_output=True,
                          timeout=60)
    return done.returncode, done.stdout, done.stderr


def regions(log):
    """Each location of each result: its region, in document order."""
    found = []
    for result in log["runs"][0]["results"]:
        for location in result["locations"] + result.get("relatedLocations", []):
            found.append(location["physicalLocation"]["region"])
    return found


def check_case(name, lf_text, work):
    crlf_text = lf_text.replace(b"\n", b"\r\n")
    lf_dir, crlf_dir = work / name / "lf", work / name / "crlf"
    for directory, text in ((lf_dir, lf_text), (crlf_dir, crlf_text)):
        directory.mkdir(parents=True)
        (directory / "input.src").write_bytes(text)

    lf, crlf = run(lf_dir, "--format"), run(crlf_dir, "--format")
    check(crlf == (lf[0], lf[1].replace(b"\n", b"\r\n"), lf[2]), f"{name}: --format")

    lf, crlf = run(lf_dir, "--diagnostics-format=json"), run(crlf_dir, "--diagnostics-format=json")
    check(crlf == lf, f"{name}: the JSON document")
    check((crlf_dir / "output.c").read_bytes() == (lf_dir / "output.c").read_bytes()
          if (lf_dir / "output.c").exists() else not (crlf_dir / "output.c").exists(),
          f"{name}: output.c")

    lf, crlf = run(lf_dir, "--diagnostics-format=sarif"), run(crlf_dir, "--diagnostics-format=sarif")
    check(crlf[:2] == lf[:2], f"{name}: the SARIF run's status and standard output")
    lf_log, crlf_log = json.loads(lf[2]), json.loads(crlf[2])
    lf_regions, crlf_regions = regions(lf_log), regions(crlf_log)
    for a, b in zip(lf_regions, crlf_regions):
        lf_bytes = lf_text[a["byteOffset"]:a["byteOffset"] + a["byteLength"]]
        crlf_bytes = crlf_text[b["byteOffset"]:b["byteOffset"] + b["byteLength"]]
        check(crlf_bytes.replace(b"\r\n", b"\n") == lf_bytes,
              f"{name}: SARIF region {a} at {b['byteOffset']}")
        for key in ("byteOffset", "byteLength"):
            a.pop(key), b.pop(key)
    check(crlf_log == lf_log, f"{name}: the SARIF log but for its offsets")
    return len(lf_regions)


def main():
    inputs = sorted(source_dir.glob("tests/golden/*/input.src"))
    cases = [p for p in inputs if not (p.parent / "args").exists()]
    located = 0
    with tempfile.TemporaryDirectory() as directory:
        for source in cases:
            located += check_case(source.parent.name, source.read_bytes(), pathlib.Path(directory))
    # Enough places past a CR LF line end to tell a wrong offset.
    check(len(cases) > 10 and located > 10, f"{len(cases)} cases, {located} regions")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(cases)} cases, {located} SARIF regions, {len(failures)} failures")
    return 1 if failures else 0


sys.exit(main())
