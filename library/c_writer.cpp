// Writes the function table as C: a header comment, two include lines, one
// int function per record and a wrapper main that passes the command-line
// arguments to the source's main function. The wrapper is old-style (K&R)
// by default, which is the traditional format of the output byte for byte;
// the standard form compiles under any current C standard.
//
// The records hold every list last-first (the grammar's lists are
// right-recursive), so each list is printed from its last entry down to
// entry 0, which restores source order. The format strings are the format of
// "output.c", byte for byte; the file ends with the wrapper's "}" and no
// newline.
#include "library/c_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/run/c_layout.h"
#include "translate/function_table.h"

namespace {

// Appends the formatted text, as fprintf would write it.
[[gnu::format(printf, 2, 3)]] void put(std::string& out, const char* format, ...) {
  char small[256];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) return;
  if (static_cast<size_t>(length) < sizeof small) {
    out.append(small, static_cast<size_t>(length));
    return;
  }
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(length) + 1);
  va_start(args, format);
  std::vsnprintf(out.data() + at, static_cast<size_t>(length) + 1, format, args);
  va_end(args);
  out.resize(at + static_cast<size_t>(length));
}

// #line directives, when asked for; each names a source line (0: unknown,
// nothing is written).
struct Directives {
  const vostrel_run::LineMap* lines;
  std::string file;  // the source's name as a C string literal

  void at(std::string& out, int32_t line) const {
    if (lines != nullptr && line > 0) put(out, "#line %d %s\n", line, file.c_str());
  }
};

