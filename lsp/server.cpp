#include "lsp/server.h"

#include <vector>

#include "lsp/features.h"

namespace lsp {

namespace {

// Parameters are read without exceptions: a field of the wrong type reads
// as absent, and the request is answered with InvalidParams.
const json* field(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

bool read_position(const json& value, Position& position) {
  const json* line = field(value, "line");
  const json* character = field(value, "character");
  if (line == nullptr || character == nullptr || !line->is_number_integer() ||
      !character->is_number_integer())
    return false;
  position = {line->get<int64_t>(), character->get<int64_t>()};
  return position.line >= 0 && position.character >= 0;
}

std::string uri_of(const json& params) {
  const json* text_document = field(params, "textDocument");
  const json* uri = text_document ? field(*text_document, "uri") : nullptr;
  return uri != nullptr && uri->is_string() ? uri->get<std::string>() : std::string();
}

}  // namespace

int Server::run() {
  std::vector<json> batch;
  while (!exited_) {
    // Everything already sent is read before anything is answered, so a
    // cancellation can reach a request still waiting.
    batch.clear();
    do {
      std::string body;
      const Transport::Read read = transport_.read(body);
      if (read == Transport::Read::end) return shut_down_ ? 0 : 1;
      batch.push_back(read == Transport::Read::bad_header ? json(kParseError) : parse(body));
    } while (transport_.ready());
    for (const json& message : batch) {
      if (exited_) break;
      if (message.is_number()) {
        fail(nullptr, kParseError, "a message that is not JSON, or has no Content-Length");
        continue;
      }
      handle(message);
    }
    // Diagnostics are published once the messages waiting are handled: the
    // newest text wins.
    publish_due();
  }
  return shut_down_ ? 0 : 1;
}

json Server::parse(const std::string& body) {
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded() || message.is_number()) return json(kParseError);
  const json* method = field(message, "method");
  const json* params = field(message, "params");
  const json* id = params ? field(*params, "id") : nullptr;
  if (method != nullptr && *method == "$/cancelRequest" && id != nullptr)
    cancelled_.insert(id->dump());
  return message;
}

void Server::receive(const std::string& body) {
  const json message = parse(body);
  if (message.is_number()) return fail(nullptr, kParseError, "the message is not JSON");
  handle(message);
}

void Server::handle(const json& message) {
  const json* method = field(message, "method");
  const json* id = field(message, "id");
  const bool id_valid = id != nullptr && (id->is_number_integer() || id->is_string());
  if (method == nullptr || !method->is_string()) {
    // A response to a request of ours needs nothing; anything else is wrong.
    if (id_valid && (field(message, "result") || field(message, "error"))) return;
    return fail(id_valid ? *id : json(nullptr), kInvalidRequest, "a message without a method");
  }
  const json* params = field(message, "params");
  const json no_params = json::object();
  if (id == nullptr) return notification(*method, params ? *params : no_params);
  if (!id_valid) return fail(nullptr, kInvalidRequest, "an id must be a number or a string");
  request(*id, *method, params ? *params : no_params);
}

void Server::request(const json& id, const std::string& method, const json& params) {
  if (cancelled_.erase(id.dump()) > 0) return fail(id, kRequestCancelled, "cancelled");
  if (method == "initialize") {
    initialized_ = true;
    return respond(id, {{"capabilities", features::capabilities()},
                        {"serverInfo", {{"name", "vostrel-lsp"}, {"version", VOSTREL_VERSION}}}});
  }
  if (!initialized_) return fail(id, kServerNotInitialized, "initialize first");
  if (shut_down_) return fail(id, kInvalidRequest, "the server is shut down");
  if (method == "shutdown") {
    shut_down_ = true;
    return respond(id, nullptr);
  }
  bool found = true;
  json result;
  try {
    result = answer(method, params, found);
  } catch (const json::exception& e) {
    return fail(id, kInvalidParams, e.what());
  }
  if (!found) return fail(id, kMethodNotFound, "no method " + method);
  if (result.is_object() && result.contains("$error")) {
    const json& error = result["$error"];
    return fail(id, error[0].get<int>(), error[1].get<std::string>());
  }
  respond(id, std::move(result));
}

json Server::answer(const std::string& method, const json& params, bool& found) {
  const auto error = [](int code, const std::string& text) {
    return json{{"$error", {code, text}}};
  };
  const std::string uri = uri_of(params);
  Document* doc = document(params);
  if (doc == nullptr) {
    found = method.starts_with("textDocument/");
    return error(kInvalidParams, "no open document " + uri);
  }
  analysed(uri);
  Position at{0, 0};
  const json* position = field(params, "position");
  const bool has_position = position != nullptr && read_position(*position, at);
  const bool needs_position =
      method != "textDocument/documentSymbol" && method != "textDocument/semanticTokens/full" &&
      method != "textDocument/formatting" && method != "textDocument/codeAction";
  if (needs_position && !has_position) {
    found = method.starts_with("textDocument/");
    return error(kInvalidParams, "no valid position");
  }
  if (method == "textDocument/definition") return features::definition(*doc, uri, at);
  if (method == "textDocument/references") {
    const json* context = field(params, "context");
    const json* declaration = context ? field(*context, "includeDeclaration") : nullptr;
    return features::references(*doc, uri, at,
                                declaration && declaration->is_boolean() && *declaration);
  }
  if (method == "textDocument/documentHighlight") return features::highlight(*doc, at);
  if (method == "textDocument/prepareRename") {
    std::string problem;
    json range = features::prepare_rename(*doc, at, problem);
    return problem.empty() ? range : error(kRequestFailed, problem);
  }
  if (method == "textDocument/rename") {
    const json* name = field(params, "newName");
    if (name == nullptr || !name->is_string()) return error(kInvalidParams, "no newName");
    std::string problem;
    json edit = features::rename(*doc, uri, at, name->get<std::string>(), problem);
    return problem.empty() ? edit : error(kRequestFailed, problem);
  }
  if (method == "textDocument/documentSymbol") return features::document_symbols(*doc);
  if (method == "textDocument/hover") return features::hover(*doc, at);
  if (method == "textDocument/signatureHelp") return features::signature_help(*doc, at);
  if (method == "textDocument/completion") return features::completion(*doc, at);
  if (method == "textDocument/semanticTokens/full") return features::semantic_tokens(*doc);
  if (method == "textDocument/formatting") {
    std::string problem;
    json edits = features::formatting(*doc, problem);
    return problem.empty() ? edits : error(kRequestFailed, problem);
  }
  if (method == "textDocument/codeAction") {
    const json* range = field(params, "range");
    if (range == nullptr) return error(kInvalidParams, "no range");
    return features::code_actions(*doc, uri, *range);
  }
  found = false;
  return nullptr;
}

void Server::notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (method == "$/cancelRequest") return;  // noted as it was read
  if (!initialized_ || shut_down_) return;
  if (method == "textDocument/didOpen") return open(params);
  if (method == "textDocument/didChange") return change(params);
  if (method == "textDocument/didClose") {
    const std::string uri = uri_of(params);
    if (documents_.erase(uri) > 0)
      notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  }
  // Others ("initialized", "$/setTrace", saves) need nothing.
}

