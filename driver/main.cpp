// The run sequence of vostrel: secure the standard descriptors, read the
// command line, translate the source through the library, make sure the
// diagnostics reached standard output, then write the C program. --help,
// --version, --report and --graph=scanner|parser only print.
//
// The comments and the reports on standard error are written as the
// translation finds them. The exit status tells a caller whether the C
// program is whole: 1 when the parse stopped early (and, with --strict, when
// anything was repaired), even though the program was written; 2 when the
// translation stopped, and nothing was written. With --run the program runs
// inside the library after the translation, and the exit status is the
// run's: the program's own, or why it did not run to its end; the C program
// is then written only when -o names a file, before the program starts.
// Standard output then holds what the program prints and nothing else: the
// comments go to standard error, before the reports, where a compiler's
// messages go when a program is built and run in one command. SIGINT and
// SIGTERM end the program with a report of where it was.
#include <csignal>
#include <cstdio>

#include "diagnostics/exit_status.h"
#include "driver/automaton_texts.h"
#include "driver/crlf_source.h"
#include "driver/diagnostics_document.h"
#include "driver/format_run.h"
#include "driver/located_setup.h"
#include "driver/options.h"
#include "driver/output_file.h"
#include "driver/signal_cleanup.h"
#include "driver/source_file.h"
#include "driver/standard_streams.h"
#include "vostrel/vostrel.h"

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  const Options options = parse_options(argc, argv);
  if (options.request == Request::format) return run_format(options);
  if (options.request != Request::translate) {
    if (options.request == Request::help) print_help();
    if (options.request == Request::version) print_version();
    if (options.request == Request::explain) print_explanation(options);
    print_automaton_text(options.request);
    check_standard_output();
    return kExitSuccess;
  }
  vostrel::Options translation = translation_options(options);
  translation.comments_to = stdout;
  // A document of the diagnostics is written once they are all known.
  const bool document = options.diagnostics_format != DiagnosticsFormat::text;
  translation.errors_to = document ? nullptr : stderr;
  // A document holds the diagnostics already: no comments beside it.
  vostrel::RunControl control;
  if (options.translation.run) {
    translation.output_to = stdout;
    translation.comments_to = document ? nullptr : stderr;
    translation.run_control = &control;
    interrupt_run_on_signal(&control);
  }
  // With --run and -o, the C program is whole before it runs: it is written
  // then, so a run that never ends, or ends by a signal, still leaves it.
  if (options.translation.run && options.output_named)
    translation.before_run = [&options](std::string_view program) {
      check_standard_output();
      write_output_file(options.output, program);
    };
  std::FILE* source = open_source(options.source);
  // A SARIF log counts the bytes of the file, CRs included.
  CrLfSource crlf;
  if (options.diagnostics_format == DiagnosticsFormat::sarif) {
    std::FILE* watched = crlf.watch(source);
    if (watched != nullptr) source = watched;
  }
  const vostrel::Result result = vostrel::translate(source, translation, source_name(options));
  write_diagnostics_document(options, result, crlf);
  // A signal that came when no run could report it ends vostrel as it
  // would have without the handler.
  if (const int signal = control.signal(); signal != 0 && !result.run_report) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  if (result.translation_status == kExitFatal) return kExitFatal;
  // Lost diagnostics fail the run before the C program replaces an older one.
  check_standard_output();
  if (!options.translation.run) write_output_file(options.output, result.program);
  return result.status;
}
