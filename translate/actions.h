// The actions of the grammar rules: they check names, fill the function
// table and build the C text of expressions and statements.
#pragma once

#include "diagnostics/position.h"
#include "scanner/tokens.h"

struct Translation;

// Runs the action of `rule`, numbered from 1 as the grammar's rows are.
// `top` is the top entry of the value stack: for a rule of n symbols, symbol
// k is at top[k - n]; for an action point, the symbol directly before the
// point is top[0] and the one before that top[-1]. `spans` holds the
// symbols' places in the source, alike. `result` holds the preset value and
// receives the action's.
void run_action(Translation& t, int rule, const SemanticValue* top, const SourceSpan* spans,
                SemanticValue* result);

// After a parse that reached the end of the source: the warnings that need
// the whole program (a main function that is never defined).
void check_program(Translation& t);
