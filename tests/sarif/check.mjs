// Runs every end-to-end case three times, with the located text, the JSON
// document and the SARIF log of its diagnostics, and checks that the three
// tell the same: each JSON entry is one located report (its place, severity,
// message and notes), each SARIF result is one JSON entry, and every SARIF
// log is valid against the published SARIF 2.1.0 schema.
//
//   node check.mjs VOSTREL SOURCE_DIR
//
// A run that ends before the source is read (a usage error, a source that
// cannot be opened) writes no document: its standard error must then be the
// same in every form.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { promisify } from "node:util";
import { fileURLToPath } from "node:url";

import Ajv from "ajv-draft-04";
import addFormats from "ajv-formats";

const here = path.dirname(fileURLToPath(import.meta.url));
const [vostrel, sourceDir] = process.argv.slice(2);
const golden = path.join(sourceDir, "tests/golden");
const runGolden = path.join(sourceDir, "tests/run_golden.sh");
const schemaFile = fs.existsSync(path.join(here, "sarif-schema-2.1.0.json"))
  ? path.join(here, "sarif-schema-2.1.0.json")
  : path.join(sourceDir, "tests/sarif/sarif-schema-2.1.0.json");

// The schema's pattern for a language tag has a stray ']' that only a
// regular expression without the u flag accepts (as a literal); the schema
// is kept as published.
const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
addFormats(ajv);
const validateSarif = ajv.compile(JSON.parse(fs.readFileSync(schemaFile, "utf8")));

// Standard error of one case in one form, as run_golden.sh ran it.
async function stderrOf(caseDir, form) {
  const results = fs.mkdtempSync(path.join(os.tmpdir(), "vostrel-forms-"));
  try {
    await promisify(execFile)("bash", [runGolden, vostrel, caseDir, form], {
      env: { ...process.env, VOSTREL_GOLDEN_RESULTS: results },
    }).catch(() => {}); // the case's own tests give the verdict on the run
    return fs.readFileSync(path.join(results, "stderr"), "latin1");
  } finally {
    fs.rmSync(results, { recursive: true, force: true });
  }
}

// The located reports: "FILE:LINE:COLUMN: SEVERITY: MESSAGE" heads, each
// note joined to the report before it.
function locatedReports(text) {
  const reports = [];
  for (const line of text.split("\n")) {
    // A message may quote any byte but a newline, a carriage return too.
    const m = /^([^\n]*?):(\d+):(\d+): (error|warning|note|runtime error): ([^\n]*)$/.exec(line);
    if (!m) continue;
    const [, file, lineNo, column, severity, marked] = m;
    // The code that closes the line ([V0101]) and the mark of a named warning
    // ([-Wname], [--strict]) before it are the text form's own; the code is
    // the documents' "code" and rule id.
    const coded = / \[(V\d{4})\]$/.exec(marked);
    const message = marked
      .replace(/ \[V\d{4}\]$/, "")
      .replace(/ \[(-W[^\]]*|--strict)\]$/, "");
    if (severity === "note" && reports.length > 0) reports.at(-1).notes.push(message);
    else
      reports.push({
        file, line: +lineNo, column: +column, severity, message, code: coded?.[1], notes: [],
      });
  }
  // --run's report (a runtime error, or why the program was not run) is the
  // run's, not a diagnostic of the translation: no document holds it.
  return reports.filter(
    (r) => r.severity !== "runtime error" && !r.message.startsWith("program not run: "),
  );
}

// The document on standard error: from its first line on, after any trace,
// to its closing line, which alone stands at the start of a line. What
// follows it is the run's own failure to write the C program, if any.
function documentIn(text) {
  const lines = text.split("\n");
  const first = lines.findIndex((line) => /^[[{]/.test(line));
  if (first < 0) return { document: null, after: "" };
  let last = first;
  if (!/^(\[\]|\{\})$/.test(lines[first])) {
    last = lines.findIndex((line, k) => k > first && /^[\]}]$/.test(line));
  }
  const source = lines.slice(first, last + 1).join("\n");
  return {
    document: JSON.parse(Buffer.from(source, "latin1").toString("utf8")),
    after: lines.slice(last + 1).join("\n"),
  };
}

const cases = fs
  .readdirSync(golden)
  .filter((name) => fs.statSync(path.join(golden, name)).isDirectory())
  .sort();

describe("diagnostic forms", { concurrency: 2 }, () => {
for (const name of cases) {
  test(name, async () => {
    const caseDir = path.join(golden, name);
    const [text, jsonText, sarifText] = await Promise.all(
      ["--located", "--json", "--sarif"].map((form) => stderrOf(caseDir, form)),
    );
    const { document: json, after } = documentIn(jsonText);
    const { document: sarif } = documentIn(sarifText);
    assert.ok(text.endsWith(after), "after the document, more than the text form has");
    if (json === null || sarif === null) {
      assert.equal(json, sarif, "one form wrote a document and the other none");
      assert.equal(jsonText, text);
      assert.equal(sarifText, text);
      return;
    }

    const reports = locatedReports(text);
    // A note that stands as a diagnostic of its own reads, in the text form,
    // as one more note of the report before it.
    const entries = [];
    for (const d of json) {
      if (d.severity === "note" && entries.length > 0) {
        entries.at(-1).notes.push(d.message, ...d.notes.map((n) => n.message));
        continue;
      }
      entries.push({
        file: path.basename(d.file),
        line: d.line,
        column: d.column,
        severity: d.severity,
        message: d.message,
        code: d.code,
        notes: d.notes.map((n) => n.message),
      });
    }
    assert.deepEqual(
      entries,
      reports.map((r) => ({
        ...r,
        file: path.basename(r.file),
        message: Buffer.from(r.message, "latin1").toString("utf8"),
      })),
    );

    assert.ok(validateSarif(sarif), ajv.errorsText(validateSarif.errors));
    const run = sarif.runs[0];
    const rules = run.tool.driver.rules;
    assert.equal(run.results.length, json.length);
    run.results.forEach((result, k) => {
      const d = json[k];
      assert.equal(result.ruleId, d.code);
      assert.equal(rules[result.ruleIndex].id, d.code);
      assert.equal(rules[result.ruleIndex].name, d.kind);
      assert.equal(result.level, d.severity);
      assert.equal(result.message.text, d.message);
      const region = result.locations[0].physicalLocation.region;
      assert.deepEqual(
        [region.startLine, region.startColumn, region.endLine, region.endColumn],
        [d.line, d.column, d.end_line, d.end_column],
      );
      assert.deepEqual(
        (result.relatedLocations ?? []).map((l) => l.message.text),
        d.notes.map((n) => n.message),
      );
    });
    assert.equal(new Set(rules.map((r) => r.id)).size, rules.length, "a rule listed twice");
  });
}
});
