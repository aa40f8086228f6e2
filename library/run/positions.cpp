// The recorder reads each reduction after its action: the result's text is
// then final, and its anchors are those of the texts it was joined from, in
// the order the grammar row joins them, plus those of its own tokens. The
// rows are told apart by their shape, not by their numbers.
#include "library/run/positions.h"

#include <cstring>

#include "parser/grammar.h"
#include "translate/function_table.h"
#include "translate/text_pool.h"
#include "translate/translation.h"

namespace vostrel_run {

namespace {

bool carries_text(grammar::Symbol symbol) {
  using namespace grammar;
  switch (symbol) {
    case expr:
    case call:
    case arg_part:
    case arg_list:
    case simple_stmt:
    case while_stmt:
    case stmt:
    case relop:
    case loop_body:
      return true;
    default:
      return false;
  }
}

}  // namespace

const std::string* SourcePositions::line_of(const SourceSpan& where) const {
  auto found = lines.find(where.line);
  return found == lines.end() ? nullptr : &found->second;
}

PositionRecorder::PositionRecorder(Translation& t) : t_(t) {
  positions_.file_name = t.reporter.style.file_name;
}

void PositionRecorder::token(int, int, const SourceSpan& where) {
  positions_.last_token = where;
  if (positions_.lines.count(where.line) != 0) return;
  std::string line;
  if (t_.scanner.quote_line(where, line)) positions_.lines.emplace(where.line, std::move(line));
}

void PositionRecorder::grow_to(int function) {
  const auto size = static_cast<size_t>(function) + 1;
  if (positions_.statements.size() >= size) return;
  positions_.statements.resize(size);
  positions_.statement_spans.resize(size);
  positions_.functions.resize(size, kStartOfSource);
  positions_.outputs.resize(size, kStartOfSource);
  positions_.names.resize(size);
}

void PositionRecorder::name_seen(const char* name, const SourceSpan& where) {
  grow_to(t_.functions.current_function);
  positions_.names[t_.functions.current_function][name].push_back(where);
}

// Before the action: how many statements the current record holds, and how
// many records there are, so that the action's effect can be seen after it.
void PositionRecorder::reduce(int) {
  statements_before_ = t_.functions.records[t_.functions.current_function].stmt_count;
  functions_before_ = t_.functions.function_count;
}

void PositionRecorder::reduced(int rule, const SemanticValue* top, const SourceSpan* spans,
                               const SemanticValue& result) {
  using namespace grammar;
  const RuleRow& row = kRules[rule - 1];
  const int n = rhs_length(row);
  auto value = [&](int k) -> const SemanticValue& { return top[k + 1 - n]; };
  auto span = [&](int k) -> const SourceSpan& { return spans[k + 1 - n]; };
  const int function = t_.functions.current_function;
  grow_to(function);
  switch (row.lhs) {
    case set_main:
      positions_.header = spans[-1];
      return;
    case begin_function:
      if (t_.functions.function_count > functions_before_) {
        positions_.functions[function] = spans[0];
        name_seen(top[0].id, spans[0]);
      }
      return;
    case set_output:
      positions_.outputs[function] = spans[-1];
      return;
    case param_list:
    case var_list:
      name_seen(value(0).id, span(0));
      return;
    case stmt_list: {
      const int32_t count = t_.functions.records[function].stmt_count;
      if (count <= statements_before_) return;
      auto& statements = positions_.statements[function];
      statements.resize(static_cast<size_t>(count));
      positions_.statement_spans[function].resize(static_cast<size_t>(count), kStartOfSource);
      statements[count - 1] = anchors_of(value(0).text);
      positions_.statement_spans[function][count - 1] = span(0);
      return;
    }
    default:
      break;
  }
  if (!carries_text(row.lhs)) return;
  Anchors& anchors = anchors_of(result.text);
  anchors.clear();
  // An isolated expression is a comment in C: nothing of it runs.
  if (row.lhs == simple_stmt && n == 1) return;
  if (row.lhs == call) {
    // A call to no function became 0, and its arguments went with it.
    const char* name = value(0).id;
    const size_t length = std::strlen(name);
    if (std::strncmp(result.text->text, name, length) != 0 || result.text->text[length] != '(')
      return;
    anchors.push_back({AnchorKind::call, join(span(0), span(n - 1))});
    name_seen(name, span(0));
    const Anchors& arguments = anchors_of(value(2).text);
    anchors.insert(anchors.end(), arguments.begin(), arguments.end());
    return;
  }
  for (int k = 0; k < n; ++k) {
    const Symbol symbol = row.rhs[k];
    if (symbol == id) {
      anchors.push_back({row.lhs == simple_stmt ? AnchorKind::write : AnchorKind::read, span(k)});
      name_seen(value(k).id, span(k));
    } else if (is_operator(symbol)) {
      anchors.push_back({AnchorKind::op, span(k)});
    } else if (carries_text(symbol)) {
      const Anchors& part = anchors_of(value(k).text);
      anchors.insert(anchors.end(), part.begin(), part.end());
    }
  }
}

}  // namespace vostrel_run
