#include "dap/channel.h"

#include <utility>

namespace dap {

void Channel::respond(int64_t request_seq, const std::string& command, json body) {
  json message = {
      {"type", "response"}, {"request_seq", request_seq}, {"success", true}, {"command", command}};
  if (!body.is_null()) message["body"] = std::move(body);
  send(std::move(message));
}

// The message is also the body's error, which clients show to the user;
// it is passed as a variable so that no brace in it reads as a placeholder.
void Channel::refuse(int64_t request_seq, const std::string& command, const std::string& message) {
  send({{"type", "response"},
        {"request_seq", request_seq},
        {"success", false},
        {"command", command},
        {"message", message},
        {"body",
         {{"error",
           {{"id", 1},
            {"format", "{message}"},
            {"variables", {{"message", message}}},
            {"showUser", true}}}}}});
}

void Channel::event(const std::string& name, json body) {
  json message = {{"type", "event"}, {"event", name}};
  if (!body.is_null()) message["body"] = std::move(body);
  send(std::move(message));
}

void Channel::send(json message) {
  const std::lock_guard<std::mutex> lock(mutex_);
  message["seq"] = ++seq_;
  // Bytes that are not UTF-8 (a program may print any) are replaced, not
  // thrown over.
  transport_.write(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace dap
