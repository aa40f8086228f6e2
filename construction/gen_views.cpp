// Build step: writes the report and the graphs of the two automata into the
// header named by the first argument, as string constants that vostrel
// prints for --report and --graph. They come from the same construction as
// the compiled tables and from the automaton the scanner runs on, so they
// cannot drift from what the translator does; the totals are the figures
// that the build checks, read from the constants that state them.
#include <cstdio>
#include <string>

#include "construction/lalr.h"
#include "construction/lalr_views.h"
#include "construction/scanner_views.h"
#include "construction/source_grammar.h"
#include "parser/grammar.h"
#include "scanner/token_rules.h"

namespace {

std::string totals() {
  std::string out = "totals:\n";
  auto line = [&](const char* what, int figure) {
    out += "  " + std::string(what) + ": " + std::to_string(figure) + "\n";
  };
  line("byte classes", kByteClassCount);
  line("scanner states", kAutomatonStateCount);
  line("LALR(1) states", grammar::kStateCount);
  line("reduce-only states", grammar::kReduceOnlyStates);
  line("shift/reduce conflicts settled by precedence", grammar::kPrecedenceConflicts);
  return out;
}

std::string report(const LalrTables& tables) {
  return "The scanner and parser automata of vostrel, as the translator runs them\n\n" + totals() +
         "\nscanner automaton\n=================\n\n" +
         scanner_report(kTokenAutomaton, kTokenRules) +
         "\nLALR(1) automaton\n=================\n\n" + lalr_report(tables);
}

// One source line per line of the text, as adjacent string literals.
void write_constant(std::FILE* out, const char* name, const std::string& text) {
  std::fprintf(out, "inline constexpr char %s[] =", name);
  std::string literal;
  for (char c : text) {
    if (literal.empty()) literal = "\n    \"";
    if (c == '"' || c == '\\') literal += '\\';
    if (c == '\n') {
      literal += "\\n\"";
      std::fputs(literal.c_str(), out);
      literal.clear();
      continue;
    }
    literal += c;
  }
  if (!literal.empty()) std::fprintf(out, "%s\"", literal.c_str());
  std::fprintf(out, ";\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_views OUTPUT\n");
    return 1;
  }
  LalrTables tables = build_lalr_tables(source_grammar());
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// The report and the graphs of vostrel's automata, written by gen_views at "
               "build time.\n#pragma once\n\n"
               "// Longer than the shortest string literal a compiler must accept, which the\n"
               "// compilers that build vostrel take.\n"
               "#pragma GCC diagnostic push\n"
               "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n\n"
               "namespace automaton_views {\n\n");
  write_constant(out, "kReport", report(tables));
  write_constant(out, "kScannerGraph", scanner_graph(kTokenAutomaton, kTokenRules));
  write_constant(out, "kParserGraph", lalr_graph(tables));
  std::fprintf(out, "}  // namespace automaton_views\n\n#pragma GCC diagnostic pop\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
