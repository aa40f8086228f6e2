/*
 * Decides whether a rename may go ahead and words the objection when it may not; the text itself
 * is never edited here. One entry point asks whether a token stands for a symbol at all, the other
 * takes a symbol index and tests a new name for it: first its form and length, then what C makes
 * of it, then clashes with names already in the source. Both read a finished Analysis and keep no
 * state, and an empty string means no objection.
 */
#include "lsp/rename.h"

#include <algorithm>

#include "library/source_tokens.h"
#include "scanner/identifier_table.h"
#include "translate/c_names.h"
#include "translate/function_table.h"

namespace lsp {

namespace {

std::string quoted(std::string_view name) {
  return "'" + std::string(name) + "'";
}

std::string at_line(const Analysis& a, size_t token) {
  return " (line " + std::to_string(a.tokens[token].line) + ")";
}

// The longest name the translator's tables hold for this kind of name: a
// function's name is also the main header's.
size_t capacity_of(SymbolKind kind) {
  // A name has to fit both places that hold it, so the smaller size counts, less one byte. With
  // sizes of 32 and 64, for instance, the bound would be 31, unless kMaxIdentifierLength is lower
  // still.
  const int size = kind == SymbolKind::function ? std::min(kFunctionNameSize, kMainNameSize)
                                                : std::min(kNameSize, kIdentifierSlotSize);
  return static_cast<size_t>(std::min(size - 1, kMaxIdentifierLength));
}

std::string not_a_name(std::string_view name, SymbolKind kind) {
  const auto tokens = vostrel::scan_tokens(name);
  // The scan ends with an extra token, so two tokens mean that the name holds just one. Comparing
  // sizes makes that token cover the whole string: "x " fails, since its token has 1 byte and the
  // string 2.
  if (tokens.size() == 2 && tokens[0].text.size() == name.size() &&
      tokens[0].group == TokenGroup::keyword)
    return quoted(name) + " is a keyword of the language";
  if (tokens.size() != 2 || tokens[0].code != ID || tokens[0].text.size() != name.size())
    return quoted(name) + " is not a name: a letter, then letters and digits";
  if (name.size() > capacity_of(kind))
    return quoted(name) + " is " + std::to_string(name.size()) +
           " bytes long: the translator holds " +
           (kind == SymbolKind::function ? "a function's name"
                                         : "a parameter's or variable's name") +
           " of at most " + std::to_string(capacity_of(kind)) + " bytes";
  return {};
}

std::string c_name(std::string_view name) {
  switch (c_name_kind(name)) {
    case CNameKind::none:
      return {};
    case CNameKind::keyword:
      return quoted(name) + " is a C keyword: C would reject the program";
    case CNameKind::wrapper_name:
      return quoted(name) + " is a name the generated main uses: C would reject the program";
    case CNameKind::library_function:
      return quoted(name) + " is a C library function: C would reject the definition or call " +
             "the library's";
    case CNameKind::library_macro:
      return quoted(name) + " is a C macro: C would reject the program";
    case CNameKind::library_name:
      return quoted(name) + " is a name the C library declares: C would reject it as a function";
    case CNameKind::builtin_function:
      // gcc warns about such a definition and builds it, as the translator does.
      return {};
  }
  return {};
}

std::string kind_of(const Analysis& a, int symbol) {
  if (symbol < 0) return "a name";
  switch (a.symbols[symbol].kind) {
    case SymbolKind::function:
      return "a function";
    case SymbolKind::parameter:
      return "a parameter";
    case SymbolKind::variable:
    case SymbolKind::first_use:
      return "a variable";
  }
  return "a name";
}

// A parameter or variable takes no name that its function's text already
// uses: another of its names (the two would be one), or a function it calls
// (C would find the variable there).
std::string local_clash(const Analysis& a, int symbol, std::string_view name) {
  const int owner = a.symbols[symbol].owner;
  const std::string of = quoted(a.symbols[owner].name);
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) {
    if (a.tokens[i].code != ID || a.text_of(i) != name || a.names_function(i)) continue;
    const int d = a.definition_of_token(i);
    // A definition records in fills the symbol of the function it belongs to. Comparing that
    // symbol, not the definition's index, covers each definition of the owner; tokens outside any
    // definition are skipped.
    if (d < 0 || a.definitions[d].fills != owner) continue;
    if (a.is_call(i))
      return quoted(name) + " is a function that " + of + " calls" + at_line(a, i) +
             ": the new name would hide it there";
    return quoted(name) + " is already " + kind_of(a, a.symbol_of[i]) + " of " + of +
           at_line(a, i) + ": the two would be one";
  }
  return {};
}

// A function takes no name that names a function (its definitions would
// merge, or calls would reach it that reach nothing now), nor one that a
// function calling it holds as a parameter or variable (which would hide
// it from the call).
std::string function_clash(const Analysis& a, int function, std::string_view name) {
  // Indexed by symbol: true for each function with a call to this one in its text. It has to be
  // complete before the scan below, since a clashing name may stand ahead of the call.
  std::vector<bool> calls_it(a.symbols.size(), false);
  for (size_t i : a.occurrences(function)) {
    const int d = a.definition_of_token(i);
    if (d >= 0 && a.use_of[i] == Use::call)
      calls_it[static_cast<size_t>(a.definitions[d].fills)] = true;
  }
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) {
    if (a.tokens[i].code != ID || a.text_of(i) != name) continue;
    const int s = a.symbol_of[i];
    if ((s >= 0 && a.symbols[s].kind == SymbolKind::function) || a.names_function(i))
      return quoted(name) + " already names a function" + at_line(a, i) + ": the two would be one";
    if (a.is_call(i))
      return quoted(name) + " is called" + at_line(a, i) +
             " where no function has that name: the call would reach this one";
    const int d = a.definition_of_token(i);
    // If f calls g and has a variable n, renaming g to n ends here: calls_it is true for f, and
    // the token n lies in a definition that fills f. A function that calls itself is marked too,
    // so its own parameters count.
    if (d >= 0 && calls_it[static_cast<size_t>(a.definitions[d].fills)])
      return quoted(name) + " is " + kind_of(a, s) + " of " +
             quoted(a.symbols[a.definitions[d].fills].name) + at_line(a, i) + ", which calls " +
             quoted(a.symbols[function].name) + ": the name would hide the function there";
  }
  return {};
}

}  // namespace

std::string rename_refused_at(const Analysis& a, size_t token) {
  if (a.symbol_of[token] >= 0) return {};
  const char* why = a.is_call(token)          ? " is no function defined before this call"
                    : a.names_function(token) ? " is no function the source defines"
                                              : " stands for no parameter or variable here";
  return quoted(a.text_of(token)) + why + ": there is nothing to rename";
}

std::string rename_refused(const Analysis& a, int symbol, std::string_view new_name) {
  const Symbol& s = a.symbols[symbol];
  // Keeping the name has to be accepted before the other tests, because the clash scans would meet
  // the symbol's own tokens and report it as clashing with itself.
  if (new_name == s.name) return {};
  // The first objection wins. The form is tested first, so the later tests see only a single
  // well-formed identifier.
  std::string why = not_a_name(new_name, s.kind);
  if (why.empty()) why = c_name(new_name);
  if (why.empty())
    why = s.kind == SymbolKind::function ? function_clash(a, symbol, new_name)
                                         : local_clash(a, symbol, new_name);
  return why.empty() ? why : "cannot rename " + quoted(s.name) + ": " + why;
}

}  // namespace lsp
