// Micro-benchmarks of the scanner, the parse engine and whole translations
// on sources held in memory, for profiling one component without the process
// around it. Every iteration runs a fresh scanner with its own identifier
// table, or a fresh translation with the real rule actions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "parser/engine.h"
#include "parser/translation_parse.h"
#include "scanner/identifier_table.h"
#include "scanner/input_buffer.h"
#include "scanner/scanner.h"
#include "translate/translation.h"
#include "vostrel/vostrel.h"

namespace {

// '#' stands for the number of the copy, so every copy's names are new.
const char kFunctions[] =
    "function f# ( input a )\nbegin\n  var x, y, z;\n  a = 1;\n  z = 2;\n"
    "  while ( y <= a ) do\n  begin\n    x = x * 2;\n    y = y + 1;\n  end;\n  output x;\nend\n\n"
    "function g# ( input a )\nbegin\n  var x, y, z;\n  y = a - 1;\n  z = 3;\n"
    "  x = f#(a) + f#(0);\n  output x;\nend\n\n"
    "function h# ( input )\nbegin\n  var x, y;\n  x = 0;\n  x = g#(x);\n  output x;\nend\n";

// The sample's header and functions, the functions repeated `copies` times.
std::string program(int copies) {
  std::string text = "main function = h0;\n\n";
  for (int i = 0; i < copies; ++i)
    for (const char* c = kFunctions; *c != '\0'; ++c)
      text += *c == '#' ? std::to_string(i) : std::string(1, *c);
  return text;
}

// A scanner over bytes in memory; the buffer it creates is freed with it.
struct MemoryScanner {
  std::unique_ptr<IdentifierTable> table = std::make_unique<IdentifierTable>();
  Scanner scanner;

  explicit MemoryScanner(const std::string& bytes) {
    scanner.read_text(bytes);
    scanner.identifiers = table.get();
  }
  ~MemoryScanner() { scanner.release(); }
};

void scan_all(benchmark::State& state, std::string bytes) {
  int64_t tokens = 0;
  for (auto _ : state) {
    MemoryScanner s(bytes);
    while (s.scanner.lex() > 0) ++tokens;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["tokens"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void BM_ScanProgram(benchmark::State& state) {
  scan_all(state, program(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ScanProgram)->Arg(1)->Arg(1000);

void BM_ScanWhitespace(benchmark::State& state) {
  std::string bytes(static_cast<size_t>(state.range(0)), ' ');
  for (size_t i = 60; i < bytes.size(); i += 61) bytes[i] = '\n';
  for (size_t i = 4000; i < bytes.size(); i += 4001) bytes[i] = 'x';
  scan_all(state, bytes);
}
BENCHMARK(BM_ScanWhitespace)->Arg(1 << 20)->Arg(16 << 20);

void BM_ScanDigits(benchmark::State& state) {
  scan_all(state, std::string(static_cast<size_t>(state.range(0)), '7'));
}
BENCHMARK(BM_ScanDigits)->Arg(1 << 20)->Arg(16 << 20);

struct Token {
  int code;
  SemanticValue value;
};

// Replays scanned tokens to the engine; actions and reports do nothing.
struct Replay {
  const std::vector<Token>* tokens;
  size_t next = 0;
  SemanticValue value{};

  static int read(void* context) {
    auto* r = static_cast<Replay*>(context);
    if (r->next == r->tokens->size()) return 0;
    const Token& t = (*r->tokens)[r->next++];
    r->value = t.value;
    return t.code;
  }
  static void reduce(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*) {}
  static void report(void*, int, const SourceSpan&) {}
};

void BM_ParseTokens(benchmark::State& state) {
  std::string bytes = program(static_cast<int>(state.range(0)));
  MemoryScanner s(bytes);
  std::vector<Token> tokens;
  for (int code; (code = s.scanner.lex()) > 0;) tokens.push_back({code, s.scanner.value});
  for (auto _ : state) {
    Replay replay{&tokens};
    ParseHooks hooks{&replay,        Replay::read,   &replay.value, nullptr,
                     Replay::reduce, Replay::report, nullptr};
    if (run_parser(hooks) != kParseAccepted) state.SkipWithError("the program was not accepted");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_ParseTokens)->Arg(1)->Arg(100);

int scan_token(void* context) {
  return static_cast<MemoryScanner*>(context)->scanner.lex();
}

void BM_ScanAndParse(benchmark::State& state) {
  std::string bytes = program(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MemoryScanner s(bytes);
    ParseHooks hooks{
        &s,     scan_token, &s.scanner.value, &s.scanner.location, Replay::reduce, Replay::report,
        nullptr};
    if (run_parser(hooks) != kParseAccepted) state.SkipWithError("the program was not accepted");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ScanAndParse)->Arg(1)->Arg(100);

// The parse of a fresh translation with the rule actions filling its
// tables: 3 functions a copy, so 30 copies stay within every limit.
void BM_ParseWithActions(benchmark::State& state) {
  std::string bytes = program(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto t = Translation::create();
    t->scanner.read_text(bytes);
    if (parse(*t, nullptr) != kParseAccepted || t->reporter.commented != 0)
      state.SkipWithError("the program was not translated silently");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseWithActions)->Arg(1)->Arg(30);

// A whole translation through the library: the parse, the actions and the
// C program.
void BM_Translate(benchmark::State& state) {
  std::string bytes = program(static_cast<int>(state.range(0)));
  const vostrel::Options options;
  for (auto _ : state) {
    vostrel::Result r = vostrel::translate(bytes, options, "bench.src");
    if (r.status != 0 || !r.comments.empty()) state.SkipWithError("the program was not translated");
    benchmark::DoNotOptimize(r.program.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Translate)->Arg(1)->Arg(30);

}  // namespace
