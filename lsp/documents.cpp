#include "lsp/documents.h"

namespace lsp {

namespace {

// UTF-16 code units of the UTF-8 sequence that starts with `lead`.
int utf16_units(unsigned char lead) {
  return lead >= 0xF0 ? 2 : 1;
}

int utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

const Analysis& Document::analysis() {
  if (!analysis_) analysis_ = std::make_unique<Analysis>(analyse(text));
  return *analysis_;
}

const vostrel::Result& Document::translation(const std::string& uri) {
  if (!translation_) {
    vostrel::Options options;
    options.all_diagnostics = true;
    translation_ = std::make_unique<vostrel::Result>(vostrel::translate(text, options, uri));
  }
  return *translation_;
}

void Document::replace(std::string new_text, int64_t new_version) {
  analysis_.reset();
  translation_.reset();
  text = std::move(new_text);
  version = new_version;
  diagnostics_due = true;
}

bool Document::edit(const Position& start, const Position& end, const std::string& with) {
  const int64_t from = offset_of(start);
  const int64_t to = offset_of(end);
  if (to < from) return false;
  analysis_.reset();
  translation_.reset();
  text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), with);
  diagnostics_due = true;
  return true;
}

int64_t Document::offset_of(const Position& position) const {
  size_t at = 0;
  for (int64_t line = 0; line < position.line; ++line) {
    const size_t newline = text.find('\n', at);
    if (newline == std::string::npos) return static_cast<int64_t>(text.size());
    at = newline + 1;
  }
  int64_t units = 0;
  while (at < text.size() && text[at] != '\n' && units < position.character) {
    const auto lead = static_cast<unsigned char>(text[at]);
    units += utf16_units(lead);
    at = std::min(text.size(), at + static_cast<size_t>(utf8_length(lead)));
  }
  return static_cast<int64_t>(at);
}

Position Document::end() const {
  Position position{0, 0};
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead == '\n') {
      ++position.line;
      position.character = 0;
      ++at;
      continue;
    }
    position.character += utf16_units(lead);
    at += static_cast<size_t>(utf8_length(lead));
  }
  return position;
}

}  // namespace lsp
