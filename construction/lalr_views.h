// The LALR(1) automaton shown to people: a plain text report and a
// Graphviz digraph, written at build time from the construction's own
// tables, the ones compiled into the translator, so what they show is what
// it runs. States and rules carry the construction's numbers, rules counted
// from 1 as the grammar's rows.
#pragma once

#include <string>

#include "construction/lalr.h"

// The rules, then each state: its kernel items with their lookaheads, an
// action line per lookahead, the default reduction, the gotos and the
// conflicts with how each was settled.
std::string lalr_report(const LalrTables& tables);

// One node per state, "s" and its number, labelled "state N" and its kernel
// items; shifts as edges labelled with the terminal, gotos as dashed edges
// labelled with the nonterminal.
std::string lalr_graph(const LalrTables& tables);
