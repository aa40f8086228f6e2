// The language server: reads requests and notifications, answers each in
// the order they came, and publishes a document's diagnostics once the
// messages waiting have been handled, so a burst of edits costs one
// analysis. A request cancelled before its turn is answered as cancelled.
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "lsp/documents.h"
#include "lsp/transport.h"

namespace lsp {

using nlohmann::json;

// The protocol's error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
inline constexpr int kRequestCancelled = -32800;

class Server {
 public:
  explicit Server(Transport& transport) : transport_(transport) {}
  // Serves until "exit" or the end of the input; returns the exit status:
  // 0 after shutdown, 1 otherwise.
  int run();

  // One message's body, answered through the transport.
  void receive(const std::string& body);
  // Publishes the diagnostics of every document changed since.
  void publish_due();

 private:
  // The message, or the number kParseError when it is not JSON; notes a
  // cancellation at once.
  json parse(const std::string& body);
  void handle(const json& message);
  void request(const json& id, const std::string& method, const json& params);
  void notification(const std::string& method, const json& params);
  json answer(const std::string& method, const json& params, bool& found);

  void respond(const json& id, json result);
  void fail(const json& id, int code, const std::string& message);
  void notify(const std::string& method, json params);

  Document* document(const json& params);
  // Keeps the analyses of the few documents asked about last, and no other.
  void analysed(const std::string& uri);
  void open(const json& params);
  void change(const json& params);

  Transport& transport_;
  Documents documents_;
  // The documents whose analysis is kept, the last asked about first.
  std::deque<std::string> analysed_;
  std::set<std::string> cancelled_;  // ids, as their JSON text
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
};

}  // namespace lsp
