// The language server: reads requests and notifications, answers each in
// the order they came, and publishes a document's diagnostics once the
// messages waiting have been handled, so a burst of edits costs one
// analysis. A request cancelled before its turn is answered as cancelled.
//
// Every method is one row of a table (server.cpp): its handler, what
// initialize advertises for it, and what its parameters must hold (an open
// document, a position or a range in it). The dispatch checks those before
// the handler runs, and is the one place where whatever a handler still
// finds wrong becomes an answer: InvalidParams for a request, a log message
// for a notification. No message ends the server but "exit".
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "framing/transport.h"
#include "lsp/documents.h"

namespace lsp {

using nlohmann::json;

// The protocol's error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
inline constexpr int kRequestCancelled = -32800;

// What the handlers act on.
struct Session {
  Documents documents;
  bool initialized = false;
  bool shut_down = false;
  bool exited = false;
  std::vector<json> notifications;  // to send once the handler is done
  // The documents whose analysis is kept, the last asked about first.
  std::deque<std::string> analysed;
};

class Server {
 public:
  explicit Server(framing::Transport& transport) : transport_(transport) {}
  // Serves until "exit" or the end of the input; returns the exit status:
  // 0 after shutdown, 1 otherwise.
  int run();

 private:
  struct Incoming {
    json message;  // discarded when it is not JSON
    bool cancelled = false;
  };
  // Reads the messages waiting, at least one; true at the end of the input.
  bool read_batch(std::vector<Incoming>& batch);
  void handle(const Incoming& incoming);
  void dispatch(const json* id, const std::string& method, const json& params);
  // Publishes the diagnostics of every document changed since.
  void publish_due();

  void respond(const json& id, json result);
  // The same for a result already written as JSON text.
  void respond_written(const json& id, std::string_view result);
  void fail(const json& id, int code, const std::string& message);
  void notify(const std::string& method, json params);

  framing::Transport& transport_;
  Session session_;
};

// What initialize advertises: one entry for each method's row that has one.
json capabilities();

}  // namespace lsp
