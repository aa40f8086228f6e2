// How a syntax error is reported: "parse error" as a comment, as always,
// and on the located channel what the parser could have accepted there
// ("expected ';' before 'printf'"), with the caret just after the token
// before when what is missing closes a construct, and a note at a name that
// resembles a keyword that would have fitted where the name stands
// ("did you mean 'while'?"), even when the parse went on past that name.
#pragma once

#include "parser/engine.h"

struct Translation;

void report_syntax_error(Translation& t, const SyntaxError& error);

// A byte that ends the source while bytes follow it (a NUL, or a byte above
// 127): the located warning that says so, at the byte.
void report_end_byte(Translation& t);
