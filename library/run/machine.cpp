// The dispatch loop works on one frame pointer and one instruction pointer;
// a call copies the callee's starting frame (unset variables, constants) and
// its arguments to the top of one value stack, so no native recursion takes
// place however deep the program's calls go.
#include "library/run/machine.h"

#include <cstdlib>
#include <cstring>

#include "diagnostics/located.h"

namespace vostrel_run {

using vostrel::quoted;

namespace {

struct Return {
  const CompiledFunction* function;  // the caller
  const Instruction* resume;
  size_t base;
  int32_t result_slot;
};

struct Machine {
  const Program& program;
  std::vector<int64_t> stack;
  std::vector<Return> returns;
  std::optional<RuntimeError> error;

  // A slot holding kUnset: an error when it is a variable; a temporary of
  // type long may hold that value too.
  bool unset(const CompiledFunction& function, int32_t slot, const SourceSpan& where) {
    if (slot < function.param_count || slot >= static_cast<int32_t>(function.slot_names.size()))
      return false;
    const std::string& name = function.slot_names[static_cast<size_t>(slot)];
    std::string message = "variable ";
    message.append(quoted(name)).append(" is read before any assignment sets it");
    std::string note = quoted(name);
    note.append(" is a variable of ").append(quoted(function.name));
    note.append("; C would read an indeterminate value");
    error = RuntimeError{where, std::move(message), std::move(note)};
    return true;
  }

  void overflow(const SourceSpan& where, int64_t x, char op, int64_t y, const char* type) {
    std::string message = "signed integer overflow: ";
    message.append(std::to_string(x)).append(" ").append(1, op).append(" ");
    message.append(std::to_string(y)).append(" cannot be represented in type ");
    message.append(quoted(type));
    error = RuntimeError{where, std::move(message), {}};
  }

