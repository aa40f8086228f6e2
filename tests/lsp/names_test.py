"""vostrel-lsp's names: renames that would change or break the program are
refused, and an accepted one changes the spelling of one name and nothing
else of the translated program; a function defined twice is one function;
every feature answers a CR LF copy of a source as it answers the source;
an outline keeps each function's names to itself when a header is broken.

Usage: names_test.py VOSTREL_LSP VOSTREL"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from client import Client

SERVER = sys.argv[1] if len(sys.argv) > 1 else "vostrel-lsp"
VOSTREL = sys.argv[2] if len(sys.argv) > 2 else "vostrel"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def constant(header, name):
    """A capacity as the translator's header writes it."""
    with open(os.path.join(ROOT, header)) as f:
        return int(re.search(name + r"\s*=\s*(\d+)", f.read()).group(1))


FUNCTION_NAME = min(constant("translate/function_table.h", "kFunctionNameSize"),
                    constant("translate/function_table.h", "kMainNameSize")) - 1
VARIABLE_NAME = min(constant("translate/function_table.h", "kNameSize") - 1,
                    constant("scanner/identifier_table.h", "kIdentifierSlotSize") - 1)

# Line numbers below count from 0, as the protocol does.
SOURCE = """main function = run;

function add ( input a, b )
begin
  var s;
  s = a + b;
  output s;
end

function run ( input num )
begin
  var tally, t;
  tally = num;
  t = add(tally, num) + u;
  output t;
end
"""

# The second 'twice' is merged into the first, the function declared last.
TWICE = """main function = twice;
function twice ( input a )
begin
  var total;
  total = a;
  output total;
end
function twice ( input a )
begin
  var total, more;
  more = total + a;
  output more;
end
"""

# The second 'first' is merged into 'second', the function declared before it.
MERGED = """main function = first;
function first ( input a )
begin
  var x;
  x = a;
  output x;
end
function second ( input b )
begin
  var y;
  y = b;
  output y;
end
function first ( input c )
begin
  var z;
  z = b + c;
  output z;
end
"""

UNDECLARED = """main function = f;
function f ( input a )
begin
  var x;
  x = p + a;
  x = q + x;
  output x;
end
"""

URI = "file:///work/names.src"


def at(line, character):
    return {"line": line, "character": character}


def spot(line, character, uri=URI):
    return {"textDocument": {"uri": uri}, "position": at(line, character)}


def starts(edits):
    return sorted((e["range"]["start"]["line"], e["range"]["start"]["character"]) for e in edits)


def applied(text, edits):
    lines = text.split("\n")
    for e in sorted(edits, key=lambda e: (e["range"]["start"]["line"],
                                          e["range"]["start"]["character"]), reverse=True):
        start, end = e["range"]["start"], e["range"]["end"]
        assert start["line"] == end["line"]
        line = lines[start["line"]]
        lines[start["line"]] = line[:start["character"]] + e["newText"] + line[end["character"]:]
    return "\n".join(lines)


def translated(text):
    """What vostrel makes of a source: its comments, status and C program."""
    with tempfile.TemporaryDirectory() as folder:
        source, program = os.path.join(folder, "in.src"), os.path.join(folder, "out.c")
        with open(source, "w") as f:
            f.write(text)
        run = subprocess.run([VOSTREL, "-o", program, source], capture_output=True, text=True)
        c = ""
        if os.path.exists(program):
            with open(program) as f:
                c = f.read()
        return run.stdout, run.returncode, c


class Names(unittest.TestCase):
    def setUp(self):
        self.client = Client(SERVER)
        self.client.initialize()
        self.text = None

    def tearDown(self):
        self.client.close()

    def open(self, text, uri=URI):
        self.text = text
        self.client.open(uri, text)
        self.client.diagnostics(uri)

    def result(self, method, params):
        response = self.client.request(method, params)
        self.assertNotIn("error", response)
        return response["result"]


