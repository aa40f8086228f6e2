#include "lsp/server.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <optional>
#include <string_view>
#include <unordered_map>

#include "lsp/features.h"

namespace lsp {

namespace {

// A handler's answer: the result of a request, or an error, which a
// notification's handler gives when it ignores the notification.
struct Reply {
  Reply(json answer = nullptr) : result(std::move(answer)) {}  // NOLINT: a result is a reply
  // A large result, written as its JSON text by the handler.
  static Reply written(std::string text) {
    Reply reply;
    reply.text = std::move(text);
    return reply;
  }

  json result;
  std::string text;  // the result as JSON text, when it came so
  int code = 0;      // an error's code; 0 when none
  std::string message;
};

Reply refuse(int code, std::string message) {
  Reply reply;
  reply.code = code;
  reply.message = std::move(message);
  return reply;
}

// Parameters are read without exceptions: a field of the wrong type reads
// as absent.
const json* field(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

const json* integer_field(const json& object, const char* name) {
  const json* found = field(object, name);
  return found != nullptr && found->is_number_integer() ? found : nullptr;
}

std::optional<Position> read_position(const json* value) {
  const json* line = value ? integer_field(*value, "line") : nullptr;
  const json* character = value ? integer_field(*value, "character") : nullptr;
  if (line == nullptr || character == nullptr) return std::nullopt;
  // The protocol's numbers are unsigned: one past what int64_t holds is out
  // of range as a negative one is.
  const Position position{line->get<int64_t>(), character->get<int64_t>()};
  if (position.line < 0 || position.character < 0) return std::nullopt;
  return position;
}

std::optional<Range> read_range(const json* value) {
  const std::optional<Position> start =
      value ? read_position(field(*value, "start")) : std::nullopt;
  const std::optional<Position> end = value ? read_position(field(*value, "end")) : std::nullopt;
  if (!start || !end) return std::nullopt;
  return Range{*start, *end};
}

bool in_order(const Range& range) {
  return range.start.line < range.end.line ||
         (range.start.line == range.end.line && range.start.character <= range.end.character);
}

// A request's id as a key: its JSON text when it is a number or a string,
// the only ids there are; empty otherwise.
std::string id_key(const json* id) {
  return id != nullptr && (id->is_number_integer() || id->is_string()) ? id->dump() : std::string();
}

std::string uri_of(const json& params) {
  const json* text_document = field(params, "textDocument");
  const json* uri = text_document ? field(*text_document, "uri") : nullptr;
  return uri != nullptr && uri->is_string() ? uri->get<std::string>() : std::string();
}

// What a method's parameters must hold before its handler runs.
enum class Needs { nothing, document, position, range };
// When a method is taken: any time, or between initialize and shutdown.
enum class Stage { any, initialized };

// A call's parameters, with what its method needs already read and checked.
struct Call {
  explicit Call(const json& given) : params(given) {}

  const json& params;
  std::string uri;
  Document* document = nullptr;
  Position at{0, 0};
  Range range{{0, 0}, {0, 0}};
};

struct Method {
  std::string_view name;
  bool request;  // a notification otherwise
  Stage stage;
  Needs needs;
  Reply (*handle)(Session&, const Call&);
  const char* capability;  // the entry initialize advertises; null for none
  json (*options)();       // that entry's value; null for true
};

Reply nothing(Session&, const Call&) {
  return {};
}

Reply initialize(Session& session, const Call&) {
  session.initialized = true;
  return {json{{"capabilities", capabilities()},
               {"serverInfo", {{"name", "vostrel-lsp"}, {"version", VOSTREL_VERSION}}}}};
}

Reply shutdown(Session& session, const Call&) {
  session.shut_down = true;
  return {};
}

Reply exit_server(Session& session, const Call&) {
  session.exited = true;
  return {};
}

Reply open_document(Session& session, const Call& call) {
  const json* item = field(call.params, "textDocument");
  const json* text = item ? field(*item, "text") : nullptr;
  const json* version = item ? integer_field(*item, "version") : nullptr;
  const std::string uri = uri_of(call.params);
  if (uri.empty() || text == nullptr || !text->is_string())
    return refuse(kInvalidParams, "textDocument needs a uri and a text");
  session.documents[uri].replace(text->get<std::string>(), version ? version->get<int64_t>() : 0);
  return {};
}

// The changes apply in order to a copy of the text, which replaces the
// document only when every change was well formed.
Reply change_document(Session&, const Call& call) {
  const json* changes = field(call.params, "contentChanges");
  if (changes == nullptr || !changes->is_array())
    return refuse(kInvalidParams, "contentChanges must be an array");
  std::string text = call.document->text;
  for (const json& change : *changes) {
    const json* with = field(change, "text");
    if (with == nullptr || !with->is_string())
      return refuse(kInvalidParams, "each change needs a text");
    const json* range = field(change, "range");
    if (range == nullptr) {
      text = with->get<std::string>();
      continue;
    }
    const std::optional<Range> replaced = read_range(range);
    if (!replaced || !apply_edit(text, *replaced, with->get_ref<const std::string&>()))
      return refuse(kInvalidParams, "a change's range is not an ordered range in the document");
  }
  const json* item = field(call.params, "textDocument");
  const json* version = item ? integer_field(*item, "version") : nullptr;
  call.document->replace(std::move(text),
                         version ? version->get<int64_t>() : call.document->version);
  return {};
}

Reply close_document(Session& session, const Call& call) {
  session.documents.erase(call.uri);
  session.notifications.push_back(
      {{"method", "textDocument/publishDiagnostics"},
       {"params", {{"uri", call.uri}, {"diagnostics", json::array()}}}});
  return {};
}

Reply definition(Session&, const Call& call) {
  return {features::definition(*call.document, call.uri, call.at)};
}

Reply references(Session&, const Call& call) {
  const json* context = field(call.params, "context");
  const json* declaration = context ? field(*context, "includeDeclaration") : nullptr;
  return {features::references(*call.document, call.uri, call.at,
                               declaration && declaration->is_boolean() && *declaration)};
}

Reply highlight(Session&, const Call& call) {
  return {features::highlight(*call.document, call.at)};
}

Reply prepare_rename(Session&, const Call& call) {
  std::string problem;
  json range = features::prepare_rename(*call.document, call.at, problem);
  return problem.empty() ? Reply{std::move(range)} : refuse(kRequestFailed, problem);
}

Reply rename(Session&, const Call& call) {
  const json* name = field(call.params, "newName");
  if (name == nullptr || !name->is_string()) return refuse(kInvalidParams, "no newName");
  std::string problem;
  json edit =
      features::rename(*call.document, call.uri, call.at, name->get<std::string>(), problem);
  return problem.empty() ? Reply{std::move(edit)} : refuse(kRequestFailed, problem);
}

Reply symbols(Session&, const Call& call) {
  return Reply::written(features::document_symbols(*call.document));
}

Reply hover(Session&, const Call& call) {
  json found = features::hover(*call.document, call.at);
  return {features::with_explanations(std::move(found), *call.document, call.uri, call.at)};
}

Reply signature_help(Session&, const Call& call) {
  return {features::signature_help(*call.document, call.at)};
}

Reply completion(Session&, const Call& call) {
  return {features::completion(*call.document, call.at)};
}

Reply semantic_tokens(Session&, const Call& call) {
  return Reply::written(features::semantic_tokens(*call.document));
}

Reply formatting(Session&, const Call& call) {
  std::string problem;
  json edits = features::formatting(*call.document, problem);
  return problem.empty() ? Reply{std::move(edits)} : refuse(kRequestFailed, problem);
}

Reply code_actions(Session&, const Call& call) {
  return {features::code_actions(*call.document, call.uri, *field(call.params, "range"))};
}

// The capabilities that say more than true.
json sync_options() {
  return json{{"openClose", true}, {"change", 2}};
}

json rename_options() {
  return json{{"prepareProvider", true}};
}

json signature_options() {
  return json{{"triggerCharacters", {"(", ","}}};
}

json completion_options() {
  return json::object();
}

json semantic_tokens_options() {
  return json{{"legend", features::semantic_tokens_legend()}, {"full", true}};
}

json code_action_options() {
  return json{{"codeActionKinds", {"quickfix"}}};
}

// The methods served. A method not here is answered MethodNotFound when it
// is a request and ignored when it is a notification ("initialized",
// "$/setTrace", saves and the like need nothing).
const Method kMethods[] = {
    {"initialize", true, Stage::any, Needs::nothing, initialize, nullptr, nullptr},
    {"shutdown", true, Stage::initialized, Needs::nothing, shutdown, nullptr, nullptr},
    {"exit", false, Stage::any, Needs::nothing, exit_server, nullptr, nullptr},
    // Noted as it is read, so that it reaches a request still queued.
    {"$/cancelRequest", false, Stage::any, Needs::nothing, nothing, nullptr, nullptr},
    {"textDocument/didOpen", false, Stage::initialized, Needs::nothing, open_document,
     "textDocumentSync", sync_options},
    {"textDocument/didChange", false, Stage::initialized, Needs::document, change_document, nullptr,
     nullptr},
    {"textDocument/didClose", false, Stage::initialized, Needs::document, close_document, nullptr,
     nullptr},
    {"textDocument/definition", true, Stage::initialized, Needs::position, definition,
     "definitionProvider", nullptr},
    {"textDocument/references", true, Stage::initialized, Needs::position, references,
     "referencesProvider", nullptr},
    {"textDocument/documentHighlight", true, Stage::initialized, Needs::position, highlight,
     "documentHighlightProvider", nullptr},
    {"textDocument/prepareRename", true, Stage::initialized, Needs::position, prepare_rename,
     nullptr, nullptr},
    {"textDocument/rename", true, Stage::initialized, Needs::position, rename, "renameProvider",
     rename_options},
    {"textDocument/documentSymbol", true, Stage::initialized, Needs::document, symbols,
     "documentSymbolProvider", nullptr},
    {"textDocument/hover", true, Stage::initialized, Needs::position, hover, "hoverProvider",
     nullptr},
    {"textDocument/signatureHelp", true, Stage::initialized, Needs::position, signature_help,
     "signatureHelpProvider", signature_options},
    {"textDocument/completion", true, Stage::initialized, Needs::position, completion,
     "completionProvider", completion_options},
    {"textDocument/semanticTokens/full", true, Stage::initialized, Needs::document, semantic_tokens,
     "semanticTokensProvider", semantic_tokens_options},
    {"textDocument/formatting", true, Stage::initialized, Needs::document, formatting,
     "documentFormattingProvider", nullptr},
    {"textDocument/codeAction", true, Stage::initialized, Needs::range, code_actions,
     "codeActionProvider", code_action_options},
};

const Method* find_method(std::string_view name) {
  for (const Method& method : kMethods)
    if (method.name == name) return &method;
  return nullptr;
}

// Keeps the analyses of the few documents asked about last, and no other:
// an analysis takes some ten times its text.
void keep_analysis(Session& session, const std::string& uri) {
  constexpr size_t kKept = 4;
  std::erase(session.analysed, uri);
  session.analysed.push_front(uri);
  if (session.analysed.size() <= kKept) return;
  const auto found = session.documents.find(session.analysed.back());
  if (found != session.documents.end()) found->second.forget_analysis();
  session.analysed.pop_back();
}

// Reads and checks what `method` needs into `call`; an error when it is
// not there.
Reply prepare(const Method& method, Session& session, Call& call) {
  if (method.needs == Needs::nothing) return {};
  call.uri = uri_of(call.params);
  const auto found = session.documents.find(call.uri);
  if (found == session.documents.end())
    return refuse(kInvalidParams, "no open document '" + call.uri + "'");
  call.document = &found->second;
  keep_analysis(session, call.uri);
  if (method.needs == Needs::position) {
    const std::optional<Position> at = read_position(field(call.params, "position"));
    if (!at || !call.document->holds(*at))
      return refuse(kInvalidParams, "position must be a line of the document and a character");
    call.at = *at;
  }
  if (method.needs == Needs::range) {
    const std::optional<Range> range = read_range(field(call.params, "range"));
    if (!range || !in_order(*range) || !call.document->holds(range->start) ||
        !call.document->holds(range->end))
      return refuse(kInvalidParams, "range must be an ordered range in the document");
    call.range = *range;
  }
  return {};
}

// The handler's reply. A handler reads its parameters with `field`, but
// whatever it still reads wrongly (nlohmann-json throws on a wrong type)
// must not end the server: it is the parameters' fault.
Reply run_handler(const Method& method, Session& session, const Call& call) {
  try {
    return method.handle(session, call);
  } catch (const json::exception& e) {
    return refuse(kInvalidParams, e.what());
  } catch (const std::exception& e) {
    return refuse(kInternalError, e.what());
  }
}

// What a request built is freed once it is answered, but the C library
// keeps freed pages for its next allocations: they are given back to the
// system once the messages waiting are handled, so that the server's
// resident memory falls back after a large answer.
void give_back_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

json capabilities() {
  json found = {{"positionEncoding", "utf-16"}};
  for (const Method& method : kMethods)
    if (method.capability != nullptr)
      found[method.capability] = method.options != nullptr ? method.options() : json(true);
  return found;
}

int Server::run() {
  std::vector<Incoming> batch;
  bool ended = false;
  while (!session_.exited && !ended) {
    // Everything already sent is read before anything is answered, so a
    // cancellation can reach a request still waiting.
    batch.clear();
    ended = read_batch(batch);
    for (const Incoming& incoming : batch) {
      if (session_.exited) break;
      handle(incoming);
    }
    // Diagnostics are published once the messages waiting are handled: the
    // newest text wins.
    if (!session_.exited) publish_due();
    give_back_freed_memory();
  }
  return session_.shut_down ? 0 : 1;
}

// A cancellation marks the request it names when that request is in the
// batch; one for any other id is dropped, so none is kept, not even in the
// batch.
bool Server::read_batch(std::vector<Incoming>& batch) {
  std::unordered_map<std::string, size_t> requests;  // id, as its JSON text
  do {
    std::string body;
    const framing::Transport::Read read = transport_.read(body);
    if (read == framing::Transport::Read::end) return true;
    Incoming incoming;
    incoming.message = read == framing::Transport::Read::message ? json::parse(body, nullptr, false)
                                                                 : json(json::value_t::discarded);
    const json& message = incoming.message;
    const json* method = field(message, "method");
    const json* id = field(message, "id");
    if (method != nullptr && *method == "$/cancelRequest" && id == nullptr) {
      const json* params = field(message, "params");
      const auto found = requests.find(id_key(params ? field(*params, "id") : nullptr));
      if (found != requests.end()) batch[found->second].cancelled = true;
      continue;  // nothing is left to do for it
    }
    if (method != nullptr && !id_key(id).empty()) requests[id_key(id)] = batch.size();
    batch.push_back(std::move(incoming));
  } while (transport_.ready());
  return false;
}

void Server::handle(const Incoming& incoming) {
  const json& message = incoming.message;
  if (message.is_discarded())
    return fail(nullptr, kParseError, "a message that is not JSON, or has no Content-Length");
  const json* method = field(message, "method");
  const json* id = field(message, "id");
  const bool id_valid = id != nullptr && (id->is_number_integer() || id->is_string());
  if (method == nullptr || !method->is_string()) {
    // A response to a request of ours needs nothing; anything else is wrong.
    if (id_valid && (field(message, "result") || field(message, "error"))) return;
    return fail(id_valid ? *id : json(nullptr), kInvalidRequest, "a message without a method");
  }
  if (id != nullptr && !id_valid)
    return fail(nullptr, kInvalidRequest, "an id must be a number or a string");
  if (incoming.cancelled && id != nullptr) return fail(*id, kRequestCancelled, "cancelled");
  const json* params = field(message, "params");
  dispatch(id, method->get<std::string>(), params ? *params : json::object());
}

void Server::dispatch(const json* id, const std::string& name, const json& params) {
  const Method* method = find_method(name);
  if (method == nullptr || method->request != (id != nullptr)) {
    if (id != nullptr) fail(*id, kMethodNotFound, "no method " + name);
    return;
  }
  if (method->stage == Stage::initialized && (!session_.initialized || session_.shut_down)) {
    // Notifications before initialize or after shutdown are dropped.
    if (id == nullptr) return;
    if (!session_.initialized) return fail(*id, kServerNotInitialized, "initialize first");
    return fail(*id, kInvalidRequest, "the server is shut down");
  }
  Call call(params);
  Reply reply = prepare(*method, session_, call);
  if (reply.code == 0) reply = run_handler(*method, session_, call);
  for (json& notification : session_.notifications)
    notify(notification["method"].get<std::string>(), std::move(notification["params"]));
  session_.notifications.clear();
  if (id == nullptr) {
    if (reply.code != 0)
      notify("window/logMessage", {{"type", 2}, {"message", name + " ignored: " + reply.message}});
    return;
  }
  if (reply.code != 0) return fail(*id, reply.code, reply.message);
  if (!reply.text.empty()) return respond_written(*id, reply.text);
  respond(*id, std::move(reply.result));
}

void Server::publish_due() {
  for (auto& [uri, doc] : session_.documents) {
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

// The members in the order the tree writes them, sorted.
void Server::respond_written(const json& id, std::string_view result) {
  const std::string head = "{\"id\":" + id.dump(-1, ' ', false, json::error_handler_t::replace) +
                           ",\"jsonrpc\":\"2.0\",\"result\":";
  transport_.write({head, result, "}"});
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
