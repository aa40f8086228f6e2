#include "translate/translation.h"

#include <cstring>
#include <new>

namespace {

// Quoting may read the rest of the line ahead into the scanner's buffer;
// the scanner is the translation's own, never a constant.
bool quote_scanned_line(const void* scanner, const SourceSpan& span, std::string& line) {
  return const_cast<Scanner*>(static_cast<const Scanner*>(scanner))->quote_line(span, line);
}

}  // namespace

// The members are wired to each other here, and only here.
Translation::Translation() {
  std::strcpy(main_name, "undefined");
  scanner.identifiers = &identifiers;
  scanner.reporter = &reporter;
  functions.reset();
  functions.reporter = &reporter;
  reporter.token = &scanner.location;
  reporter.quote_line = quote_scanned_line;
  reporter.source = &scanner;
}

Translation::~Translation() {
  scanner.release();
}

std::unique_ptr<Translation> Translation::create() {
  return std::unique_ptr<Translation>(new (std::nothrow) Translation);
}

void Translation::set_main_name(const char* name) {
  copy_or_stop(main_name, kMainNameSize, name, "main function name", &reporter);
}
