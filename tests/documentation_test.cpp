// The user's documents against what they describe: the lists of diagnostic
// kinds and of warning names against the rows of kDiagnosticKinds, and the
// lists of options against what `vostrel --help` offers. A new row or option
// fails here until doc/diagnostics.md, doc/command-line.md and the man page
// name it; a row or option taken away fails until they drop it. The man
// page's explanations are the table's, written as roff by this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/explanations.h"
#include "tests/robust_outcome.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

std::string document(const std::string& path) {
  return robust::read_file(fs::path(VOSTREL_SOURCE_DIR) / path);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines after the first one that holds `start`, up to the first that
// begins with one of `ends`; empty when `start` is nowhere.
std::vector<std::string> section(const std::string& text, std::string_view start,
                                 std::initializer_list<std::string_view> ends) {
  std::vector<std::string> found;
  bool inside = false;
  for (const std::string& line : lines_of(text)) {
    if (!inside) {
      inside = line.find(start) != std::string::npos;
      continue;
    }
    for (std::string_view end : ends)
      if (line.starts_with(end)) return found;
    found.push_back(line);
  }
  return found;
}

// Roff's escapes and fonts taken off: "\-\-output=\fIFILE\fP" is "--output=FILE".
std::string plain_roff(std::string text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (text.compare(i, 2, "\\f") == 0) {
      i += 2;
    } else if (text[i] != '"') {
      plain += text[i];
    }
  }
  return plain;
}

// The words of a man page's paragraph that are set in bold: the first
// argument of each .B and .BR line ("syntax\-error" of ".BR syntax\-error ,").
Names bold_words(const std::vector<std::string>& paragraph) {
  Names words;
  for (const std::string& line : paragraph) {
    if (!line.starts_with(".B ") && !line.starts_with(".BR ")) continue;
    std::istringstream in(line.substr(line.find(' ') + 1));
    std::string word;
    in >> word;
    words.insert(plain_roff(word));
  }
  return words;
}

// The backquoted words in the first cell of each row of the first Markdown
// table in `lines` (the header row left out).
Names first_cells(const std::vector<std::string>& lines) {
  Names words;
  bool header = true;
  for (const std::string& line : lines) {
    if (!line.starts_with("|")) {
      if (!header) break;
      continue;
    }
    if (header || line.starts_with("|---")) {
      header = false;
      continue;
    }
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (size_t open = cell.find('`'); open != std::string::npos;) {
      const size_t close = cell.find('`', open + 1);
      words.insert(cell.substr(open + 1, close - open - 1));
      open = cell.find('`', close + 1);
    }
  }
  return words;
}

// The options that a list of usages names: "--output" of "--output=FILE",
// "--locations" of "--locations[=WHEN]", "-o" of "-o FILE"; "--" alone is no
// option's name.
Names options_in(const std::string& usages) {
  Names options;
  std::string word;
  std::istringstream in(usages);
  while (in >> word) {
    const size_t end = word.find_first_of("=[,");
    word = word.substr(0, end);
    if (word.starts_with("--") && word.size() > 2)
      options.insert(word);
    else if (word.size() == 2 && word[0] == '-' &&
             std::isalpha(static_cast<unsigned char>(word[1])))
      options.insert(word);
  }
  return options;
}

std::string shown(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += " '" + name + "'";
  return text.empty() ? " (none)" : text;
}

// Both ways: what the rows have and the document lacks, what the document
// names and the rows do not have.
void expect_same(const Names& documented, const Names& expected, const std::string& where) {
  Names missing, extra;
  for (const std::string& name : expected)
    if (!documented.contains(name)) missing.insert(name);
  for (const std::string& name : documented)
    if (!expected.contains(name)) extra.insert(name);
  EXPECT_TRUE(missing.empty() && extra.empty())
      << where << "\n  missing:" << shown(missing) << "\n  not there to document:" << shown(extra);
}

Names all_kinds() {
  Names kinds;
  for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds) kinds.emplace(row.id);
  return kinds;
}

Names warning_names() {
  Names names;
  for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds)
    if (vostrel::is_named_warning(row.kind)) names.emplace(row.id);
  return names;
}

TEST(Documentation, ManPageListsEveryDiagnosticKindAndWarningName) {
  const std::string man = document("doc/vostrel.1");
  const std::initializer_list<std::string_view> paragraph_ends = {".PP", ".SH", ".SS"};
  expect_same(bold_words(section(man, "The kinds:", paragraph_ends)), all_kinds(),
              "doc/vostrel.1, the paragraph of the kinds");
  expect_same(bold_words(section(man, "Each such warning ends with its name", paragraph_ends)),
              warning_names(), "doc/vostrel.1, the paragraph of the warning names");
}

