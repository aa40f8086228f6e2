#include "driver/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/escape.h"
#include "diagnostics/explanations.h"
#include "diagnostics/fatal.h"
#include "driver/standard_streams.h"
#include "translate/suggestions.h"

namespace {

// Options without a short form take ids past every byte value.
enum LongOnly {
  standard_c_option = 256,
  locations_option,
  color_option,
  strict_option,
  trace_option,
  report_option,
  graph_option,
  run_option,
  max_steps_option,
  line_directives_option,
  format_option,
  diagnostics_format_option,
  explain_option,
};

struct OptionEntry {
  const char* name;      // the long name, without "--"
  int id;                // the short letter, or a LongOnly id
  const char* argument;  // the argument's name in --help; null when none
  const char* help;
  bool optional = false;  // the argument may be left out: --name or --name=ARG
};

// Every option, in the order of --help; getopt's tables are built from it.
constexpr OptionEntry kOptions[] = {
    {"output", 'o', "FILE", "write the C program to FILE instead of output.c"},
    {"quiet", 'q', nullptr, "write no comments on standard output"},
    {"standard-c", standard_c_option, nullptr, "write main in standard C instead of the K&R form"},
    {"locations", locations_option, "WHEN",
     "report diagnostics on standard error at FILE:LINE:COLUMN too", true},
    {"color", color_option, "WHEN", "colour those reports", true},
    {"diagnostics-format", diagnostics_format_option, "FORMAT",
     "their form: text, or one json or sarif document"},
    {"strict", strict_option, nullptr, "exit with status 1 when any problem was repaired"},
    {"warning", 'W', "NAME", "turn warning NAME, or all, on (no-NAME: off; error: all as errors)"},
    {"trace", trace_option, nullptr, "write each step of the parse to standard error"},
    {"graph", graph_option, "KIND", "print a Graphviz graph of KIND: tree, scanner or parser"},
    {"run", run_option, nullptr, "run the translated program with the ARGs after SOURCE"},
    {"max-steps", max_steps_option, "N", "end a --run after N steps of the program (0: no limit)"},
    {"line-directives", line_directives_option, nullptr,
     "write #line lines so compilers and debuggers point at SOURCE"},
    {"report", report_option, nullptr, "print the scanner and parser automata and exit"},
    {"format", format_option, nullptr,
     "print SOURCE in the canonical layout instead of translating it"},
    {"explain", explain_option, "CODE",
     "explain the diagnostic CODE (V0101) with examples and exit"},
    {"help", 'h', nullptr, "display this help and exit"},
    {"version", 'V', nullptr, "output version information and exit"},
};
constexpr size_t kOptionCount = std::size(kOptions);

constexpr const char* kUsageLine =
    "Usage: vostrel [OPTION]... [SOURCE]\n"
    "  or:  vostrel --run [OPTION]... SOURCE [ARG]...\n";

constexpr const char* kHelpIntroduction =
    "Translate SOURCE, a program in the vostrel language, into a C program.\n\n";

constexpr const char* kHelpClosing =
    "\n"
    "With no SOURCE, or when SOURCE is -, read standard input. The C program goes\n"
    "to output.c in the working directory unless -o names another file (-o -:\n"
    "standard output); a file is replaced only once the whole program is written.\n"
    "Diagnostics go to standard output as C comments (none with -q), errors to\n"
    "standard error. WHEN is auto (the default: when standard error is a\n"
    "terminal, and for colours only when NO_COLOR is not set), always or never.\n"
    "A warning NAME is one that the located reports print as [-WNAME]; every\n"
    "located report ends with its code, [V0101], which --explain takes.\n"
    "\n"
    "--graph=tree prints the parse tree of SOURCE after the diagnostics, which are\n"
    "comments to Graphviz too, and still writes the C program. --graph=scanner and\n"
    "--graph=parser print an automaton and exit, as --report does.\n"
    "\n"
    "--run translates as always, then runs the C program inside vostrel with the\n"
    "ARGs: standard output holds what it prints, standard error the comments and\n"
    "the reports; the C program is written only when -o names a file. Exit\n"
    "status: the program's own, 2 when it is not run (the parse stopped early,\n"
    "or C would reject the translation), 3 after a runtime error (a variable\n"
    "read before it is set, an int overflow, calls nested deeper than 100000,\n"
    "more steps than --max-steps allows), 130 or 143 when SIGINT or SIGTERM\n"
    "ended it, saying where it was.\n"
    "\n"
    "--format prints SOURCE in the layout of the examples on standard output and\n"
    "writes no C program; a SOURCE that does not parse is reported, not printed.\n"
    "\n"
    "Exit status:\n"
    "  0  the parse reached the end of SOURCE; repaired problems are warnings\n"
    "  1  the parse stopped early (the C program is incomplete), a repair with\n"
    "     --strict, a warning with -W error, or the C program or standard output\n"
    "     could not be written\n"
    "  2  a usage error, a source that cannot be read, or a fatal failure\n"
    "     (a translation limit, exhausted memory)\n";

bool has_short_form(const OptionEntry& entry) {
  return entry.id < standard_c_option;
}

// "  -o, --output=FILE" or "      --standard-c".
std::string help_label(const OptionEntry& entry) {
  std::string label = has_short_form(entry) ? std::string("  -") + char(entry.id) + ", " : "      ";
  label += std::string("--") + entry.name;
  if (entry.argument == nullptr) return label;
  return label + (entry.optional ? "[=" : "=") + entry.argument + (entry.optional ? "]" : "");
}

[[noreturn]] void usage_error(const std::string& message) {
  fatal_exit(kExitUsage, "vostrel: %s\nTry 'vostrel --help'.\n", message.c_str());
}

const OptionEntry* find_option(int id) {
  for (const OptionEntry& entry : kOptions)
    if (entry.id == id) return &entry;
  return nullptr;
}

// The tables getopt_long reads: the long options, then an all-zero entry;
// the short letters after a ':', which makes a missing argument return ':'.
struct GetoptTables {
  std::array<option, kOptionCount + 1> long_options{};
  std::string short_options = ":";
};

GetoptTables getopt_tables() {
  GetoptTables tables;
  for (size_t i = 0; i < kOptionCount; ++i) {
    const OptionEntry& entry = kOptions[i];
    const int has_arg = entry.argument == nullptr ? no_argument
                        : entry.optional          ? optional_argument
                                                  : required_argument;
    tables.long_options[i] = option{entry.name, has_arg, nullptr, entry.id};
    if (!has_short_form(entry)) continue;
    tables.short_options += char(entry.id);
    if (entry.argument != nullptr) tables.short_options += ':';
  }
  return tables;
}

// The words of getopt's own messages, which it is told not to print because
// they would name the program by however it was invoked.
[[noreturn]] void missing_argument(const char* word) {
  if (std::strncmp(word, "--", 2) == 0)
    usage_error("option '" + escaped(word) + "' requires an argument");
  usage_error("option requires an argument -- '" + escaped(std::string(1, char(optopt))) + "'");
}

[[noreturn]] void bad_option(const char* word) {
  if (optopt == 0) usage_error("unrecognized option '" + escaped(word) + "'");
  const OptionEntry* entry = find_option(optopt);
  if (entry != nullptr)
    usage_error(std::string("option '--") + entry->name + "' doesn't allow an argument");
  usage_error("invalid option -- '" + escaped(std::string(1, char(optopt))) + "'");
}

// auto, always or never; "--locations" alone means always, as "--color"
// does for GNU tools.
When when_of(const char* option_name, const char* argument) {
  if (argument == nullptr) return When::always;
  const std::string value = argument;
  if (value == "auto") return When::automatic;
  if (value == "always") return When::always;
  if (value == "never") return When::never;
  usage_error("invalid argument '" + escaped(value) + "' for '--" + option_name +
              "'\nValid arguments are: 'auto', 'always', 'never'");
}

// text is the located form; json and sarif replace it with one document.
DiagnosticsFormat format_of(const char* argument) {
  const std::string value = argument;
  if (value == "text") return DiagnosticsFormat::text;
  if (value == "json") return DiagnosticsFormat::json;
  if (value == "sarif") return DiagnosticsFormat::sarif;
  usage_error("invalid argument '" + value +
              "' for '--diagnostics-format'\nValid arguments are: 'text', 'json', 'sarif'");
}

// A count of steps: decimal digits, up to 2^64 - 1.
uint64_t steps_of(const char* argument) {
  const std::string value = argument;
  uint64_t steps = 0;
  bool fits = !value.empty() && value.size() <= 20;
  for (char c : value) {
    if (c < '0' || c > '9' || !fits) {
      fits = false;
      break;
    }
    const auto digit = static_cast<uint64_t>(c - '0');
    if (steps > (UINT64_MAX - digit) / 10) fits = false;
    steps = steps * 10 + digit;
  }
  if (!fits)
    usage_error("invalid argument '" + escaped(value) +
                "' for '--max-steps'\nA count of steps is a number from 0 to " +
                std::to_string(UINT64_MAX) + ".");
  return steps;
}

// The three kinds of --graph: the parse tree goes with a translation, the
// automata are texts about vostrel.
void apply_graph(Options& options, const char* kind) {
  if (std::strcmp(kind, "tree") == 0)
    options.translation.tree_graph = true;
  else if (std::strcmp(kind, "scanner") == 0)
    options.request = Request::scanner_graph;
  else if (std::strcmp(kind, "parser") == 0)
    options.request = Request::parser_graph;
  else
    usage_error("invalid argument '" + escaped(kind) +
                "' for '--graph'\nValid arguments are: 'scanner', 'parser', 'tree'");
}

// NAME, no-NAME, error or no-error; a later one overrides an earlier one.
bool apply_warning_name(vostrel::Options& options, std::string_view argument) {
  const bool off = argument.starts_with("no-");
  if (off) argument.remove_prefix(3);
  if (argument == "error") {
    options.warnings_as_errors = !off;
    return true;
  }
  // As a C compiler's users type them: every named warning.
  if (argument == "all" || argument == "extra") {
    options.warnings_off.clear();
    for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds)
      if (off && vostrel::is_named_warning(row.kind)) options.warnings_off.push_back(row.kind);
    return true;
  }
  for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds) {
    if (!vostrel::is_named_warning(row.kind) || row.id != argument) continue;
    std::erase(options.warnings_off, row.kind);
    if (off) options.warnings_off.push_back(row.kind);
    return true;
  }
  return false;
}

