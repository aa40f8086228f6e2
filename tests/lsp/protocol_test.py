"""vostrel-lsp driven as an editor drives it: the lifecycle, several documents,
full and incremental changes, cancellation, malformed input, and each request
it advertises, checked on small sources whose answers can be worked out by hand.

The marks are also compared with the translator's own located reports on
every end-to-end input, when VOSTREL is given.

Usage: protocol_test.py VOSTREL_LSP [VOSTREL]"""
import os
import re
import subprocess
import sys
import unittest

from client import Client

SERVER = sys.argv[1] if len(sys.argv) > 1 else "vostrel-lsp"
VOSTREL = sys.argv[2] if len(sys.argv) > 2 else None

# Line numbers below count from 0, as the protocol does.
SOURCE = """main function = twice;

function add ( input p, q )
begin
  var s;
  s = p + q;
  output s;
end

function twice ( input n )
begin
  var r;
  r = add(n, n) + y;
  output r;
end
"""
URI = "file:///work/twice.src"
# The related information of the error at which a translation stops.
STOP_NOTE = "the translation stops at this error; what follows it is read, not translated"


def at(line, character):
    return {"line": line, "character": character}


def doc(uri=URI):
    return {"textDocument": {"uri": uri}}


def spot(line, character, uri=URI):
    return {**doc(uri), "position": at(line, character)}


def starts(items):
    return sorted((i["range"]["start"]["line"], i["range"]["start"]["character"]) for i in items)


class Protocol(unittest.TestCase):
    def setUp(self):
        self.client = Client(SERVER)

    def tearDown(self):
        self.client.close()

    def opened(self, text=SOURCE, uri=URI):
        self.client.initialize()
        self.client.open(uri, text)
        return self.client.diagnostics(uri)


class Lifecycle(Protocol):
    def test_initialize_advertises_what_is_answered(self):
        early = self.client.request("textDocument/hover", spot(0, 0))
        self.assertEqual(early["error"]["code"], -32002)
        capabilities = self.client.initialize()["result"]["capabilities"]
        self.assertEqual(capabilities["textDocumentSync"]["change"], 2)
        for provider in ["definitionProvider", "referencesProvider", "documentHighlightProvider",
                         "renameProvider", "documentSymbolProvider", "hoverProvider",
                         "signatureHelpProvider", "completionProvider", "semanticTokensProvider",
                         "documentFormattingProvider", "codeActionProvider"]:
            self.assertIn(provider, capabilities)
        self.assertNotIn("workspaceSymbolProvider", capabilities)

    def test_shutdown_then_exit_ends_with_status_0(self):
        self.client.initialize()
        self.assertIsNone(self.client.request("shutdown")["result"])
        after = self.client.request("textDocument/hover", spot(0, 0))
        self.assertEqual(after["error"]["code"], -32600)
        self.client.notify("exit")
        self.assertEqual(self.client.process.wait(timeout=10), 0)

    def test_exit_without_shutdown_ends_with_status_1(self):
        self.client.initialize()
        self.client.notify("exit")
        self.assertEqual(self.client.process.wait(timeout=10), 1)


class MalformedInput(Protocol):
    def test_each_is_answered_with_its_error_and_the_server_goes_on(self):
        self.client.initialize()
        cases = [
            (b"Content-Length: 9\r\n\r\n{not json", -32700),
            (b"Content-Type: x\r\n\r\n", -32700),
            (Client.frame([1, 2]), -32600),
            (Client.frame({"jsonrpc": "2.0", "id": 7}), -32600),
            (Client.frame({"jsonrpc": "2.0", "id": 8, "method": "no/such"}), -32601),
            (Client.frame({"jsonrpc": "2.0", "id": 9, "method": "textDocument/hover",
                           "params": {"textDocument": {"uri": 5}}}), -32602),
        ]
        for data, code in cases:
            with self.subTest(data=data):
                self.client.write_raw(data)
                self.assertEqual(self.client.read()["error"]["code"], code)
        self.assertIn("result", self.client.request("shutdown"))


