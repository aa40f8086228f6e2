// The table-driven LALR(1) parse engine and the system's diagnostic channel.
#pragma once

// Parses the whole source from yylex, running each rule's action as it
// reduces. Returns 0 when accepted, 1 after a syntax error, 2 after a stack
// overflow.
int yyparse();

// Writes the message to standard output as the C comment "/*%s\n\t\t*/",
// with nothing after it.
void yyerror(const char* message);
