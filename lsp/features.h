// The answers to the requests about a document's contents, each a function
// of the document and the request's parameters, in the protocol's JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/documents.h"

namespace lsp::features {

using nlohmann::json;

// The token types and modifiers that semantic_tokens numbers.
json semantic_tokens_legend();

json diagnostics(Document& document, const std::string& uri);
json definition(Document& document, const std::string& uri, const Position& at);
json references(Document& document, const std::string& uri, const Position& at, bool declaration);
json highlight(Document& document, const Position& at);
// Null when no name stands there; `error` is set, and the result null, for a
// name that cannot be renamed, or (rename) a new name that would change or
// break the program.
json prepare_rename(Document& document, const Position& at, std::string& error);
json rename(Document& document, const std::string& uri, const Position& at,
            const std::string& new_name, std::string& error);
// The largest answers come as their JSON text, written at once.
std::string document_symbols(Document& document);
json hover(Document& document, const Position& at);
// A hover with the explanation of each diagnostic whose mark holds `at`
// (once a kind, as `vostrel --explain` gives it) after what `found` says of
// the name there; `found` alone when no mark holds it.
json with_explanations(json found, Document& document, const std::string& uri, const Position& at);
json signature_help(Document& document, const Position& at);
json completion(Document& document, const Position& at);
std::string semantic_tokens(Document& document);
// `error` is set when the source cannot be formatted.
json formatting(Document& document, std::string& error);
json code_actions(Document& document, const std::string& uri, const json& range);

}  // namespace lsp::features