class Documents(Protocol):
    def test_diagnostics_carry_range_severity_source_code_and_note(self):
        published = self.opened()
        self.assertEqual(published["version"], 1)
        [d, unset] = published["diagnostics"]
        self.assertEqual(d["range"], {"start": at(12, 18), "end": at(12, 19)})
        self.assertEqual((d["severity"], d["source"]), (2, "vostrel"))
        self.assertEqual((d["code"], d["codeDescription"]["href"]), ("V0302", "man:vostrel(1)"))
        self.assertEqual(d["message"], "Undeclared ID used in expression: 'y'")
        self.assertEqual(d["relatedInformation"][0]["message"], "'y' declared as a variable of 'twice'")
        self.assertEqual((unset["code"], unset["message"], unset["range"]),
                         ("V0409", "'y' is used uninitialized", d["range"]))

    def test_a_parse_error_and_the_reports_before_it(self):
        broken = SOURCE.replace("output r;", "output r").replace("p + q", "p + z")
        diagnostics = self.opened(broken)["diagnostics"]
        self.assertEqual([(d["severity"], d["message"]) for d in diagnostics],
                         [(2, "Undeclared ID used in expression: 'z'"),
                          (2, "'z' is used uninitialized"),
                          (2, "Undeclared ID used in expression: 'y'"),
                          (1, "parse error: expected ';' after 'r'"),
                          # Read past the error, as the output clause ends:
                          (2, "'y' is used uninitialized")])
        # The missing ';' is marked just after the token before it.
        self.assertEqual(diagnostics[3]["range"]["start"], at(13, 10))

    def test_one_error_for_each_mistake_the_first_stops_the_translation(self):
        # Three mistakes in three functions; the reading goes on past each,
        # so the names of the last function are its own.
        text = ("main function = h;\n"
                "function f ( input a )\nbegin\n  var x;\n  x = a\n  output x;\nend\n"
                "function g ( input a )\nbegin\n  var x;\n  x = a + ;\n  output x;\nend\n"
                "function h ( input b )\nbegin\n  var y;\n  y = g(b;\n  output y;\nend\n")
        diagnostics = self.opened(text)["diagnostics"]
        errors = [d for d in diagnostics if d["severity"] == 1]
        self.assertEqual([(d["message"], d["range"]["start"]) for d in errors],
                         [("parse error: expected ';' after 'a'", at(4, 7)),
                          ("parse error: expected number or name or '(' before ';'", at(10, 10)),
                          ("parse error: expected ')' or ',' before ';'", at(16, 9))])
        stops = [[r["message"] for r in d.get("relatedInformation", [])] for d in errors]
        self.assertEqual([STOP_NOTE in notes for notes in stops], [True, False, False])
        found = self.client.request("textDocument/definition", spot(17, 9))["result"]
        self.assertEqual(found["range"]["start"], at(15, 6))
        called = self.client.request("textDocument/definition", spot(16, 6))["result"]
        self.assertEqual(called["range"]["start"], at(7, 9))
        # Completion reads past the mistakes as the parse does: the last
        # function's second statement may be its output.
        offered = {i["label"] for i in self.client.request(
            "textDocument/completion", spot(17, 2))["result"]}
        self.assertEqual({"output", "while", "b", "y"} - offered, set())

    def test_several_documents_and_their_changes(self):
        self.opened()
        other = "file:///work/other.src"
        self.client.open(other, "main function = f;\n")
        [never] = self.client.diagnostics(other)["diagnostics"]
        self.assertEqual((never["code"], never["message"]),
                         ("V0408", "main function 'f' is never defined"))
        # An incremental change: "+ y" becomes "+ s" in the first document.
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"range": {"start": at(12, 18), "end": at(12, 19)}, "text": "z"},
                               {"range": {"start": at(11, 7), "end": at(11, 7)}, "text": ", z"}]})
        published = self.client.diagnostics(URI)
        self.assertEqual((published["version"], [d["code"] for d in published["diagnostics"]]),
                         (2, ["V0409"]))
        # A whole new text for the other.
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": other, "version": 2}, "contentChanges": [{"text": "main"}]})
        [d] = self.client.diagnostics(other)["diagnostics"]
        self.assertEqual(d["message"], "parse error: expected 'function' at end of input")
        hover = self.client.request("textDocument/hover", spot(12, 18))["result"]
        self.assertIn("variable `z` of `twice`, declared at line 12", hover["contents"]["value"])
        self.client.notify("textDocument/didClose", doc(other))
        self.assertEqual(self.client.diagnostics(other)["diagnostics"], [])
        gone = self.client.request("textDocument/hover", spot(0, 0, other))
        self.assertEqual(gone["error"]["code"], -32602)

    def test_an_edit_with_characters_beyond_ascii(self):
        self.opened("main function = f;\n")
        # "é" is one UTF-16 unit and two bytes; "𝄞" two units and four bytes.
        # The edits leave "function" alone on the second line only when each
        # lands where the client meant it.
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"range": {"start": at(1, 0), "end": at(1, 0)}, "text": "é𝄞x"},
                               {"range": {"start": at(1, 3), "end": at(1, 4)}, "text": "function"},
                               {"range": {"start": at(1, 0), "end": at(1, 3)}, "text": ""}]})
        [d] = self.client.diagnostics(URI)["diagnostics"]
        self.assertEqual(d["message"], "parse error: expected name at end of input")
        self.assertEqual(d["range"]["start"], at(1, 8))


