/*
 * Turns client positions into byte offsets and back, and caches what is derived from a document's
 * text. Positions go through a table of line starts, then a walk along one line that counts UTF-16
 * units. Translation, analysis and both line tables are built on first use and share one lifetime:
 * replace() drops them all before the new text goes in. The analysis takes its tree from the
 * translation, so asking for it can run the translator.
 */
#include "lsp/documents.h"

#include <algorithm>

namespace lsp {

namespace {

// UTF-16 code units of the UTF-8 sequence that starts with `lead`.
int utf16_units(unsigned char lead) {
  return lead >= 0xF0 ? 2 : 1;
}

size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the line that starts at `from` ends: its "\r", "\n" or the end.
size_t line_end(std::string_view text, size_t from) {
  const size_t end = text.find_first_of("\r\n", from);
  return end == std::string_view::npos ? text.size() : end;
}

// The line starting at `from` read up to `units` UTF-16 units, never past
// its end.
size_t advance(std::string_view text, size_t from, int64_t units) {
  // A position inside a surrogate pair lands after the character: with units 1 and a four-byte
  // lead, units falls to -1 and the whole sequence is passed. The min stops a cut-off sequence at
  // the line's end.
  const size_t end = line_end(text, from);
  size_t at = from;
  while (at < end && units > 0) {
    const auto lead = static_cast<unsigned char>(text[at]);
    units -= utf16_units(lead);
    at = std::min(end, at + utf8_length(lead));
  }
  return at;
}

int64_t units_between(std::string_view text, size_t from, size_t to) {
  int64_t units = 0;
  // Lead bytes alone are counted: a two-byte character followed by a four-byte one gives 1 + 2 = 3
  // units.
  for (size_t at = from; at < to; ++at)
    if (!is_continuation(text[at])) units += utf16_units(static_cast<unsigned char>(text[at]));
  return units;
}

}  // namespace

std::vector<size_t> protocol_line_starts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string_view::npos;) {
    // At the last byte compare sees just one character, so a final "\r" counts as a lone line end.
    // "a\r\nb\r" gives 0, 3, 5, the last being an empty line.
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    starts.push_back(at);
  }
  return starts;
}

std::optional<size_t> offset_in(std::string_view text, const std::vector<size_t>& starts,
                                const Position& position) {
  if (position.line < 0 || position.character < 0 ||
      static_cast<uint64_t>(position.line) >= starts.size())
    return std::nullopt;
  return advance(text, starts[static_cast<size_t>(position.line)], position.character);
}

bool apply_edit(std::string& text, const Range& range, std::string_view with) {
  // Both ends are resolved against the text before the edit, so the starts are computed afresh for
  // each call.
  const std::vector<size_t> starts = protocol_line_starts(text);
  const std::optional<size_t> from = offset_in(text, starts, range.start);
  const std::optional<size_t> to = offset_in(text, starts, range.end);
  if (!from || !to || *to < *from) return false;
  text.replace(*from, *to - *from, with);
  return true;
}

namespace {

vostrel::Result translated(const std::string& text, const std::string& uri) {
  vostrel::Options options;
  options.all_diagnostics = true;
  options.syntax_tree = true;
  options.recover = true;
  return vostrel::translate(text, options, uri);
}

}  // namespace

// The tree is kept only until the analysis has read it; an analysis
// dropped and asked for again costs the text a second translation, whose
// diagnostics are those already published. (The published ones stay: a
// caller may be reading them.)
const Analysis& Document::analysis() {
  if (analysis_) return *analysis_;
  if (!translation_)
    translation(uri_);
  else if (!tree_)
    tree_ = translated(text, uri_).syntax_tree;
  analysis_ = std::make_unique<Analysis>(analyse(text, tree_.get()));
  tree_.reset();
  return *analysis_;
}

const vostrel::Result& Document::translation(const std::string& uri) {
  // `uri` matters just on the call that translates; later calls get the cached result whatever
  // they pass.
  if (!translation_) {
    translation_ = std::make_unique<vostrel::Result>(translated(text, uri));
    tree_ = std::move(translation_->syntax_tree);
    uri_ = uri;
  }
  return *translation_;
}

void Document::forget() {
  analysis_.reset();
  translation_.reset();
  tree_.reset();
  // An empty table means "not computed", since a computed one holds at least the 0 of the first
  // line.
  line_starts_.clear();
  translator_starts_.clear();
  diagnostics_due = true;
}

void Document::replace(std::string new_text, int64_t new_version) {
  // Must come before the text changes: the analysis holds views into it. References from
  // analysis() and translation() end here too.
  forget();
  text = std::move(new_text);
  version = new_version;
}

const std::vector<size_t>& Document::line_starts() {
  if (line_starts_.empty()) line_starts_ = protocol_line_starts(text);
  return line_starts_;
}

bool Document::holds(const Position& position) {
  return offset_in(text, line_starts(), position).has_value();
}

int64_t Document::offset_of(const Position& position) {
  const std::optional<size_t> at = offset_in(text, line_starts(), position);
  // A line that does not exist, negative ones included, gives the end of the text; holds() tells
  // the cases apart.
  return static_cast<int64_t>(at ? *at : text.size());
}

Position Document::end() {
  const std::vector<size_t>& starts = line_starts();
  return {static_cast<int64_t>(starts.size() - 1), units_between(text, starts.back(), text.size())};
}

Position Document::protocol_position(int32_t line, int32_t column) {
  if (translator_starts_.empty()) {
    translator_starts_.push_back(0);
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;)
      translator_starts_.push_back(++at);
  }
  const auto k = static_cast<size_t>(std::max(line, 1) - 1);
  // A line or column below 1 is read as 1, and a line past the last as the end of the text.
  size_t at = k < translator_starts_.size() ? translator_starts_[k] : text.size();
  at = std::min(text.size(), at + static_cast<size_t>(std::max(column, 1) - 1));
  while (at < text.size() && is_continuation(text[at])) ++at;
  const std::vector<size_t>& starts = line_starts();
  const size_t index =
      static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
  return {static_cast<int64_t>(index), units_between(text, starts[index], at)};
}

}  // namespace lsp
