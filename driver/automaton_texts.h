// The texts about vostrel's own automata, written when vostrel was built by
// the construction that made its tables (construction/gen_views.cpp): the
// report of --report and the graphs of --graph=scanner and --graph=parser.
#pragma once

#include "driver/options.h"

// Prints the text the request asks for on standard output; the other
// requests print nothing here.
void print_automaton_text(Request request);