std::string c_string(const std::string& text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

// Entry `index` of a list of lines, 0 past its end.
int32_t line_of(const std::vector<int32_t>& lines, int32_t index) {
  return static_cast<size_t>(index) < lines.size() ? lines[static_cast<size_t>(index)] : 0;
}

template <class T>
const T* entry(const std::vector<T>& list, int32_t index) {
  return static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

// A statement line by line, each under the directive of the source line its
// first placed token stands on.
void write_statement_lines(std::string& out, const char* text, const std::vector<int32_t>* lines,
                           const Directives& directives) {
  int32_t index = 0;
  for (const char* line = text;; ++index) {
    const char* end = std::strchr(line, '\n');
    directives.at(out, lines != nullptr ? line_of(*lines, index) : 0);
    if (end == nullptr) {
      put(out, "%s; \n", line);
      return;
    }
    out.append(line, static_cast<size_t>(end - line) + 1);
    line = end + 1;
  }
}

void write_header(std::string& out) {
  put(out, "/*Output C file translated by YACC\n");
  put(out, " *Tarvik Final Project\n");
  put(out, " *Quennold Dec 17, 2002\n");
  put(out, " */\n\n");
  put(out, "#include<stdlib.h>\n");
  put(out, "#include<stdio.h>\n");
}

// "int c, int b, int a" for params stored as a, b, c.
void write_parameters(std::string& out, const FunctionRecord& record) {
  if (record.param_count <= 0) return;
  for (int32_t k = record.param_count - 1; k >= 1; --k) put(out, "int %s, ", record.params[k]);
  put(out, "int %s", record.params[0]);
}

// The declaration line and the empty line after it; nothing without variables.
void write_variables(std::string& out, const FunctionRecord& record) {
  if (record.var_count <= 0) return;
  put(out, "int ");
  for (int32_t k = record.var_count - 1; k >= 1; --k) put(out, "%s, ", record.vars[k]);
  put(out, "%s", record.vars[0]);
  put(out, ";\n\n");
}

// The line that the next byte appended to `out` stands on.
struct LineCounter {
  size_t counted = 0;
  int32_t line = 1;

  int32_t next(const std::string& out) {
    for (; counted < out.size(); ++counted)
      if (out[counted] == '\n') ++line;
    return line;
  }
};

// Every statement gets "; " and a newline, a while statement's "}\n" included.
void write_statements(std::string& out, const FunctionRecord& record, int32_t index,
                      const Directives& directives, ProgramLines* where) {
  if (directives.lines == nullptr) {
    LineCounter counter;
    std::vector<int32_t> lines(static_cast<size_t>(std::max(record.stmt_count, 0)));
    for (int32_t k = record.stmt_count - 1; k >= 0; --k) {
      if (where != nullptr) lines[static_cast<size_t>(k)] = counter.next(out);
      put(out, "%s; \n", record.stmts[k]);
    }
    if (where != nullptr) where->statements.push_back(std::move(lines));
    return;
  }
  const auto* statements = entry(directives.lines->statements, index);
  for (int32_t k = record.stmt_count - 1; k >= 0; --k)
    write_statement_lines(out, record.stmts[k], statements ? entry(*statements, k) : nullptr,
                          directives);
}

void write_function(std::string& out, const FunctionRecord& record, int32_t index,
                    const Directives& directives, ProgramLines* where) {
  if (directives.lines != nullptr) directives.at(out, line_of(directives.lines->functions, index));
  put(out, "int %s(", record.name);
  write_parameters(out, record);
  put(out, ")\n");
  put(out, "{\n");
  write_variables(out, record);
  write_statements(out, record, index, directives, where);
  if (directives.lines != nullptr) directives.at(out, line_of(directives.lines->outputs, index));
  if (where != nullptr) where->returns.push_back(LineCounter().next(out));
  put(out, "return %s;\n", record.output_text);
  put(out, "}\n\n\n");
}

// printf("%d\n", main(atoi(argv[0]), ...)); the generated format is written
// through %c so that this format string holds no conversion of its own there.
void write_call_line(std::string& out, const FunctionRecord& main_record) {
  put(out, "\tprintf(\"%c%c\\n\", %s(", '%', 'd', main_record.name);
  for (int32_t k = 0; k < main_record.param_count; ++k) {
    if (k > 0) put(out, ", ");
    put(out, "atoi(");
    put(out, "argv[%d]", k);
    put(out, ")");
  }
  put(out, "));\n");
}

void write_count_test(std::string& out, const FunctionRecord& main_record) {
  put(out, "if ( argc == %d )  /* match argument count with main function */\n",
      main_record.param_count);
  write_call_line(out, main_record);
  put(out, "else\n");
}

void write_count_error(std::string& out, const FunctionRecord& main_record) {
  put(out, "\tprintf(\"Input Error: argument count does not match to main function %s\\n\");\n",
      main_record.name);
}

void write_traditional_wrapper(std::string& out, const FunctionRecord* main_record,
                               const char* main_name) {
  put(out, "main(argc, argv )\n");
  put(out, "int argc; char **argv;\n");
  put(out, "{\n");
  put(out, "++argv, --argc;  /* skip over program name */\n");
  if (main_record != nullptr) {
    write_count_test(out, *main_record);
    write_count_error(out, *main_record);
  } else {
    put(out, "/*Error: main function %s not declared*/\n", main_name);
  }
  put(out, "}");
}

// The same lines in standard C: a prototype, a failure status for a wrong
// argument count, an explicit success otherwise, and a final newline.
void write_standard_wrapper(std::string& out, const FunctionRecord* main_record,
                            const char* main_name) {
  put(out, "int main(int argc, char *argv[])\n");
  put(out, "{\n");
  put(out, "++argv, --argc;  /* skip over program name */\n");
  if (main_record != nullptr) {
    write_count_test(out, *main_record);
    put(out, "{\n");
    write_count_error(out, *main_record);
    put(out, "\treturn EXIT_FAILURE;\n");
    put(out, "}\n");
  } else {
    put(out, "/*Error: main function %s not declared*/\n", main_name);
  }
  put(out, "return EXIT_SUCCESS;\n");
  put(out, "}\n");
}

}  // namespace

int32_t write_program(std::string& out, const FunctionTable& table, const char* main_name,
                      WrapperStyle style, const vostrel_run::LineMap* lines, ProgramLines* where) {
  const Directives directives{lines, lines != nullptr ? c_string(lines->file_name) : ""};
  int32_t found = -1;
  write_header(out);
  for (int32_t i = 0; i < table.function_count; ++i) {
    write_function(out, table.records[i], i, directives, lines == nullptr ? where : nullptr);
    if (std::strcmp(table.records[i].name, main_name) == 0) found = i;
  }
  // The wrapper carries out the header's main declaration.
  if (lines != nullptr) directives.at(out, lines->header);
  const FunctionRecord* main_record = found >= 0 ? &table.records[found] : nullptr;
  if (style == WrapperStyle::standard_c)
    write_standard_wrapper(out, main_record, main_name);
  else
    write_traditional_wrapper(out, main_record, main_name);
  return found;
}
