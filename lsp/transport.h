// The base protocol: messages framed by a Content-Length header, read from
// one descriptor and written to another.
#pragma once

#include <string>

namespace lsp {

class Transport {
 public:
  Transport(int in, int out) : in_(in), out_(out) {}

  enum class Read { message, bad_header, end };
  // The next message's body; bad_header when its header names no length
  // (the header is then dropped); end when the input is closed.
  Read read(std::string& body);
  // Whether a whole message can be read without waiting.
  bool ready();
  void write(const std::string& body);

 private:
  bool fill(bool wait);
  bool has_message() const;

  int in_;
  int out_;
  std::string buffer_;
  bool closed_ = false;
};

}  // namespace lsp
