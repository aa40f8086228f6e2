// The library's options for a run of the command line: located reports on
// or off, coloured or not, as the options and the terminal decide.
#pragma once

#include <string>

#include "driver/options.h"
#include "vostrel/vostrel.h"

// The located diagnostics are on with --locations=always, or by default
// when standard error is a terminal; coloured likewise, unless NO_COLOR is
// set for the automatic choice (the colour also for --run's report, which is
// always located). The rest of the options pass as they are.
vostrel::Options translation_options(const Options& options);

// The name located reports give the source: the operand as given, or
// "<stdin>".
std::string source_name(const Options& options);
