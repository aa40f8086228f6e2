// The token automaton shown to people: a plain text report and a Graphviz
// digraph, written at build time from the automaton the scanner runs on.
// Byte classes, states and token rules carry the scanner's own numbers.
#pragma once

#include <span>
#include <string>

#include "scanner/automaton.h"
#include "scanner/token_rules.h"

// The token rules, the byte classes and their members, and each state after
// minimisation with what it accepts and where each class leads.
std::string scanner_report(const Automaton& automaton, std::span<const TokenRule> rules);

// One node per live state, labelled with its number and the rule it
// accepts; each edge labelled with the bytes that lead along it.
std::string scanner_graph(const Automaton& automaton, std::span<const TokenRule> rules);
