// The adapter's side of the conversation: responses and events, each
// numbered with the adapter's own sequence, written whole through the
// framing. The thread that runs the program writes its stop events while the
// thread that reads requests answers them, so every message is numbered and
// written under one lock: no two interleave, and the numbers rise in the
// order the client reads them.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "framing/transport.h"

namespace dap {

using nlohmann::json;

class Channel {
 public:
  explicit Channel(framing::Transport& transport) : transport_(transport) {}

  // A successful response to the request numbered `request_seq`.
  void respond(int64_t request_seq, const std::string& command, json body);
  // A failed one; `message` is what the client shows. request_seq is 0 when
  // the message it answers had no number to read.
  void refuse(int64_t request_seq, const std::string& command, const std::string& message);
  void event(const std::string& name, json body);

 private:
  void send(json message);

  std::mutex mutex_;
  int64_t seq_ = 0;
  framing::Transport& transport_;
};

}  // namespace dap
