// The source named on the command line, opened for the scanner.
#pragma once

#include <cstdio>

// Standard input for a null path or "-"; otherwise the file at `path`. A path
// that cannot be opened, or that names a directory, ends the run before
// anything is written: "vostrel: cannot open 'PATH': REASON" (or "cannot
// read") on standard error, exit status kExitFatal.
std::FILE* open_source(const char* path);
