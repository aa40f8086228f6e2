/*
 * Splits a byte stream into messages framed by a Content-Length header, and frames the bodies
 * written back. Bytes read gather in buffer_ until has_message finds a whole message at its front;
 * read then cuts that message off and leaves the rest for the next call. ready uses the same test
 * but takes only input that has already arrived, while read waits for more.
 */
#include "lsp/transport.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>

namespace lsp {

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// Only the text is lowered, so the prefix has to be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The Content-Length of a header block; false when none is given.
bool content_length(std::string_view header, size_t& length) {
  while (!header.empty()) {
    const size_t end = header.find("\r\n");
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 2);
    if (!starts_with_ignoring_case(line, "content-length:")) continue;
    line.remove_prefix(15);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), length);
    // The digits must run to the end of the line: "12" is taken, while "12x", a trailing blank or
    // an empty value makes the header bad.
    return error == std::errc() && rest == line.data() + line.size();
  }
  return false;
}

}  // namespace

bool Transport::fill(bool wait) {
  if (closed_) return false;
  if (!wait) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
  }
  char block[65536];
  ssize_t got;
  do got = ::read(in_, block, sizeof block);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // Set at the end of input and on a read error alike. Messages already whole in buffer_ can
    // still be read, since callers try has_message before fill.
    closed_ = true;
    return false;
  }
  buffer_.append(block, static_cast<size_t>(got));
  return true;
}

bool Transport::has_message() const {
  const size_t header_end = buffer_.find(kHeaderEnd);
  if (header_end == std::string::npos) return false;
  size_t length = 0;
  // A bad header counts as a message so that read can report it instead of waiting for a body of
  // unknown length.
  if (!content_length(std::string_view(buffer_).substr(0, header_end), length)) return true;
  return buffer_.size() >= header_end + kHeaderEnd.size() + length;
}

bool Transport::ready() {
  while (!has_message())
    if (!fill(false)) return false;
  return true;
}

Transport::Read Transport::read(std::string& body) {
  while (!has_message())
    if (!fill(true)) return Read::end;
  const size_t header_end = buffer_.find(kHeaderEnd);
  const size_t body_start = header_end + kHeaderEnd.size();
  size_t length = 0;
  if (!content_length(std::string_view(buffer_).substr(0, header_end), length)) {
    // Only the header is dropped; whatever follows it is taken as the start of the next header.
    buffer_.erase(0, body_start);
    return Read::bad_header;
  }
  body = buffer_.substr(body_start, length);
  buffer_.erase(0, body_start + length);
  return Read::message;
}

void Transport::write(const std::string& body) {
  const std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t done = 0;
  // One call may take only part of the message, so done marks where the next one resumes.
  while (done < message.size()) {
    const ssize_t put = ::write(out_, message.data() + done, message.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace lsp