Document* Server::document(const json& params) {
  const auto found = documents_.find(uri_of(params));
  return found == documents_.end() ? nullptr : &found->second;
}

void Server::analysed(const std::string& uri) {
  constexpr size_t kKept = 4;
  std::erase(analysed_, uri);
  analysed_.push_front(uri);
  if (analysed_.size() <= kKept) return;
  const auto found = documents_.find(analysed_.back());
  if (found != documents_.end()) found->second.forget_analysis();
  analysed_.pop_back();
}

void Server::open(const json& params) {
  const json* item = field(params, "textDocument");
  const json* text = item ? field(*item, "text") : nullptr;
  const json* version = item ? field(*item, "version") : nullptr;
  const std::string uri = uri_of(params);
  if (uri.empty() || text == nullptr || !text->is_string()) return;
  documents_[uri].replace(text->get<std::string>(),
                          version && version->is_number_integer() ? version->get<int64_t>() : 0);
}

void Server::change(const json& params) {
  Document* doc = document(params);
  const json* changes = field(params, "contentChanges");
  if (doc == nullptr || changes == nullptr || !changes->is_array()) return;
  const json* item = field(params, "textDocument");
  const json* version = item ? field(*item, "version") : nullptr;
  for (const json& change : *changes) {
    const json* text = field(change, "text");
    if (text == nullptr || !text->is_string()) continue;
    const json* range = field(change, "range");
    Position start{0, 0}, end{0, 0};
    if (range == nullptr) {
      doc->replace(text->get<std::string>(), doc->version);
    } else if (read_position(range->value("start", json()), start) &&
               read_position(range->value("end", json()), end)) {
      doc->edit(start, end, text->get<std::string>());
    }
  }
  if (version && version->is_number_integer()) doc->version = version->get<int64_t>();
}

void Server::publish_due() {
  for (auto& [uri, doc] : documents_) {
    if (!doc.diagnostics_due) continue;
    doc.diagnostics_due = false;
    notify(
        "textDocument/publishDiagnostics",
        {{"uri", uri}, {"version", doc.version}, {"diagnostics", features::diagnostics(doc, uri)}});
  }
}

void Server::respond(const json& id, json result) {
  transport_.write(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

void Server::fail(const json& id, int code, const std::string& message) {
  transport_.write(
      json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump(
          -1, ' ', false, json::error_handler_t::replace));
}

void Server::notify(const std::string& method, json params) {
  transport_.write(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

}  // namespace lsp
