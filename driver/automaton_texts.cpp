// The texts are constants of the program: printing one reads no source and
// builds nothing.
#include "driver/automaton_texts.h"

#include "driver/standard_streams.h"
#include "parser/automaton_views.h"

namespace {

template <size_t kSize>
void print_text(const char (&text)[kSize]) {
  write_standard_output(std::string_view(text, kSize - 1));
}

}  // namespace

void print_automaton_text(Request request) {
  switch (request) {
    case Request::report:
      print_text(automaton_views::kReport);
      break;
    case Request::scanner_graph:
      print_text(automaton_views::kScannerGraph);
      break;
    case Request::parser_graph:
      print_text(automaton_views::kParserGraph);
      break;
    case Request::translate:
    case Request::help:
    case Request::version:
    case Request::format:
    case Request::explain:
      break;
  }
}
