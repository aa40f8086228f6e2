// The base protocol of the language server and of the debug adapter, which
// frame their JSON messages alike: messages framed by a header, read from
// one descriptor and written to another. Both front ends read it from here,
// below them, so the one reader that survives a malformed header serves
// both.
//
// A message is a header block, lines of the form "Name: value\r\n" ended by
// an empty line "\r\n", then a body of exactly Content-Length bytes. A name
// is letters, digits and '-', matched without regard to case; the value of
// Content-Length is a decimal number of at most kMaxBody, with spaces or
// tabs allowed around it as HTTP allows; other headers are ignored. A header
// block that breaks this form, or has no Content-Length or two, is
// malformed: the reader reports it, then skips to the next
// "Content-Length:" after the block's first byte and reads on from there,
// so one bad message costs that message and nothing after it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace framing {

// The longest body taken, and the longest header block.
inline constexpr size_t kMaxBody = size_t{1} << 30;
inline constexpr size_t kMaxHeader = size_t{1} << 14;

class Transport {
 public:
  Transport(int in, int out) : in_(in), out_(out) {}

  enum class Read { message, bad_header, end };
  // The next message's body; bad_header for a malformed header block (what
  // follows it up to the next header is then skipped); end when the input
  // is closed.
  Read read(std::string& body);
  // Whether a read would return without waiting.
  bool ready();
  // Writes the message whose body is the parts one after the other, so a
  // large body is never copied into the message.
  void write(std::initializer_list<std::string_view> body);
  void write(const std::string& body) { write({std::string_view(body)}); }

 private:
  enum class Frame { incomplete, message, malformed };
  // What the unread bytes start with; for a message, where its body starts
  // and its length.
  Frame frame(size_t& body_start, size_t& length) const;
  // Drops bytes up to the next "Content-Length:"; false when none is there
  // yet.
  bool resynchronise();
  // Whether the unread bytes make a read's answer without more input.
  bool answer_waiting();
  bool fill(bool wait);

  int in_;
  int out_;
  std::string buffer_;
  size_t start_ = 0;  // the first unread byte of buffer_
  bool skipping_ = false;
  bool closed_ = false;
};

}  // namespace framing
