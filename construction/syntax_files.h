// The files that gen_tokens writes from the language's words: the ES module
// the playground and the editors' test read, the TextMate grammar and the
// language configuration of the VS Code extension, and the Vim syntax file.
// Each is returned whole, as text.
#pragma once

#include <string>

#include "construction/language_words.h"

namespace words {

std::string es_module(const LanguageWords& words);
std::string textmate_grammar(const LanguageWords& words);
std::string language_configuration(const LanguageWords& words);
std::string vim_syntax(const LanguageWords& words);

}  // namespace words
