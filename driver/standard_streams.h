// Standard input, output and error as the run relies on them.
#pragma once

#include <string_view>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so no
// file the run opens later can take a standard stream's place (the C program
// landing on descriptor 1 would receive the diagnostics). Must run before
// anything else is opened. Returns whether standard output was closed: a
// run whose only output is standard output's then fails with
// standard_output_closed.
bool open_closed_standard_descriptors();

// Reports "vostrel: write error on standard output: Bad file descriptor",
// the system's word for a closed descriptor, and exits with
// kExitOutputFailure.
[[noreturn]] void standard_output_closed();

// Flushes standard output. When anything written to it was lost, reports
// "vostrel: write error on standard output: REASON" on standard error and
// exits with kExitOutputFailure.
void check_standard_output();

// Writes `bytes` to standard output; when the write fails, reports it as
// check_standard_output does, with the reason of that write.
void write_standard_output(std::string_view bytes);
