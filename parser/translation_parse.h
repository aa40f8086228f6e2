// The parse of one translation: the engine run over the translation's
// scanner, with the rule actions at each reduction and the located report
// of a syntax error.
#pragma once

#include "parser/engine.h"

struct Translation;

// Parses the translation's whole source from its scanner, running each
// rule's action as it reduces and telling `observer` (null for none) each
// step. Returns one of the kParse codes. With `recover`, the parse goes on
// after each syntax error (ParseHooks::recover): a reading of the whole
// source, whose program is no translation.
int parse(Translation& t, ParseObserver* observer, bool recover = false);
