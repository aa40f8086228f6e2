// The open documents, by URI, with their text kept as the client edits it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lsp/analysis.h"
#include "vostrel/vostrel.h"

namespace lsp {

// A place as the protocol gives it: a line from 0 and a column in UTF-16
// code units.
struct Position {
  int64_t line;
  int64_t character;
};

struct Document {
  std::string text;
  int64_t version = 0;
  bool diagnostics_due = true;

  // The analysis of the text as it is now, made when first asked for.
  const Analysis& analysis();
  // Drops the analysis, which is made again when asked for: it takes some
  // ten times the text, kept only for the documents in use.
  void forget_analysis() { analysis_.reset(); }
  // The translator's own reading of the text as it is now, made when first
  // asked for: its diagnostics are what the server publishes.
  const vostrel::Result& translation(const std::string& uri);
  void replace(std::string new_text, int64_t new_version);
  // Replaces the text between two positions; false when they are not in order.
  bool edit(const Position& start, const Position& end, const std::string& with);

  // The byte offset of a position; past the end of a line means its end.
  int64_t offset_of(const Position& position) const;
  // The position after the last byte.
  Position end() const;

 private:
  std::unique_ptr<Analysis> analysis_;
  std::unique_ptr<vostrel::Result> translation_;
};

using Documents = std::map<std::string, Document>;

}  // namespace lsp
