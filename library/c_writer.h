// The C program writer: the one place that defines the format of the
// generated C program. It runs once after the parse and prints whatever the
// function table holds, complete or not.
#pragma once

#include <cstdint>
#include <string>

struct FunctionTable;
namespace vostrel_run {
struct LineMap;
}

// The form of the generated main. `traditional` is the old-style definition
// with implicit int that the output has always had, ending in "}" without a
// newline; `standard_c` is `int main(int argc, char *argv[])` returning
// EXIT_FAILURE on a wrong argument count, for compilers in a standard mode.
enum class WrapperStyle { traditional, standard_c };

// Appends the whole C program for `table` to `out` and returns the index of
// the record named exactly `main_name`, or -1 when there is none.
// With `lines`, a #line directive names the source line before each
// function, each line of a statement that holds a placed token, each return
// and the wrapper (which stands for the header).
int32_t write_program(std::string& out, const FunctionTable& table, const char* main_name,
                      WrapperStyle style = WrapperStyle::traditional,
                      const vostrel_run::LineMap* lines = nullptr);
