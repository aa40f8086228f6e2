// The C program writer: the one place that defines the format of the
// generated C program. It runs once after the parse and prints whatever the
// function table holds, complete or not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FunctionTable;
namespace vostrel_run {
struct LineMap;
}

// The form of the generated main. `traditional` is the old-style definition
// with implicit int that the output has always had, ending in "}" without a
// newline; `standard_c` is `int main(int argc, char *argv[])` returning
// EXIT_FAILURE on a wrong argument count, for compilers in a standard mode.
enum class WrapperStyle { traditional, standard_c };

// Where the text of each statement starts in the program, by line from 1,
// as write_program writes it; a debugger's stop names that line.
struct ProgramLines {
  // Per record, per statement as the record stores them: its first line.
  std::vector<std::vector<int32_t>> statements;
  std::vector<int32_t> returns;  // per record: the line of its return
};

// Appends the whole C program for `table` to `out` and returns the index of
// the record named exactly `main_name`, or -1 when there is none.
// With `lines`, a #line directive names the source line before each
// function, each line of a statement that holds a placed token, each return
// and the wrapper (which stands for the header). With `where`, the lines
// of the statements and returns (counted in `out` from its start).
int32_t write_program(std::string& out, const FunctionTable& table, const char* main_name,
                      WrapperStyle style = WrapperStyle::traditional,
                      const vostrel_run::LineMap* lines = nullptr, ProgramLines* where = nullptr);
