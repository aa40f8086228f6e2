// The run sequence of vostrel: secure the standard descriptors, read the
// command line, parse the source once, make sure the diagnostics reached
// standard output, then write the C program. --help, --version, --report and
// --graph=scanner|parser only print.
//
// The exit status tells a caller whether the C program is whole: 1 when the
// parse stopped early (and, with --strict, when anything was repaired), even
// though the program was written. With --run it is the run's: the program's
// own status, or why it did not run to its end.
#include "diagnostics/channel.h"
#include "diagnostics/exit_status.h"
#include "driver/automaton_texts.h"
#include "driver/c_writer.h"
#include "driver/located_setup.h"
#include "driver/options.h"
#include "driver/parse_watch.h"
#include "driver/run_command.h"
#include "driver/source_file.h"
#include "driver/standard_streams.h"
#include "parser/engine.h"
#include "scanner/scanner.h"
#include "translate/actions.h"

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  const Options options = parse_options(argc, argv);
  if (options.request != Request::translate) {
    if (options.request == Request::help) print_help();
    if (options.request == Request::version) print_version();
    print_automaton_text(options.request);
    check_standard_output();
    return kExitSuccess;
  }
  set_up_located_diagnostics(options);
  yyin = open_source(options.source);
  ParseWatch watch(options);
  const int parsed = yyparse();
  watch.finish();
  if (parsed == kParseAccepted) check_program();
  // Lost diagnostics fail the run before the C program replaces an older one.
  check_standard_output();
  if (!options.run || options.output_named)
    write_c_program(options.output,
                    options.standard_c ? WrapperStyle::standard_c : WrapperStyle::traditional,
                    options.line_directives ? watch.positions() : nullptr);
  if (options.run) return run_translated_program(options, *watch.positions());
  if (parsed != kParseAccepted) return kExitIncomplete;
  if (options.strict && diagnostics_reported() > 0) return kExitIncomplete;
  return kExitSuccess;
}
