// Writes the function table as C: a header comment, two include lines, one
// int function per record and an old-style wrapper main that passes the
// command-line arguments to the source's main function.
//
// The records hold every list last-first (the grammar's lists are
// right-recursive), so each list is printed from its last entry down to
// entry 0, which restores source order. The format strings are the format of
// "output.c", byte for byte; the file ends with the wrapper's "}" and no
// newline.
//
// Writes are not checked one by one: the stream's error indicator is sticky,
// so one fflush and ferror after the last write tell whether the whole file
// reached the disk.
#include "driver/c_writer.h"

#include <cerrno>
#include <cstring>

#include "diagnostics/fatal.h"
#include "translate/function_table.h"

namespace {

constexpr const char* kOutputPath = "output.c";

void write_header(std::FILE* out) {
  std::fprintf(out, "/*Output C file translated by YACC\n");
  std::fprintf(out, " *Tarvik Final Project\n");
  std::fprintf(out, " *Quennold Dec 17, 2002\n");
  std::fprintf(out, " */\n\n");
  std::fprintf(out, "#include<stdlib.h>\n");
  std::fprintf(out, "#include<stdio.h>\n");
}

// "int c, int b, int a" for params stored as a, b, c.
void write_parameters(std::FILE* out, const FunctionRecord& record) {
  if (record.param_count <= 0) return;
  for (int32_t k = record.param_count - 1; k >= 1; --k)
    std::fprintf(out, "int %s, ", record.params[k]);
  std::fprintf(out, "int %s", record.params[0]);
}

// The declaration line and the empty line after it; nothing without variables.
void write_variables(std::FILE* out, const FunctionRecord& record) {
  if (record.var_count <= 0) return;
  std::fprintf(out, "int ");
  for (int32_t k = record.var_count - 1; k >= 1; --k) std::fprintf(out, "%s, ", record.vars[k]);
  std::fprintf(out, "%s", record.vars[0]);
  std::fprintf(out, ";\n\n");
}

// Every statement gets "; " and a newline, a while statement's "}\n" included.
void write_statements(std::FILE* out, const FunctionRecord& record) {
  for (int32_t k = record.stmt_count - 1; k >= 0; --k) std::fprintf(out, "%s; \n", record.stmts[k]);
}

void write_function(std::FILE* out, const FunctionRecord& record) {
  std::fprintf(out, "int %s(", record.name);
  write_parameters(out, record);
  std::fprintf(out, ")\n");
  std::fprintf(out, "{\n");
  write_variables(out, record);
  write_statements(out, record);
  std::fprintf(out, "return %s;\n", record.output_text);
  std::fprintf(out, "}\n\n\n");
}

// printf("%d\n", main(atoi(argv[0]), ...)); the generated format is written
// through %c so that this format string holds no conversion of its own there.
void write_call_line(std::FILE* out, const FunctionRecord& main_record) {
  std::fprintf(out, "\tprintf(\"%c%c\\n\", %s(", '%', 'd', main_record.name);
  for (int32_t k = 0; k < main_record.param_count; ++k) {
    if (k > 0) std::fprintf(out, ", ");
    std::fprintf(out, "atoi(");
    std::fprintf(out, "argv[%d]", k);
    std::fprintf(out, ")");
  }
  std::fprintf(out, "));\n");
}

void write_wrapper(std::FILE* out, const FunctionTable& table, int32_t found,
                   const char* main_name) {
  std::fprintf(out, "main(argc, argv )\n");
  std::fprintf(out, "int argc; char **argv;\n");
  std::fprintf(out, "{\n");
  std::fprintf(out, "++argv, --argc;  /* skip over program name */\n");
  if (found >= 0) {
    const FunctionRecord& main_record = table.records[found];
    std::fprintf(out, "if ( argc == %d )  /* match argument count with main function */\n",
                 main_record.param_count);
    write_call_line(out, main_record);
    std::fprintf(out, "else\n");
    std::fprintf(
        out, "\tprintf(\"Input Error: argument count does not match to main function %s\\n\");\n",
        main_record.name);
  } else {
    std::fprintf(out, "/*Error: main function %s not declared*/\n", main_name);
  }
  std::fprintf(out, "}");
}

[[noreturn]] void stop_on_output_failure(const char* what, int error) {
  fatal_exit(kExitOutputFailure, "vostrel: cannot %s %s: %s\n", what, kOutputPath,
             std::strerror(error));
}

}  // namespace

int32_t write_program(std::FILE* out, const FunctionTable& table, const char* main_name) {
  int32_t found = -1;
  write_header(out);
  for (int32_t i = 0; i < table.function_count; ++i) {
    write_function(out, table.records[i]);
    if (std::strcmp(table.records[i].name, main_name) == 0) found = i;
  }
  write_wrapper(out, table, found, main_name);
  return found;
}

void write_c_program() {
  std::FILE* out = std::fopen(kOutputPath, "w");
  if (out == nullptr) stop_on_output_failure("create", errno);
  main_index = write_program(out, function_table, main_name);
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out) != 0)
    stop_on_output_failure("write", errno != 0 ? errno : EIO);
}