void apply_warning(Options& options, const char* argument) {
  if (apply_warning_name(options.translation, argument)) return;
  std::string valid;
  std::vector<std::string> names = {"error", "all", "extra"};
  for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds) {
    if (!vostrel::is_named_warning(row.kind)) continue;
    valid += ", '" + std::string(row.id) + "'";
    names.emplace_back(row.id);
  }
  std::string_view name = argument;
  const bool off = name.starts_with("no-");
  if (off) name.remove_prefix(3);
  const std::string meant = suggestions::closest(name, names);
  const std::string hint =
      meant.empty() ? "" : "\nDid you mean '" + std::string(off ? "no-" : "") + meant + "'?";
  usage_error(std::string("unknown warning '") + escaped(argument) + "' for '-W'" + hint +
              "\nValid arguments are: 'error', 'all', 'extra'" + valid + ", each also as no-NAME");
}

// A code ("V0101", any case) or a kind's id; anything else is a usage error
// that names the nearest code or id.
void apply_explain(Options& options, const char* argument) {
  if (vostrel::kind_named(argument, options.explained)) {
    options.request = Request::explain;
    return;
  }
  // A code one digit off is another kind, not a slip: only ids are offered.
  std::vector<std::string> names;
  for (const vostrel::DiagnosticKindRow& row : vostrel::kDiagnosticKinds)
    names.emplace_back(row.id);
  const std::string meant = suggestions::closest(argument, names);
  usage_error("unknown diagnostic code '" + escaped(argument) + "' for '--explain'" +
              (meant.empty() ? "" : "\nDid you mean '" + meant + "'?") +
              "\nA code is printed after each located report, as [V0101].");
}