class Cancellation(Protocol):
    def test_a_request_cancelled_before_its_turn(self):
        self.opened()
        hover = self.client.request_message("textDocument/hover", spot(12, 6))
        cancel = {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": hover["id"]}}
        self.client.write_raw(Client.frame(hover) + Client.frame(cancel))
        self.assertEqual(self.client.response(hover["id"])["error"]["code"], -32800)
        self.assertIn("result", self.client.request("textDocument/hover", spot(12, 6)))


class Requests(Protocol):
    def setUp(self):
        super().setUp()
        self.opened()

    def result(self, method, params):
        response = self.client.request(method, params)
        self.assertNotIn("error", response)
        return response["result"]

    def test_definition_of_a_name_and_of_a_call(self):
        for where, line, character in [((12, 10), 9, 23),   # n -> the parameter
                                       ((12, 2), 11, 6),    # r -> the variable
                                       ((12, 6), 2, 9),     # add( -> the function
                                       ((0, 17), 9, 9)]:    # the header's name
            with self.subTest(where=where):
                found = self.result("textDocument/definition", spot(*where))
                self.assertEqual(found["range"]["start"], at(line, character))

    def test_references_and_highlight(self):
        n = self.result("textDocument/references",
                        {**spot(12, 10), "context": {"includeDeclaration": True}})
        self.assertEqual(starts(n), [(9, 23), (12, 10), (12, 13)])
        uses = self.result("textDocument/references",
                           {**spot(2, 9), "context": {"includeDeclaration": False}})
        self.assertEqual(starts(uses), [(12, 6)])
        marks = self.result("textDocument/documentHighlight", spot(5, 2))
        self.assertEqual(sorted((m["range"]["start"]["line"], m["kind"]) for m in marks),
                         [(4, 1), (5, 3), (6, 2)])

    def test_rename_a_parameter_and_a_function(self):
        edits = self.result("textDocument/rename", {**spot(5, 6), "newName": "left"})
        self.assertEqual(starts(edits["changes"][URI]), [(2, 21), (5, 6)])
        edits = self.result("textDocument/rename", {**spot(9, 10), "newName": "doubled"})
        self.assertEqual(starts(edits["changes"][URI]), [(0, 16), (9, 9)])
        self.assertEqual(self.result("textDocument/prepareRename", spot(4, 6))["placeholder"], "s")
        for bad in ["while", "2x", "a b"]:
            with self.subTest(name=bad):
                refused = self.client.request("textDocument/rename", {**spot(5, 6), "newName": bad})
                self.assertEqual(refused["error"]["code"], -32803)

    def test_document_symbols(self):
        symbols = self.result("textDocument/documentSymbol", doc())
        self.assertEqual([(s["name"], s["detail"], [c["name"] for c in s["children"]])
                          for s in symbols],
                         [("add", "function add ( input p, q )", ["p", "q", "s"]),
                          ("twice", "function twice ( input n )", ["n", "r", "y"])])
        self.assertEqual(symbols[0]["range"], {"start": at(2, 0), "end": at(7, 3)})

    def test_hover(self):
        for where, text in [((12, 7), "function add ( input p, q )"),
                            ((12, 10), "parameter `n` of `twice`, declared at line 10"),
                            ((12, 18), "variable `y` of `twice`, declared by its first use")]:
            with self.subTest(where=where):
                self.assertIn(text, self.result("textDocument/hover", spot(*where))["contents"]["value"])
        self.assertIsNone(self.result("textDocument/hover", spot(12, 16)))

    def assert_explains(self, hover, code):
        """The hover holds the explanation --explain prints for `code`: its
        meaning and its repair, whatever their lines' widths."""
        self.assertIn(f"**{code}**", hover)
        if VOSTREL is None:
            return
        text = subprocess.run([VOSTREL, "--explain", code], capture_output=True, text=True,
                              check=True).stdout
        words = lambda paragraph: " ".join(paragraph.split())
        paragraphs = text.rstrip("\n").split("\n\n")
        for paragraph in [paragraphs[1], paragraphs[-1]]:
            self.assertIn(words(paragraph), words(hover))

    def test_hover_on_a_mark_explains_its_diagnostic(self):
        # 'y' is a name and the mark of an undeclared one: the hover says both.
        value = self.result("textDocument/hover", spot(12, 18))["contents"]["value"]
        self.assertIn("variable `y` of `twice`", value)
        self.assert_explains(value, "V0302")
        # A missing ';' after a number: a mark on no name.
        broken = "file:///work/broken.src"
        self.client.open(broken, "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n"
                                 "  x = a + 1\n  output x;\nend\n")
        [error] = [d for d in self.client.diagnostics(broken)["diagnostics"] if d["code"] == "V0101"]
        found = self.result("textDocument/hover", {**doc(broken), "position": error["range"]["start"]})
        self.assertEqual(found["range"], error["range"])
        self.assert_explains(found["contents"]["value"], "V0101")
        self.assertNotIn("---", found["contents"]["value"])

    def test_signature_help_follows_the_argument(self):
        for character, active in [(10, 0), (13, 1)]:
            help = self.result("textDocument/signatureHelp", spot(12, character))
            self.assertEqual(help["signatures"][0]["label"], "add(p, q)")
            self.assertEqual(help["activeParameter"], active)
        self.assertIsNone(self.result("textDocument/signatureHelp", spot(12, 3)))

    def test_completion_offers_what_the_grammar_accepts(self):
        labels = lambda items: {i["label"]: i for i in items}
        statement = labels(self.result("textDocument/completion", spot(12, 2)))
        self.assertIn("while", statement)
        # The first statement: "output" needs one before it, "y" is declared after it.
        self.assertNotIn("output", statement)
        self.assertNotIn("var", statement)
        self.assertEqual({"n", "r", "add", "twice"} - set(statement), set())
        self.assertNotIn("y", statement)
        second = labels(self.result("textDocument/completion", spot(13, 2)))
        self.assertIn("output", second)
        self.assertIn("y", second)
        self.assertEqual(statement["add"]["insertText"], "add(${1:p}, ${2:q})")
        self.assertNotIn("p", statement)
        header = labels(self.result("textDocument/completion", spot(2, 13)))
        self.assertEqual(set(header), set())
        after_end = labels(self.result("textDocument/completion", spot(8, 0)))
        self.assertEqual(set(after_end), {"function"})
        # An argument is a name or a number, never a call.
        argument = labels(self.result("textDocument/completion", spot(12, 11)))
        self.assertEqual(set(argument), {"n", "r"})

    def test_semantic_tokens(self):
        data = self.result("textDocument/semanticTokens/full", doc())["data"]
        line = character = 0
        found = {}
        for k in range(0, len(data), 5):
            line += data[k]
            character = data[k + 1] if data[k] else character + data[k + 1]
            found[(line, character)] = (data[k + 3], data[k + 4], data[k + 2])
        legend = ["keyword", "function", "parameter", "variable", "number", "operator"]
        for where, kind, declaration in [((0, 0), "keyword", 0), ((2, 9), "function", 1),
                                         ((2, 21), "parameter", 1), ((5, 6), "parameter", 0),
                                         ((5, 8), "operator", 0), ((12, 6), "function", 0),
                                         ((12, 18), "variable", 0), ((4, 6), "variable", 1)]:
            with self.subTest(where=where):
                self.assertEqual(found[where][:2], (legend.index(kind), declaration))

    def test_formatting(self):
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"text": SOURCE.replace("  s = p + q;", "s=p+q ;")}]})
        [edit] = self.result("textDocument/formatting", {**doc(), "options": {"tabSize": 2}})
        self.assertEqual(edit["newText"], SOURCE)
        self.assertEqual(edit["range"], {"start": at(0, 0), "end": at(15, 0)})
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 3}, "contentChanges": [{"text": SOURCE}]})
        self.assertEqual(self.result("textDocument/formatting", doc()), [])
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 4}, "contentChanges": [{"text": "main ="}]})
        refused = self.client.request("textDocument/formatting", doc())
        self.assertEqual(refused["error"]["code"], -32803)
        self.assertIn("1:6: parse error: unexpected '='", refused["error"]["message"])

    def test_quick_fix_declares_the_variable(self):
        [action] = self.result("textDocument/codeAction", {
            **doc(), "range": {"start": at(12, 0), "end": at(12, 20)}, "context": {"diagnostics": []}})
        self.assertEqual(action["title"], "Declare 'y' as a variable of 'twice'")
        [edit] = action["edit"]["changes"][URI]
        self.assertEqual(edit, {"range": {"start": at(11, 7), "end": at(11, 7)}, "newText": ", y"})
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"range": edit["range"], "text": edit["newText"]}]})
        # Declared, 'y' is still read before anything sets it.
        self.assertEqual([d["code"] for d in self.client.diagnostics(URI)["diagnostics"]],
                         ["V0409"])


    def test_the_preferred_quick_fix_mends_the_mistake(self):
        # 'edn' and 'outptu' were declared as variables before the parse
        # stopped, but that fixes nothing: those repairs are the error's
        # related information, and the one quick fix is the keyword. A name
        # of another statement keeps its own declaration.
        for name, line, keyword in [("edn", 5, "end"), ("outptu", 6, "output")]:
            misspelt = ("main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = 0;\n"
                        "  while (x < a) do begin x = x + y; edn;\n  output x;\nend\n")
            if name == "outptu":
                misspelt = misspelt.replace("edn", "end").replace("output", "outptu")
            other = "file:///work/" + name + ".src"
            self.client.open(other, misspelt)
            found = self.client.diagnostics(other)["diagnostics"]
            error = found[-1]
            self.assertEqual(error["message"],
                             f"parse error: '{name}' is not a keyword; did you mean '{keyword}'?")
            self.assertEqual([r["message"].split(" (")[0] for r in error["relatedInformation"]],
                             [f"Undeclared ID used in expression: '{name}'", "Isolated expression",
                              STOP_NOTE])
            self.assertEqual([d["code"] for d in found], ["V0302", "V0101"])
            actions = self.result("textDocument/codeAction", {
                **doc(other), "range": {"start": at(5, 0), "end": at(line, 40)},
                "context": {"diagnostics": []}})
            self.assertEqual([(a["title"], a["isPreferred"]) for a in actions],
                             [("Declare 'y' as a variable of 'f'", True),
                              (f"Replace with '{keyword}'", True)])
            for d in {a["diagnostics"][0]["message"] for a in actions}:
                self.assertLessEqual(
                    sum(a["isPreferred"] for a in actions if a["diagnostics"][0]["message"] == d), 1)

    def test_quick_fix_takes_the_translators_fix_it(self):
        misspelt = ("main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = 0;\n"
                    "  whiel (x < a) do begin x = x + 1; end;\n  output x;\nend\n")
        other = "file:///work/misspelt.src"
        self.client.open(other, misspelt)
        [error] = self.client.diagnostics(other)["diagnostics"]
        self.assertEqual(error["message"], "parse error: 'whiel' is not a keyword; did you mean 'while'?")
        [action] = self.result("textDocument/codeAction", {
            **doc(other), "range": {"start": at(5, 0), "end": at(5, 5)},
            "context": {"diagnostics": []}})
        self.assertEqual((action["title"], action["isPreferred"]), ("Replace with 'while'", True))
        self.assertEqual(action["edit"]["changes"][other],
                         [{"range": {"start": at(5, 2), "end": at(5, 7)}, "newText": "while"}])


