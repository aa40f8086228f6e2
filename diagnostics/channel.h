// The diagnostic channel: every problem the parse finds in the source, a
// syntax error or a repaired name, is reported here and nowhere else. Each
// report is one C comment on standard output, in the order they arise, so
// the comments can be pasted into a C file as they stand.
#pragma once

// Writes the message to standard output as the C comment "/*%s\n\t\t*/",
// with nothing after it: consecutive diagnostics share a line.
void yyerror(const char* message);

// Told each message right after yyerror has written it, so that a trace of
// the parse can show the diagnostic among the steps that led to it. Null, as
// at program start, for none; set for the whole run.
extern void (*diagnostic_listener)(const char* message);

// With false (-q), yyerror writes nothing; the listener and the count still
// see every message. True at program start.
void show_comments(bool shown);

// How many diagnostics yyerror has written in this run.
int diagnostics_reported();
