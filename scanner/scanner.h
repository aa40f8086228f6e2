// The scanner's interface to the parse engine.
#pragma once

#include <cstdio>

#include "scanner/tokens.h"

extern FILE* yyin;           // the source; null means standard input
extern char* yytext;         // the matched text, valid until the next yylex
extern int yyleng;           // its length in bytes
extern SemanticValue yylval; // the value of the last ID or NUM

// Returns the next token code, 0 at end of input.
int yylex();
int yywrap();