class AgreesWithTheTranslator(Protocol):
    """The marks are the translator's located reports: same place, severity
    and words, on every end-to-end input the translator reads whole."""

    # Reports no end-to-end case makes.
    MORE = {
        "c_names": b"main function = int;\nfunction int ( input printf )\n"
                   b"begin var argc; argc = printf + abs; output argc; end\n",
        "twice_and_never": b"main function = g;\nfunction f ( input a, a )\n"
                           b"begin var x, a, x; x == a; f(1, 2); output y; end\n"
                           b"function f ( input ) begin var z; z = f(); output z; end\n",
    }

    def sources(self):
        golden = os.path.join(os.path.dirname(__file__), "..", "golden")
        for case in sorted(os.listdir(golden)):
            folder = os.path.join(golden, case)
            source = os.path.join(folder, "input.src")
            if os.path.isfile(source) and not os.path.exists(os.path.join(folder, "args")):
                with open(source, "rb") as f:
                    yield case, f.read()
        yield from self.MORE.items()

    @staticmethod
    def comparable(message):
        # The code that closes the line, and the mark of a named warning
        # before it, are the text form's own: the code is the server's "code".
        return re.sub(r" \[(-W[^\]]*|--strict)\]$", "", re.sub(r" \[V\d{4}\]$", "", message))

    def test_every_golden_input(self):
        if VOSTREL is None:
            self.skipTest("no vostrel given")
        self.client.initialize()
        compared = 0
        for case, data in self.sources():
            if len(data) > 1 << 20 or b"\r" in data:
                continue
            run = subprocess.run([VOSTREL, "--locations=always", "-o", os.devnull, "-"],
                                 input=data, capture_output=True)
            if run.returncode == 2:
                continue
            want = []
            for line in run.stderr.decode("utf-8", "replace").splitlines():
                m = re.match(r"^.*?:(\d+):(\d+): (error|warning): (.*)$", line)
                if m:
                    want.append((int(m.group(1)) - 1, int(m.group(2)) - 1,
                                 1 if m.group(3) == "error" else 2, self.comparable(m.group(4))))
            uri = "file:///golden/" + case + ".src"
            self.client.open(uri, data.decode("utf-8", "surrogateescape").encode(
                "utf-8", "surrogateescape").decode("utf-8", "replace"))
            got = [(d["range"]["start"]["line"], d["range"]["start"]["character"], d["severity"],
                    d["message"]) for d in self.client.diagnostics(uri)["diagnostics"]
                   if d["severity"] <= 2]
            with self.subTest(case=case):
                if any(w[3].startswith("parse error") for w in want):
                    # The server reads on past the error where the translation
                    # stops: what the translator says is all there, and more.
                    for w in want:
                        self.assertIn(w, got)
                        got.remove(w)
                else:
                    self.assertEqual(sorted(got), sorted(want))
            compared += 1
        self.assertGreater(compared, 20)