class Rename(Names):
    def refused(self, where, name):
        response = self.client.request("textDocument/rename", {**spot(*where), "newName": name})
        self.assertNotIn("result", response)
        self.assertEqual(response["error"]["code"], -32803)
        return response["error"]["message"]

    def test_names_that_would_change_or_break_the_program_are_refused(self):
        self.open(SOURCE)
        tally, add, run = (11, 6), (2, 9), (9, 9)
        for where, name, why in [
            (tally, "num", "'num' is already a parameter of 'run' (line 10)"),
            (tally, "t", "'t' is already a variable of 'run'"),
            (tally, "u", "'u' is already a variable of 'run' (line 14)"),
            (tally, "add", "'add' is a function that 'run' calls (line 14)"),
            ((2, 21), "b", "'b' is already a parameter of 'add'"),
            (add, "run", "'run' already names a function"),
            (add, "tally", "'tally' is a variable of 'run' (line 12), which calls 'add'"),
            (add, "nowhere", None),
            (run, "int", "'int' is a C keyword"),
            (tally, "asm", "'asm' is a C keyword"),
            (tally, "typeof", "'typeof' is a C keyword"),
            (tally, "printf", "'printf' is a name the generated main uses"),
            (tally, "rand", "'rand' is a C library function"),
            (tally, "while", "'while' is a keyword of the language"),
            (tally, "2x", "'2x' is not a name"),
            (tally, "a b", "'a b' is not a name"),
            (tally, "", "'' is not a name"),
            (add, "f" * (FUNCTION_NAME + 1), f"the translator holds a function's name of at most "
                                             f"{FUNCTION_NAME} bytes"),
            (tally, "v" * (VARIABLE_NAME + 1), f"of at most {VARIABLE_NAME} bytes"),
        ]:
            with self.subTest(where=where, name=name[:12]):
                if why is None:
                    self.assertIn("result", self.client.request(
                        "textDocument/rename", {**spot(*where), "newName": name}))
                else:
                    self.assertIn(why, self.refused(where, name))

    def test_a_name_that_makes_a_statement_outgrow_its_record(self):
        # One use in five bytes of the statement's record: it fits, but not
        # with each use eight times as long.
        uses = constant("translate/function_table.h", "kStatementSize") // 5
        text = ("main function = f;\nfunction f ( input a )\nbegin\n  var x, v;\n  v = a;\n"
                "  x = " + " + ".join(["v"] * uses) + ";\n  output x;\nend\n")
        self.assertNotEqual(translated(text)[1], 2)
        self.open(text)
        self.assertIn("'v': the renamed source stops at line 6: translation limit exceeded",
                      self.refused((3, 9), "v" * 8))
        self.assertIn("result", self.client.request("textDocument/rename",
                                                    {**spot(3, 9), "newName": "w"}))

    def test_an_accepted_rename_changes_one_spelling_of_the_translation(self):
        for text, where, old, new, changed in [
            (SOURCE, (11, 6), "tally", "c" * VARIABLE_NAME, 3),
            (SOURCE, (2, 9), "add", "f" * FUNCTION_NAME, 2),
            (SOURCE, (9, 21), "num", "items", 3),
            (SOURCE, (13, 24), "u", "unset", 1),
            # Either definition of a function defined twice, and a variable
            # declared in both: every text that fills the function changes.
            (TWICE, (7, 9), "twice", "again", 3),
            (TWICE, (10, 9), "total", "sum", 5),
            (TWICE, (1, 23), "a", "arg", 4),
            # The second 'first' fills 'second': its 'b' is the parameter of 'second'.
            (MERGED, (7, 24), "b", "bee", 3),
            (MERGED, (13, 9), "first", "one", 3),
        ]:
            with self.subTest(old=old, new=new[:12]):
                self.open(text)
                edits = self.result("textDocument/rename", {**spot(*where), "newName": new})
                edits = edits["changes"][URI]
                self.assertEqual(len(edits), changed)
                renamed = applied(text, edits)
                self.assertEqual(renamed, re.sub(r"\b%s\b" % old, new, text))
                before, after = translated(text), translated(renamed)
                self.assertEqual(after[1], before[1])
                self.assertEqual(after[2], re.sub(r"\b%s\b" % old, new, before[2]))

    def test_prepare_rename(self):
        self.open(SOURCE.replace("t = add(", "t = sub("))
        self.assertEqual(self.result("textDocument/prepareRename", spot(11, 7)),
                         {"range": {"start": at(11, 6), "end": at(11, 11)}, "placeholder": "tally"})
        self.assertIsNone(self.result("textDocument/prepareRename", spot(10, 1)))
        call = self.client.request("textDocument/prepareRename", spot(13, 6))
        self.assertIn("'sub' is no function defined before this call", call["error"]["message"])


class DefinedTwice(Names):
    def test_names_of_a_merged_definition_are_those_of_the_function_it_fills(self):
        self.open(MERGED)
        hover = self.result("textDocument/hover", spot(16, 6))["contents"]["value"]
        self.assertIn("parameter `b` of `second`, declared at line 8", hover)
        references = self.result("textDocument/references",
                                 {**spot(13, 10), "context": {"includeDeclaration": True}})
        self.assertEqual(starts(references), [(0, 16), (1, 9), (13, 9)])
        outline = self.result("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        self.assertEqual([(s["name"], [c["name"] for c in s["children"]]) for s in outline],
                         [("first", ["a", "x"]), ("second", ["b", "y"]), ("first", ["c", "z"])])


