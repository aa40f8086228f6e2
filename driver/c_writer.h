// The C program writer: the one place that defines the format of "output.c".
// It runs once after the parse and prints whatever the function table holds,
// complete or not.
#pragma once

#include <cstdint>
#include <cstdio>

struct FunctionTable;

// Writes the whole C program for `table` to `out` and returns the index of
// the record named exactly `main_name`, or -1 when there is none. Write
// errors are left in the stream's error indicator.
int32_t write_program(std::FILE* out, const FunctionTable& table, const char* main_name);

// Creates "output.c" in the current working directory from the global
// function table and main_name, and sets main_index. When the file cannot be
// created or a write fails, reports it on standard error and exits with
// kExitOutputFailure. The stream is left open for the exit to close.
void write_c_program();
