// Placeholder until the scanner lands.
#include "scanner/scanner.h"
FILE* yyin = nullptr;
char* yytext = nullptr;
int yyleng = 0;
SemanticValue yylval{};
int yylex() { return 0; }
int yywrap() { return 1; }