class CrLf(Names):
    """Each feature answers the CR LF copy of a source exactly as the source."""

    def answers(self, uri, text):
        whole = {"textDocument": {"uri": uri}}
        found = [self.result("textDocument/documentSymbol", whole),
                 self.result("textDocument/semanticTokens/full", whole)]
        lines = text.split("\n")
        for line in range(len(lines)):
            found.append(self.result("textDocument/codeAction", {
                **whole, "range": {"start": at(line, 0), "end": at(line, 80)},
                "context": {"diagnostics": []}}))
            for character in range(len(lines[line].rstrip("\r")) + 2):
                where = spot(line, character, uri)
                for method in ["textDocument/hover", "textDocument/definition",
                               "textDocument/documentHighlight", "textDocument/signatureHelp",
                               "textDocument/completion", "textDocument/prepareRename"]:
                    found.append(self.client.request(method, where).get("result"))
                found.append(self.result("textDocument/references",
                                         {**where, "context": {"includeDeclaration": True}}))
        return found

    def test_every_feature_on_a_crlf_copy(self):
        for k, text in enumerate([SOURCE, TWICE, MERGED, UNDECLARED]):
            with self.subTest(source=k):
                lf, crlf = f"file:///work/lf{k}.src", f"file:///work/crlf{k}.src"
                self.open(text, lf)
                self.open(text.replace("\n", "\r\n"), crlf)
                want = self.answers(lf, text)
                got = self.answers(crlf, text.replace("\n", "\r\n"))
                self.assertEqual(repr(got).replace(crlf, lf), repr(want))

    def test_each_undeclared_name_gets_its_own_declaration(self):
        uri = "file:///work/crlf.src"
        self.open(UNDECLARED.replace("\n", "\r\n"), uri)
        actions = self.result("textDocument/codeAction", {
            "textDocument": {"uri": uri}, "range": {"start": at(4, 0), "end": at(5, 20)},
            "context": {"diagnostics": []}})
        declared = [(a["title"], a["diagnostics"][0]["range"]["start"],
                     a["edit"]["changes"][uri][0]["newText"]) for a in actions]
        self.assertEqual(declared, [("Declare 'p' as a variable of 'f'", at(4, 6), ", p"),
                                    ("Declare 'q' as a variable of 'f'", at(5, 6), ", q")])
        # The output's name is never a call's: there the functions are not offered.
        names = {"a", "x", "p", "q", "f"}
        for where, offered in [((5, 11), names), ((6, 9), names - {"f"})]:
            with self.subTest(where=where):
                items = self.result("textDocument/completion", spot(*where, uri))
                self.assertEqual({i["label"] for i in items} & names, offered)


