// The bridge from the grammar's rows to the table construction's input; used
// where the tables are built and by the tests, never by the translator itself.
#pragma once

#include "construction/lalr.h"

// The source language's grammar rows in the form the construction takes.
LalrGrammar source_grammar();
