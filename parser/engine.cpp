// Placeholder until the engine lands.
#include "parser/engine.h"
#include <cstdio>
#include "scanner/scanner.h"
int yyparse() { while (yylex() > 0) {} return 0; }
void yyerror(const char* message) { std::printf("/*%s\n\t\t*/", message); }
