// The actions of the grammar rules: they check names, fill the function
// table and build the C text of expressions and statements.
#pragma once

#include "scanner/tokens.h"

// Runs the action of `rule`, numbered from 1 as the grammar's rows are.
// `top` is the top entry of the value stack: for a rule of n symbols, symbol
// k is at top[k - n]; for an action point, the symbol directly before the
// point is top[0] and the one before that top[-1]. `result` holds the preset
// value and receives the action's.
void run_action(int rule, const SemanticValue* top, SemanticValue* result);