void apply(Options& options, int id) {
  switch (id) {
    case locations_option:
      options.locations = when_of("locations", optarg);
      break;
    case color_option:
      options.color = when_of("color", optarg);
      break;
    case diagnostics_format_option:
      options.diagnostics_format = format_of(optarg);
      break;
    case strict_option:
      options.translation.strict = true;
      break;
    case 'o':
      options.output = optarg;
      options.output_named = true;
      break;
    case run_option:
      options.translation.run = true;
      break;
    case max_steps_option:
      options.translation.max_steps = steps_of(optarg);
      break;
    case line_directives_option:
      options.translation.line_directives = true;
      break;
    case 'q':
      options.translation.quiet = true;
      break;
    case 'W':
      apply_warning(options, optarg);
      break;
    case standard_c_option:
      options.translation.standard_c = true;
      break;
    case trace_option:
      options.translation.trace = true;
      break;
    case graph_option:
      apply_graph(options, optarg);
      break;
    case report_option:
      options.request = Request::report;
      break;
    case format_option:
      options.format = true;
      break;
    case explain_option:
      apply_explain(options, optarg);
      break;
    case 'h':
      options.request = Request::help;
      break;
    case 'V':
      options.request = Request::version;
      break;
  }
}

}  // namespace

void print_help() {
  size_t width = 0;
  for (const OptionEntry& entry : kOptions) width = std::max(width, help_label(entry).size());
  std::fputs(kUsageLine, stdout);
  std::fputs(kHelpIntroduction, stdout);
  for (const OptionEntry& entry : kOptions)
    std::printf("%-*s   %s\n", int(width), help_label(entry).c_str(), entry.help);
  std::fputs(kHelpClosing, stdout);
}