# What a client may send wrongly, and the two countings of lines and columns.
# Nothing here may end the server: each case is followed by a request that
# must still be answered.

REQUESTS_AT_A_POSITION = ["textDocument/definition", "textDocument/references",
                          "textDocument/documentHighlight", "textDocument/prepareRename",
                          "textDocument/rename", "textDocument/hover",
                          "textDocument/signatureHelp", "textDocument/completion"]
REQUESTS_ON_A_DOCUMENT = ["textDocument/documentSymbol", "textDocument/semanticTokens/full",
                          "textDocument/formatting"]

# Values of the wrong kind for a field, and places that are not in SOURCE.
WRONG = [None, 1, "x", [], True, {}, 1.5]
OUTSIDE = [at(-1, 0), at(0, -1), at(16, 0), at(2 ** 64, 0), {"line": 1}, {"line": "1", "character": 0}]


class HostileParameters(Protocol):
    def setUp(self):
        super().setUp()
        self.opened()

    def logged(self):
        """The log messages sent so far."""
        probe = self.client.request("textDocument/hover", spot(0, 0))
        self.assertIn("result", probe)
        logs = [m for m in self.client.notifications if m.get("method") == "window/logMessage"]
        self.client.notifications = [m for m in self.client.notifications if m not in logs]
        return logs

    def test_a_request_is_answered_invalid_params(self):
        cases = []
        for method in REQUESTS_AT_A_POSITION + REQUESTS_ON_A_DOCUMENT + ["textDocument/codeAction"]:
            cases += [(method, params) for params in WRONG]
            cases += [(method, {"textDocument": value}) for value in WRONG]
            cases.append((method, doc("file:///work/not-open.src")))
        for method in REQUESTS_AT_A_POSITION:
            cases += [(method, {**doc(), "position": value}) for value in WRONG + OUTSIDE]
        for value in WRONG + OUTSIDE + [{"start": at(1, 0), "end": at(0, 0)}]:
            range = value if not isinstance(value, dict) or "start" in value \
                else {"start": at(0, 0), "end": value}
            cases.append(("textDocument/codeAction", {**doc(), "range": range}))
        for name in WRONG[:2] + WRONG[3:]:
            cases.append(("textDocument/rename", {**spot(5, 6), "newName": name}))
        for method, params in cases:
            with self.subTest(method=method, params=params):
                answer = self.client.request(method, params)
                self.assertEqual(answer.get("error", {}).get("code"), -32602, answer)

    def test_a_notification_is_ignored_with_a_log_message_and_the_document_kept(self):
        changes = [{"range": value, "text": "z"} for value in WRONG]
        changes += [{"range": {"start": value, "end": at(12, 19)}, "text": "z"}
                    for value in WRONG + OUTSIDE]
        changes += [{"range": {"start": at(12, 19), "end": at(12, 18)}, "text": "z"},
                    {"range": {"start": at(12, 18), "end": at(12, 19)}},
                    {"range": {"start": at(12, 18), "end": at(12, 19)}, "text": 5}]
        notifications = [("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 9},
            # The first change is good: the bad one after it undoes it.
            "contentChanges": [{"range": {"start": at(12, 18), "end": at(12, 19)}, "text": "s"},
                               change]}) for change in changes]
        notifications += [("textDocument/didChange", {**doc(), "contentChanges": value})
                          for value in WRONG if value != []]
        notifications += [("textDocument/didChange", value) for value in WRONG]
        notifications += [("textDocument/didOpen", {"textDocument": {"uri": "file:///x.src",
                                                                     "text": value}})
                          for value in WRONG if not isinstance(value, str)]
        notifications += [("textDocument/didClose", doc("file:///work/not-open.src"))]
        for method, params in notifications:
            with self.subTest(method=method, params=params):
                self.client.notify(method, params)
                [log] = self.logged()
                self.assertEqual(log["params"]["type"], 2)
                self.assertIn(method + " ignored", log["params"]["message"])
        # Still version 1: "y" is where it was, and no change published anything.
        self.assertFalse([m for m in self.client.notifications
                          if m.get("method") == "textDocument/publishDiagnostics"])
        hover = self.client.request("textDocument/hover", spot(12, 18))["result"]
        self.assertIn("variable `y` of `twice`", hover["contents"]["value"])


