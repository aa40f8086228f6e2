/*
 * Adds repair notes to diagnostics from two stores that grow as functions and calls are met:
 * definition places by record index, and calls whose name matched no record. For a misspelt name,
 * the candidates come from the function table and suggestions::closest picks one, which goes into
 * both the note and its fix-it. A kept call stays until take_calls_of is given its name.
 */
#include "translate/hints.h"

#include "translate/suggestions.h"

namespace {

using vostrel::quoted;

std::string did_you_mean(const std::string& name) {
  return "did you mean " + quoted(name) + "?";
}

std::string parameters(int count) {
  return std::to_string(count) + (count == 1 ? " parameter" : " parameters");
}

// The note, with the name meant as the fix-it at the same place.
void add_did_you_mean(vostrel::Diagnostic& d, const SourceSpan& where, const std::string& meant) {
  d.notes.push_back({did_you_mean(meant), where});
  d.fixes.push_back({where, meant});
}

}  // namespace

std::string line_and_column(const SourceSpan& where) {
  return std::to_string(where.line) + ":" + std::to_string(where.column);
}

void Hints::defined(int index, const SourceSpan& where) {
  // Indexes may arrive with gaps: with two places held, index 3 grows the list to four and slot 2
  // holds kStartOfSource until it is defined.
  if (index >= static_cast<int>(places_.size()))
    places_.resize(static_cast<size_t>(index) + 1, kStartOfSource);
  places_[static_cast<size_t>(index)] = where;
}

std::string Hints::place_of(int index) const {
  if (index < 0 || index >= static_cast<int>(places_.size())) return "?";
  return line_and_column(places_[static_cast<size_t>(index)]);
}

void Hints::similar_name(const FunctionTable& table, int function, const char* name,
                         const SourceSpan& where, vostrel::Diagnostic& d) const {
  const FunctionRecord& record = table.records[function];
  std::vector<std::string> in_scope;
  // Walking backwards restores source order, parameters before variables, so closest settles a tie
  // for the earlier name.
  for (int k = record.param_count - 1; k >= 0; --k) in_scope.emplace_back(record.params[k]);
  for (int k = record.var_count - 1; k >= 0; --k) in_scope.emplace_back(record.vars[k]);
  const std::string meant = suggestions::closest(name, in_scope);
  if (!meant.empty()) add_did_you_mean(d, where, meant);
}

void Hints::unmatched_call(const FunctionTable& table, const char* name, int arguments,
                           const SourceSpan& where, const std::string* line,
                           vostrel::Diagnostic& d) {
  std::vector<std::string> same_count;
  for (int k = 0; k < table.function_count; ++k) {
    const FunctionRecord& record = table.records[k];
    // A record with this name ends the search, so the call is not kept as an early one.
    if (std::string_view(record.name) == name) {
      d.notes.push_back({quoted(name) + " takes " + parameters(record.param_count) +
                             " (defined at " + place_of(k) + "); this call passes " +
                             std::to_string(arguments),
                         where});
      return;
    }
    if (record.param_count == arguments) same_count.emplace_back(record.name);
  }
  const std::string meant = suggestions::closest(name, same_count);
  if (!meant.empty()) add_did_you_mean(d, where, meant);
  // The flag tells an empty line from one that was not available.
  early_calls_.push_back({name, where, line != nullptr ? *line : std::string(), line != nullptr});
}

std::vector<Hints::EarlyCall> Hints::take_calls_of(const char* name) {
  std::vector<EarlyCall> calls;
  // The predicate copies a call before marking it for removal, so one pass both collects and
  // forgets.
  std::erase_if(early_calls_, [&](const EarlyCall& call) {
    if (call.name != name) return false;
    calls.push_back(call);
    return true;
  });
  return calls;
}

std::string Hints::defined_after(std::string_view name, const SourceSpan& where) {
  return quoted(name) + " is defined at " + line_and_column(where) +
         ", after this call; a function can call only functions defined before it (and itself)";
}