TEST(Documentation, DiagnosticsPageListsEveryKindAndWarningName) {
  const std::string page = document("doc/diagnostics.md");
  const std::initializer_list<std::string_view> section_ends = {"## ", "### "};
  expect_same(first_cells(section(page, "### The kinds", section_ends)), all_kinds(),
              "doc/diagnostics.md, the table of kinds");
  expect_same(first_cells(section(page, "## Warnings by name", section_ends)), warning_names(),
              "doc/diagnostics.md, the table of warning names");
}

// Text as roff prints it: a backslash, a hyphen and an apostrophe escaped.
std::string roff_escaped(std::string_view text) {
  std::string escaped;
  for (char c : text)
    escaped += c == '\\' ? "\\e" : c == '-' ? "\\-" : c == '\'' ? "\\(aq" : std::string(1, c);
  return escaped;
}

// A paragraph's source: one sentence a line, a long one broken at a blank,
// and a line that would start with a control character guarded.
std::string roff_lines(std::string_view text) {
  constexpr size_t kWidth = 78;
  std::string out, line;
  const auto end_line = [&] {
    out += (line.starts_with('.') ? "\\&" : "") + line + "\n";
    line.clear();
  };
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    const std::string escaped = roff_escaped(word);
    if (!line.empty() && line.size() + 1 + escaped.size() > kWidth) end_line();
    line += (line.empty() ? "" : " ") + escaped;
    if (word.ends_with('.') || word.ends_with('?')) end_line();
  }
  if (!line.empty()) end_line();
  return out;
}

// The man page's list of explanations, from the table: each code and id,
// what the diagnostic means and what the translator does about it.
std::string explanations_roff() {
  std::string roff;
  for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds) {
    const vostrel::Explanation& e = vostrel::explanation_of(row.kind);
    roff += ".TP\n.BR " + std::string(row.code) + " \" " + roff_escaped(row.id) + "\"\n";
    roff += roff_lines(e.meaning) + ".IP\n" +
            roff_lines("What the translator does: " + std::string(e.repair));
  }
  return roff;
}

TEST(Documentation, ManPageExplainsEveryCodeAsTheTableDoes) {
  std::string written;
  bool listed = false;
  for (const std::string& line : section(document("doc/vostrel.1"), ".SH EXPLANATIONS", {".SH"})) {
    listed = listed || line == ".TP";
    if (listed) written += line + "\n";
  }
  const std::string expected = explanations_roff();
  if (written == expected) return;
  const fs::path copy = fs::absolute("vostrel.1.explanations");
  std::ofstream(copy) << expected;
  ADD_FAILURE() << "doc/vostrel.1, EXPLANATIONS: from its first .TP on it must be " << copy
                << ", written from the table";
  EXPECT_EQ(written, expected);
}

// The usages that `vostrel --help` lists: its indented lines that start with
// an option, up to the description.
Names help_options() {
  robust::Invocation how;
  how.arguments = std::vector<std::string>{"--help"};
  const robust::Outcome outcome = robust::run_vostrel(VOSTREL_PROGRAM, how);
  EXPECT_EQ(outcome.exit_status, 0);
  std::string usages;
  for (const std::string& line : lines_of(outcome.out)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == 0 || first == std::string::npos || line[first] != '-') continue;
    usages += line.substr(first, line.find("   ", first) - first) + "\n";
  }
  return options_in(usages);
}

TEST(Documentation, OptionListsMatchTheHelp) {
  const Names help = help_options();
  ASSERT_TRUE(help.contains("--output") && help.contains("-o")) << "--help lists:" << shown(help);

  // The man page: each option is the tag of a paragraph of OPTIONS.
  std::string man_tags;
  bool tag_next = false;
  for (const std::string& line : section(document("doc/vostrel.1"), ".SH OPTIONS", {".SH"})) {
    if (tag_next) man_tags += plain_roff(line.substr(line.find(' ') + 1)) + "\n";
    tag_next = line == ".TP";
  }
  expect_same(options_in(man_tags), help, "doc/vostrel.1, OPTIONS");

  std::string page_usages;
  for (const std::string& usage :
       first_cells(section(document("doc/command-line.md"), "## Options", {"## "})))
    page_usages += usage + "\n";
  expect_same(options_in(page_usages), help, "doc/command-line.md, the table of options");

  // The README shows the options used most: each must be one of them.
  std::string readme_usages;
  for (const std::string& usage :
       first_cells(section(document("README.md"), "## The command line", {"## "})))
    readme_usages += usage + "\n";
  const Names readme = options_in(readme_usages);
  EXPECT_FALSE(readme.empty());
  Names unknown;
  for (const std::string& option : readme)
    if (!help.contains(option)) unknown.insert(option);
  EXPECT_TRUE(unknown.empty()) << "README.md names options --help does not list:" << shown(unknown);
}

}  // namespace