class Framing(Protocol):
    def test_the_reader_resynchronises_after_a_bad_header(self):
        self.client.initialize()
        junk = b"{}" + b"x" * 100
        cases = [
            # Spaces and tabs around the number are HTTP's; the body is read.
            (b"Content-Length: 2 \r\n\r\n{}", [-32600]),
            (b"Content-Length:\t2\t\r\n\r\n{}", [-32600]),
            (b"content-length:2\r\nContent-Type: x\r\n\r\n{}", [-32600]),
            # Not a decimal length, or too long: the message is skipped.
            (b"Content-Length: +2\r\n\r\n{}", [-32700]),
            (b"Content-Length: 2x\r\n\r\n{}", [-32700]),
            (b"Content-Length: 18446744073709551615\r\n\r\n" + junk, [-32700]),
            (b"Content-Length: 18446744073709551617\r\n\r\n" + junk, [-32700]),
            (b"Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", [-32700, -32600]),
            (b"Content Length: 2\r\n\r\n{}", [-32700]),
            (b"\r\n", [-32700]),
            (junk + b"\r\n\r\n", [-32700]),
            (b"x" * 20000, [-32700]),
        ]
        for data, codes in cases:
            with self.subTest(data=data[:60]):
                probe = self.client.request_message("textDocument/hover", spot(0, 0))
                self.client.write_raw(data + Client.frame(probe))
                for code in codes:
                    self.assertEqual(self.client.read()["error"]["code"], code)
                self.assertIn("error", self.client.response(probe["id"]))  # no open document
        # A body shorter than its length eats the next message's start; the
        # rest of that message is then a bad header, and the one after it is read.
        self.client.write_raw(b"Content-Length: 40\r\n\r\n{}" + Client.frame(
            self.client.request_message("no/such")))
        self.assertEqual(self.client.read()["error"]["code"], -32700)
        probe = self.client.request_message("no/such")
        self.client.send(probe)
        self.assertEqual(self.client.read()["error"]["code"], -32700)
        self.assertEqual(self.client.response(probe["id"])["error"]["code"], -32601)