void print_explanation(const Options& options) {
  write_standard_output(vostrel::explanation_text(options.explained));
}

void print_version() {
  std::printf("vostrel %s\n", VOSTREL_VERSION);
}

namespace {

// One pass of getopt over the command line; `in_order` stops at the first
// operand instead of looking for options after it.
Options read_options(int argc, char** argv, bool in_order) {
  const GetoptTables tables = getopt_tables();
  const std::string short_options = (in_order ? "+" : "") + tables.short_options;
  Options options;
  opterr = 0;
  optind = 0;  // a fresh scan, as glibc takes it
  int id;
  while ((id = getopt_long(argc, argv, short_options.c_str(), tables.long_options.data(),
                           nullptr)) != -1) {
    if (id == ':') missing_argument(argv[optind - 1]);
    if (id == '?') bad_option(argv[optind - 1]);
    apply(options, id);
    // As GNU programs do, --help and --version act at once, whatever follows;
    // so do the other texts about vostrel.
    if (options.request != Request::translate) return options;
  }
  return options;
}

}  // namespace

// --run before SOURCE makes every word after SOURCE an argument of the
// program, so "-5" is a number there, not an option. Otherwise options and
// operands mix as GNU programs allow, and --run takes the operands after
// the first.
Options parse_options(int argc, char** argv) {
  Options options = read_options(argc, argv, true);
  if (!options.translation.run || options.request != Request::translate)
    options = read_options(argc, argv, false);
  if (options.request != Request::translate) return options;
  if (optind < argc) options.source = argv[optind];
  // Unlike the texts about vostrel, --format reads its source.
  if (options.format) options.request = Request::format;
  if (options.translation.run) {
    if (optind + 1 < argc) options.translation.arguments.assign(argv + optind + 1, argv + argc);
    return options;
  }
  if (optind + 1 < argc) usage_error("extra operand '" + escaped(argv[optind + 1]) + "'");
  return options;
}
