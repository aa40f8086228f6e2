// Where the parts of the C program stand in the source. The C text in the
// function table carries no places, so while the parse runs a recorder
// watches every reduction and keeps, beside each text, the source places of
// the tokens in it that can go wrong at run time (a name read, a name
// assigned, an operator, a call), in the order they stand in the text. A
// statement's list is then consumed token by token as its text is compiled.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics/position.h"
#include "parser/engine.h"

struct TextRecord;
struct Translation;

namespace vostrel_run {

enum class AnchorKind : uint8_t { read, write, op, call };

// One token of a C text that the run may point at.
struct Anchor {
  AnchorKind kind;
  SourceSpan where;
};
using Anchors = std::vector<Anchor>;

// What the recorder found; everything is indexed by function record.
struct SourcePositions {
  std::string file_name = "<stdin>";
  // Per record: each statement's anchors, by statement index as the record
  // stores them, and the statement's span.
  std::vector<std::vector<Anchors>> statements;
  std::vector<std::vector<SourceSpan>> statement_spans;
  std::vector<SourceSpan> functions;  // the name in the function's head
  std::vector<SourceSpan> outputs;    // the name in the output clause
  // Every declaration and first use of a name in a function, by name.
  std::vector<std::map<std::string, std::vector<SourceSpan>>> names;
  SourceSpan header = kStartOfSource;  // the main function's name in the header
  SourceSpan last_token = kStartOfSource;
  int parse_result = -1;                 // a kParse code once the parse has ended
  std::map<int32_t, std::string> lines;  // the source lines that hold tokens

  // The line a span starts on, when it was kept.
  const std::string* line_of(const SourceSpan& where) const;
};

class PositionRecorder final : public ParseObserver {
 public:
  // Watches the parse of `t`: its function table as the actions fill it,
  // and its source lines while the scanner still has them (quoting one may
  // read ahead through the scanner).
  explicit PositionRecorder(Translation& t);

  void token(int code, int terminal, const SourceSpan& where) override;
  void shift(int) override {}
  void reduce(int rule) override;
  void reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
               const SemanticValue& result) override;
  void grow(int) override {}
  void end(int result) override { positions_.parse_result = result; }

  SourcePositions& positions() { return positions_; }

 private:
  Anchors& anchors_of(const TextRecord* text) { return texts_[text]; }
  void grow_to(int function);
  void name_seen(const char* name, const SourceSpan& where);

  Translation& t_;
  SourcePositions positions_;
  std::unordered_map<const TextRecord*, Anchors> texts_;
  int32_t statements_before_ = 0;  // of the current record, before an action
  int32_t functions_before_ = 0;
};

}  // namespace vostrel_run