class StaleCancellations(Protocol):
    def test_a_cancellation_of_no_waiting_request_is_dropped(self):
        self.opened()
        stale = b"".join(Client.frame({"jsonrpc": "2.0", "method": "$/cancelRequest",
                                       "params": {"id": k}}) for k in range(1000, 21000))
        self.client.write_raw(stale)
        # Its id taken again later, a request is answered as any other.
        reuse = {**self.client.request_message("textDocument/hover", spot(12, 6)), "id": 1000}
        self.client.send(reuse)
        self.assertIn("result", self.client.response(1000))
        # So is one that comes after its request was answered.
        done = self.client.request_message("textDocument/hover", spot(12, 6))
        self.client.send(done)
        self.client.response(done["id"])
        self.client.notify("$/cancelRequest", {"id": done["id"]})
        self.client.send(done)
        self.assertIn("result", self.client.response(done["id"]))

    def test_an_id_nested_deep_is_no_id(self):
        self.client.initialize()
        deep = "[" * 200000 + "]" * 200000
        for body in ['{"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":%s}}' % deep,
                     '{"jsonrpc":"2.0","id":%s,"method":"no/such"}' % deep]:
            self.client.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body.encode())
        self.assertEqual(self.client.read()["error"]["code"], -32600)
        self.assertEqual(self.client.request("no/such")["error"]["code"], -32601)


