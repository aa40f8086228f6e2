// The open documents, by URI, with their text kept as the client edits it.
//
// Two countings of lines meet here. The client's, which every position in a
// message uses, ends a line at "\r\n", "\n" or a lone "\r" and counts columns
// in UTF-16 code units. The translator's, which its reports use, ends a line
// at "\n" only (a "\r" before it is part of that end) and counts columns in
// bytes. A document converts the second into the first, and the client's
// positions into byte offsets.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/analysis.h"
#include "vostrel/vostrel.h"

namespace lsp {

// A place as the protocol gives it: a line from 0 and a column in UTF-16
// code units.
struct Position {
  int64_t line;
  int64_t character;
};

struct Range {
  Position start;
  Position end;
};

// Where each of the client's lines starts in `text`: index k holds the byte
// offset of line k; the first is 0.
std::vector<size_t> protocol_line_starts(std::string_view text);

// The byte offset of `position` in `text`, whose lines start at `starts`;
// a column past the end of its line means that end, as the protocol has it.
// None when the line is past the last.
std::optional<size_t> offset_in(std::string_view text, const std::vector<size_t>& starts,
                                const Position& position);

// Replaces `range` of `text` with `with`; false, leaving `text` as it was,
// when the range is out of order or past the last line.
bool apply_edit(std::string& text, const Range& range, std::string_view with);

struct Document {
  std::string text;
  int64_t version = 0;
  bool diagnostics_due = true;

  // The analysis of the text as it is now, made when first asked for from
  // the translation's syntax tree.
  const Analysis& analysis();
  // Drops the analysis, which is made again when asked for: it takes some
  // ten times the text, kept only for the documents in use.
  void forget_analysis() { analysis_.reset(); }
  // The translator's own reading of the text as it is now, made when first
  // asked for: its diagnostics are what the server publishes, its syntax
  // tree what the analysis reads. `uri` names the source in its reports.
  const vostrel::Result& translation(const std::string& uri);
  void replace(std::string new_text, int64_t new_version);

  // Whether `position` is on one of the document's lines.
  bool holds(const Position& position);
  // The byte offset of a position; past the end of a line means its end,
  // past the last line the end of the text.
  int64_t offset_of(const Position& position);
  // The position after the last byte.
  Position end();
  // The client's position of the translator's place (a line from 1 ended
  // by "\n", a byte column from 1). A place inside a character's bytes is
  // taken to the character's end, so a mark never ends inside it.
  Position protocol_position(int32_t line, int32_t column);

 private:
  void forget();
  const std::vector<size_t>& line_starts();

  std::unique_ptr<Analysis> analysis_;
  std::unique_ptr<vostrel::Result> translation_;
  // The translation's syntax tree, until the analysis has read it.
  std::shared_ptr<const syntax::SyntaxTree> tree_;
  std::string uri_;                        // what the translation was asked with
  std::vector<size_t> line_starts_;        // the client's lines, when computed
  std::vector<size_t> translator_starts_;  // the translator's, when computed
};

using Documents = std::map<std::string, Document>;

}  // namespace lsp
