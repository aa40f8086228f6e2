// Turns the located channel on or off for a run, as the options ask.
#pragma once

#include "diagnostics/located.h"
#include "driver/options.h"

// Configures the located diagnostics: on with --locations=always, or by
// default when standard error is a terminal; coloured likewise, unless
// NO_COLOR is set for the automatic choice. FILE is the operand as given,
// or "<stdin>".
void set_up_located_diagnostics(const Options& options);

// The channel that --run reports on: always printed, coloured as the located
// diagnostics would be with --locations on.
LocatedChannel run_report_channel(const Options& options);