class LineEnds(Protocol):
    def test_a_lone_cr_ends_a_line_for_edits_and_marks(self):
        # The client sees line 4 end at the CR, as it does at CR LF and LF.
        for end in ["\r", "\r\n"]:
            with self.subTest(end=end):
                self.client.close()
                self.client = Client(SERVER)
                text = SOURCE.replace("  var s;\n", "  var s;" + end).replace("\n", "\r\n", 3)
                self.opened(text)
                # Deleting the line end joins two lines and leaves the rest.
                self.client.notify("textDocument/didChange", {
                    "textDocument": {"uri": URI, "version": 2},
                    "contentChanges": [{"range": {"start": at(4, 8), "end": at(5, 0)}, "text": ""},
                                       {"range": {"start": at(11, 18), "end": at(11, 19)},
                                        "text": "n"}]})
                published = self.client.diagnostics(URI)
                self.assertEqual([d["code"] for d in published["diagnostics"]], [])

    def test_a_mark_on_a_lone_cr_ends_where_the_clients_next_line_starts(self):
        text = SOURCE.replace("\n", "\r\n", 3).replace("  s = p + q;\n", "  s = p + q;\r")
        # What follows the error is read on: the second function's 'y'.
        [error, *after] = self.opened(text)["diagnostics"]
        self.assertEqual((error["message"], error["range"]),
                         ("parse error: unexpected '\\x0d'", {"start": at(5, 12), "end": at(6, 0)}))
        self.assertEqual({(d["range"]["start"]["line"], d["code"]) for d in after},
                         {(12, "V0302"), (12, "V0409")})

    def test_a_mark_on_a_character_beyond_the_bmp_ends_after_it(self):
        # "😀" is two UTF-16 units: the mark covers both, not half the pair.
        text = "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a; \U0001F600\n"
        marks = [d["range"] for d in self.opened(text)["diagnostics"]]
        self.assertEqual(marks, 2 * [{"start": at(4, 9), "end": at(4, 11)}])

    def test_the_formatting_error_escapes_a_cr_as_the_command_line_does(self):
        self.opened("main\r function = f;\n")
        refused = self.client.request("textDocument/formatting", doc())["error"]
        self.assertEqual(refused["code"], -32803)
        self.assertIn("'\\x0d'", refused["message"])
        self.assertNotIn("\r", refused["message"])


class CommandLine(unittest.TestCase):
    def test_help_and_version_answer_as_the_translator_does(self):
        for option, first in [("--help", "Usage: vostrel-lsp [OPTION]..."),
                              ("--version", "vostrel-lsp ")]:
            with self.subTest(option=option):
                run = subprocess.run([SERVER, option], capture_output=True, text=True, timeout=10)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                self.assertTrue(run.stdout.startswith(first), run.stdout)
        if VOSTREL is not None:
            version = subprocess.run([VOSTREL, "--version"], capture_output=True, text=True)
            lsp = subprocess.run([SERVER, "--version"], capture_output=True, text=True)
            self.assertEqual(lsp.stdout.split()[1], version.stdout.split()[1])
        wrong = subprocess.run([SERVER, "--wrong"], capture_output=True, text=True, timeout=10)
        self.assertEqual((wrong.returncode, wrong.stdout), (2, ""))
        self.assertIn("Try 'vostrel-lsp --help'.", wrong.stderr)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
