// The compact form of a translated program: what the C program that the
// writer prints will run, compiled once from the syntax tree and the
// function table into code for a small register machine. Every name is
// resolved to a slot of its function's frame and every call to a function
// index, so nothing is looked up by name while the program runs.
//
// A frame is the function's parameters in source order, then its variables,
// its constants and its temporaries; each slot holds an int64_t. Variables
// start as kUnset, so a read before any assignment is caught. Operands are
// slot numbers; constants live in slots too, copied in with the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/position.h"
#include "parser/syntax_tree.h"

struct FunctionTable;

namespace vostrel_run {

// The form of the generated main, as the writer writes it.
enum class MainForm { traditional, standard_c };

inline constexpr int64_t kUnset = INT64_MIN;

// The arithmetic operations: a = b OP c, checked for int, then the same
// checked for long. One list, so that an operation added here is also a step
// of the lowered program (lowering.h) and lowered as arithmetic; what it
// computes and reports is machine.cpp's.
#define VOSTREL_ARITHMETIC_OPS(X) X(add) X(sub) X(mul) X(add_long) X(sub_long) X(mul_long)
#define VOSTREL_OP_NAME(name) name,
#define VOSTREL_OP_CASE(name) case Op::name:

// clang-format off
enum class Op : uint8_t {
  move,      // a = b
  truncate,  // a = (int)b, for a value of type long
  VOSTREL_ARITHMETIC_OPS(VOSTREL_OP_NAME)
  jump,     // to a
  jump_lt,  // to a when b < c
  jump_le,
  jump_gt,
  jump_ge,
  jump_eq,
  jump_ne,
  call,  // a = function b, its arguments at c in the argument pool
  ret,   // return a
};
// clang-format on

// What an instruction's operands are, for the passes that read every
// instruction alike (what it writes, what it reads). No default: a new
// operation says here what its operands are.
enum class OpShape { jump, move, arithmetic, compare, call, ret };
constexpr OpShape shape_of(Op op) {
  switch (op) {
    case Op::jump:
      return OpShape::jump;
    case Op::move:
    case Op::truncate:
      return OpShape::move;
      VOSTREL_ARITHMETIC_OPS(VOSTREL_OP_CASE)
      return OpShape::arithmetic;
    case Op::jump_lt:
    case Op::jump_le:
    case Op::jump_gt:
    case Op::jump_ge:
    case Op::jump_eq:
    case Op::jump_ne:
      return OpShape::compare;
    case Op::call:
      return OpShape::call;
    case Op::ret:
      return OpShape::ret;
  }
  return OpShape::jump;
}

struct Instruction {
  Op op;
  int32_t a, b, c;
};

// Where an instruction's checks point, for the error reports.
struct InstructionPlace {
  SourceSpan at;        // the operator or the call
  SourceSpan reads[2];  // operands b and c (a for ret)
};

// A place where a watched run stops (lowering.h): before a statement, before
// each test of a loop, before the return of the output. A statement that
// runs nothing (an isolated expression) is none.
enum class StopKind : uint8_t { statement, test, output };

struct StopPoint {
  StopKind kind = StopKind::statement;
  SourceSpan span = kStartOfSource;  // the statement; the whole loop for its test; the output name
  int32_t loop = -1;                 // the test of the innermost loop around it (a test: its own)
  int32_t node = -1;                 // the stmt node, or the output clause's name; -1 none
  int32_t top = -1;  // the function's statement that holds it, as the record stores them; -1 none
};

struct CompiledFunction {
  std::string name;
  int32_t param_count = 0;
  int32_t frame_size = 0;
  std::vector<int64_t> frame;           // the frame a call starts from
  std::vector<std::string> slot_names;  // params and variables, by slot
  std::vector<Instruction> code;
  std::vector<InstructionPlace> places;  // per instruction
  std::vector<StopPoint> stops;          // in the order of the source
  // Per instruction: the stop point of the statement it belongs to, and
  // whether a watched run stops before it (the first of that statement's
  // instructions to run).
  std::vector<int32_t> stop_of;
  std::vector<char> stops_before;
};

struct Program {
  std::vector<CompiledFunction> functions;
  std::vector<int32_t> arguments;           // operand slots of calls, by call
  std::vector<SourceSpan> argument_places;  // alike
  int32_t main = -1;                        // the function the wrapper calls
  MainForm form = MainForm::traditional;
};

// Why C would not build the program, at the place it is about.
struct Refusal {
  SourceSpan where;
  std::string message;
  std::string note;
};

struct Compiled {
  std::optional<Program> program;
  std::optional<Refusal> refusal;
};

// Compiles the records in use of `table` and the wrapper for `main_name`,
// reading each record's statements and places from `tree`.
Compiled compile_program(const FunctionTable& table, const char* main_name, MainForm form,
                         const syntax::SyntaxTree& tree);

}  // namespace vostrel_run