  std::optional<int64_t> run(int32_t function_index, const std::vector<int64_t>& arguments);
};

template <class Operation>
bool checked(int64_t x, int64_t y, int64_t& result, Operation operation) {
  result = operation(x, y);
  return result == static_cast<int32_t>(result);
}

std::optional<int64_t> Machine::run(int32_t function_index, const std::vector<int64_t>& arguments) {
  const CompiledFunction* function = &program.functions[static_cast<size_t>(function_index)];
  size_t base = 0;
  stack.assign(function->frame.begin(), function->frame.end());
  for (size_t k = 0; k < arguments.size(); ++k) stack[k] = arguments[k];
  int64_t* s = stack.data();
  const Instruction* code = function->code.data();
  const Instruction* pc = code;
  auto place = [&]() -> const InstructionPlace& {
    return function->places[static_cast<size_t>(pc - code)];
  };
  // Each read checks for kUnset; the slow path decides whether it is an error.
#define READ(into, slot, which) \
  const int64_t into = s[slot]; \
  if (into == kUnset && unset(*function, slot, place().reads[which])) return std::nullopt;

  for (;;) {
    const Instruction& in = *pc;
    switch (in.op) {
      case Op::move: {
        READ(x, in.b, 0);
        s[in.a] = x;
        ++pc;
        break;
      }
      case Op::truncate: {
        READ(x, in.b, 0);
        s[in.a] = static_cast<int32_t>(x);
        ++pc;
        break;
      }
      case Op::add:
      case Op::sub:
      case Op::mul: {
        READ(x, in.b, 0);
        READ(y, in.c, 1);
        const int64_t r = in.op == Op::add ? x + y : in.op == Op::sub ? x - y : x * y;
        if (r != static_cast<int32_t>(r)) {
          overflow(place().at, x, "+-*"[static_cast<int>(in.op) - static_cast<int>(Op::add)], y,
                   "int");
          return std::nullopt;
        }
        s[in.a] = r;
        ++pc;
        break;
      }
      case Op::add_long:
      case Op::sub_long:
      case Op::mul_long: {
        READ(x, in.b, 0);
        READ(y, in.c, 1);
        int64_t r;
        const bool wrapped = in.op == Op::add_long   ? __builtin_add_overflow(x, y, &r)
                             : in.op == Op::sub_long ? __builtin_sub_overflow(x, y, &r)
                                                     : __builtin_mul_overflow(x, y, &r);
        if (wrapped) {
          overflow(place().at, x, "+-*"[static_cast<int>(in.op) - static_cast<int>(Op::add_long)],
                   y, "long");
          return std::nullopt;
        }
        s[in.a] = r;
        ++pc;
        break;
      }
      case Op::jump:
        pc = code + in.a;
        break;
#define COMPARE(name, relation)               \
  case Op::name: {                            \
    READ(x, in.b, 0);                         \
    READ(y, in.c, 1);                         \
    pc = x relation y ? code + in.a : pc + 1; \
    break;                                    \
  }
        COMPARE(jump_lt, <)
        COMPARE(jump_le, <=)
        COMPARE(jump_gt, >)
        COMPARE(jump_ge, >=)
        COMPARE(jump_eq, ==)
        COMPARE(jump_ne, !=)
#undef COMPARE
      case Op::call: {
        const CompiledFunction& callee = program.functions[static_cast<size_t>(in.b)];
        if (returns.size() + 1 >= static_cast<size_t>(kMaxCallDepth)) {
          error = RuntimeError{place().at,
                               "call depth exceeds " + std::to_string(kMaxCallDepth) + " calls",
                               "C would overflow its stack and crash"};
          return std::nullopt;
        }
        // A call without arguments may point just past the last of them.
        const int32_t* argument_slots = program.arguments.data() + in.c;
        for (int32_t k = 0; k < callee.param_count; ++k) {
          const int32_t slot = argument_slots[k];
          if (s[slot] == kUnset &&
              unset(*function, slot, program.argument_places[static_cast<size_t>(in.c + k)]))
            return std::nullopt;
        }
        const size_t callee_base = base + static_cast<size_t>(function->frame_size);
        const size_t top = callee_base + static_cast<size_t>(callee.frame_size);
        if (top > stack.size()) {
          stack.resize(top + top / 2);
          s = stack.data() + base;
        }
        int64_t* frame = stack.data() + callee_base;
        std::memcpy(frame, callee.frame.data(), sizeof(int64_t) * callee.frame.size());
        for (int32_t k = 0; k < callee.param_count; ++k) frame[k] = s[argument_slots[k]];
        returns.push_back({function, pc + 1, base, in.a});
        function = &callee;
        base = callee_base;
        s = frame;
        code = function->code.data();
        pc = code;
        break;
      }
      case Op::ret: {
        READ(x, in.a, 0);
        if (returns.empty()) return x;
        const Return back = returns.back();
        returns.pop_back();
        function = back.function;
        base = back.base;
        s = stack.data() + base;
        code = function->code.data();
        pc = back.resume;
        s[back.result_slot] = x;
        break;
      }
    }
  }
#undef READ
}

}  // namespace

Execution execute(const Program& program, const std::vector<std::string>& arguments) {
  Execution result;
  if (program.main < 0) return result;
  const CompiledFunction& main = program.functions[static_cast<size_t>(program.main)];
  if (static_cast<int32_t>(arguments.size()) != main.param_count) {
    result.output =
        "Input Error: argument count does not match to main function " + main.name + "\n";
    result.status = program.form == MainForm::standard_c ? EXIT_FAILURE : 0;
    return result;
  }
  std::vector<int64_t> values;
  for (const std::string& argument : arguments) values.push_back(std::atoi(argument.c_str()));
  Machine machine{program, {}, {}, {}};
  std::optional<int64_t> value = machine.run(program.main, values);
  if (!value) {
    result.error = std::move(machine.error);
    return result;
  }
  result.output = std::to_string(*value) + "\n";
  return result;
}

}  // namespace vostrel_run