class TreeAndWalk(Names):
    """The names come from the translation's syntax tree up to where the parse
    stops, and from a walk over the tokens after it."""

    def test_a_name_listed_twice_is_declared_where_the_translator_declares_it(self):
        # A list is reduced from its end: the last item is the declaration,
        # and the translator's warning marks the earlier one as the second.
        text = ("main function = f;\nfunction f ( input a, b, a )\nbegin\n"
                "  var x, y, x;\n  x = a + b;\n  y = x;\n  output y;\nend\n")
        self.client.open(URI, text)
        warned = sorted((d["range"]["start"]["line"], d["range"]["start"]["character"])
                        for d in self.client.diagnostics(URI)["diagnostics"]
                        if "declared twice" in d["message"])
        self.assertEqual(warned, [(1, 19), (3, 6)])
        for use, declared in [((4, 2), (3, 12)), ((4, 6), (1, 25))]:
            with self.subTest(use=use):
                found = self.result("textDocument/definition", spot(*use))["range"]["start"]
                self.assertEqual((found["line"], found["character"]), declared)
        references = self.result("textDocument/references",
                                 {**spot(4, 2), "context": {"includeDeclaration": True}})
        self.assertEqual(starts(references), [(3, 6), (3, 12), (4, 2), (5, 6)])

    def test_after_a_parse_error_the_walk_reads_on_with_the_names_the_tree_gave(self):
        text = ("main function = g;\n"
                "function f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n"
                "function g ( input b )\nbegin\n  var y;\n  y = b + ;\n"
                "  y = f(b) + q;\n  output y;\nend\n"
                "function h ( input c )\nbegin\n  var z;\n  z = c + q;\n  output z;\nend\n")
        self.open(text)
        for use, declared in [((11, 2), (9, 6)),     # g's variable, from the tree
                              ((11, 6), (1, 9)),     # f, from the tree
                              ((11, 8), (7, 19)),    # g's parameter, from the tree
                              ((11, 13), (11, 13)),  # q, declared by its first use
                              ((17, 6), (14, 19)),   # h's parameter
                              ((17, 10), (17, 10))]:  # h's own q
            with self.subTest(use=use):
                found = self.result("textDocument/definition", spot(*use))["range"]["start"]
                self.assertEqual((found["line"], found["character"]), declared)
        outline = self.result("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        self.assertEqual([(s["name"], [c["name"] for c in s["children"]]) for s in outline],
                         [("f", ["a", "x"]), ("g", ["b", "y", "q"]), ("h", ["c", "z", "q"])])

    def test_signature_help_finds_the_call_the_tree_has_around_the_cursor(self):
        text = ("main function = g;\nfunction add ( input p, q )\nbegin\n  var s;\n  s = p + q;\n"
                "  output s;\nend\nfunction g ( input n )\nbegin\n  var r;\n  r = add\n"
                "    (n, n);\n  r = add(r, 1 + ;\n  output r;\nend\n")
        self.open(text)
        for where, argument in [((11, 5), 0), ((11, 8), 1),  # its '(' on the line after its name
                                ((11, 10), None),            # after its ')'
                                ((1, 24), None),             # a head's parameters are no call
                                ((12, 13), 1),               # the call the parse stopped in
                                ((12, 16), 1)]:              # after the stop, the walk back
            with self.subTest(where=where):
                found = self.result("textDocument/signatureHelp", spot(*where))
                if argument is None:
                    self.assertIsNone(found)
                else:
                    self.assertEqual((found["signatures"][0]["label"], found["activeParameter"]),
                                     ("add(p, q)", argument))

    def test_a_name_before_a_parenthesis_is_what_the_tree_says(self):
        # The variable list misses its ';': its last name comes before a '('
        # that starts no call, and the parse stops there.
        self.open("main function = f;\nfunction f ( input a )\nbegin\n  var x\n  (a) = 1;\n"
                  "  output x;\nend\n")
        refused = self.client.request("textDocument/rename", {**spot(1, 19), "newName": "x"})
        self.assertIn("'x' is already a variable of 'f' (line 4)", refused["error"]["message"])

    def test_the_headers_name_names_a_function_even_when_none_is_defined(self):
        self.open("main function = nowhere;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n"
                  "  output x;\nend\n")
        whole = {"textDocument": {"uri": URI}}
        data = self.result("textDocument/semanticTokens/full", whole)["data"]
        self.assertEqual(data[15:20], [0, 2, 7, 1, 0])  # the fourth token, a function's
        refused = self.client.request("textDocument/prepareRename", spot(0, 18))
        self.assertIn("'nowhere' is no function the source defines", refused["error"]["message"])


class LargeDocument(Names):
    def test_places_far_into_a_long_document(self):
        # Some 300 KB: the analysis reads it in blocks of lines, so places
        # past the first blocks count the lines and bytes of those before.
        functions = 4000
        text = "main function = f0;\n" + "".join(
            f"function f{k} ( input a )\nbegin\n  var x;\n  x = a + {k};\n  output x;\nend\n"
            for k in range(functions))
        self.assertGreater(len(text), 1 << 18)
        self.open(text)
        outline = self.result("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        self.assertEqual(len(outline), functions)
        for k in [0, 1500, functions - 1]:
            with self.subTest(function=k):
                first = 1 + 6 * k
                self.assertEqual((outline[k]["name"], outline[k]["range"]),
                                 (f"f{k}", {"start": at(first, 0), "end": at(first + 5, 3)}))
                found = self.result("textDocument/definition", spot(first + 3, 6))
                column = len(f"function f{k} ( input ")
                self.assertEqual(found["range"], {"start": at(first, column),
                                                  "end": at(first, column + 1)})
        # A byte above 127 ends the input, in whichever block it stands.
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"text": text.replace("x = a + 3000;", "x = a + é;")}]})
        self.client.diagnostics(URI)
        outline = self.result("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        self.assertEqual(len(outline), 3001)


class Outline(Names):
    def test_a_header_missing_its_parenthesis_keeps_its_names(self):
        broken = SOURCE.replace("input a, b )", "input a, b")
        self.open(broken)
        outline = self.result("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        self.assertEqual([(s["name"], [c["name"] for c in s["children"]]) for s in outline],
                         [("add", ["a", "b", "s"]), ("run", ["num", "tally", "t", "u"])])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
