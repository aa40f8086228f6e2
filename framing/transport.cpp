/*
 * Cuts a byte stream into messages framed by a length header, and frames outgoing ones. Input
 * collects in buffer_, with start_ marking what has been consumed; read and ready loop until
 * answer_waiting finds a decision in the unread bytes, calling fill for more in between. frame
 * judges those bytes without changing the transport, so it can run again after each fill. After a
 * malformed block skipping_ is set, and resynchronise must find a new length header before frame
 * is consulted again.
 */
#include "framing/transport.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string_view>

namespace framing {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLengthName = "content-length";
constexpr std::string_view kLengthHeader = "content-length:";

// Only `text` is lowered, so `lower` must be given in lower case.
bool equal_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  return true;
}

bool is_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

std::string_view trimmed(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

// A decimal number of at most kMaxBody.
bool read_length(std::string_view value, size_t& length) {
  if (value.empty()) return false;
  length = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    length = length * 10 + static_cast<size_t>(c - '0');
    // Tested after each digit, so a long row of digits stops at the first value above the limit:
    // 1073741824 passes, 1073741825 does not.
    if (length > kMaxBody) return false;
  }
  return true;
}

// The Content-Length of a header block (its lines without the empty one);
// false when the block is malformed.
bool content_length(std::string_view block, size_t& length) {
  bool found = false;
  while (!block.empty()) {
    const size_t end = block.find(kLineEnd);
    const std::string_view line = block.substr(0, end);
    // The last line has no line end, because frame cuts the block just before it; taking that line
    // empties the block and ends the loop.
    block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !is_name(line.substr(0, colon))) return false;
    if (!equal_ignoring_case(line.substr(0, colon), kLengthName)) continue;
    if (found || !read_length(trimmed(line.substr(colon + 1)), length)) return false;
    found = true;
  }
  return found;
}

}  // namespace

Transport::Frame Transport::frame(size_t& body_start, size_t& length) const {
  const std::string_view unread = std::string_view(buffer_).substr(start_);
  // A block that is only its empty line is no header at all.
  const size_t block_end = unread.starts_with(kLineEnd) ? 0 : unread.find("\r\n\r\n");
  // The block may still be arriving, but past kMaxHeader it is given up, so buffer_ does not grow
  // for a header that never ends.
  if (block_end == std::string_view::npos)
    return unread.size() > kMaxHeader ? Frame::malformed : Frame::incomplete;
  if (block_end > kMaxHeader || !content_length(unread.substr(0, block_end), length))
    return Frame::malformed;
  // For "Content-Length: 2" and the body {}, block_end is 17 and body_start 21: 23 unread bytes
  // leave 2, a whole message, while 22 are incomplete.
  body_start = block_end + 4;
  return unread.size() - body_start >= length ? Frame::message : Frame::incomplete;
}

// When nothing is found, the last 14 bytes stay, one fewer than kLengthHeader has: of 20 unread
// bytes, 6 are dropped.
bool Transport::resynchronise() {
  const std::string_view unread = std::string_view(buffer_).substr(start_);
  for (size_t at = 0; at + kLengthHeader.size() <= unread.size(); ++at)
    if (equal_ignoring_case(unread.substr(at, kLengthHeader.size()), kLengthHeader)) {
      start_ += at;
      skipping_ = false;
      return true;
    }
  // The header may still be arriving: its start is kept.
  if (unread.size() >= kLengthHeader.size()) start_ += unread.size() - kLengthHeader.size() + 1;
  return false;
}

bool Transport::answer_waiting() {
  if (skipping_ && !resynchronise()) return false;
  size_t body_start = 0, length = 0;
  // A malformed block counts as an answer too, since read can report it at once.
  return frame(body_start, length) != Frame::incomplete;
}

bool Transport::fill(bool wait) {
  if (closed_) return false;
  if (!wait) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
  }
  // What was read is dropped once it is most of the buffer.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char block[65536];
  ssize_t got;
  do got = ::read(in_, block, sizeof block);
  while (got < 0 && errno == EINTR);
  // End of input and a read error are treated alike: closed_ is final, and an unfinished message
  // left in buffer_ is not returned.
  if (got <= 0) {
    closed_ = true;
    return false;
  }
  buffer_.append(block, static_cast<size_t>(got));
  return true;
}

bool Transport::ready() {
  while (!answer_waiting())
    if (!fill(false)) return false;
  return true;
}

Transport::Read Transport::read(std::string& body) {
  while (!answer_waiting())
    if (!fill(true)) return Read::end;
  size_t body_start = 0, length = 0;
  if (frame(body_start, length) == Frame::malformed) {
    // Moving one byte on keeps resynchronise from finding a length header that starts this same
    // block, which would be reported as malformed again without end.
    ++start_;
    skipping_ = true;
    return Read::bad_header;
  }
  body.assign(buffer_, start_ + body_start, length);
  start_ += body_start + length;
  return Read::message;
}

namespace {

// False when the descriptor takes no more.
bool write_all(int out, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(out, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

void Transport::write(std::initializer_list<std::string_view> body) {
  // The length goes out ahead of the body, so the parts are summed before the first is written.
  size_t length = 0;
  for (std::string_view part : body) length += part.size();
  const std::string header = "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  if (!write_all(out_, header)) return;
  for (std::string_view part : body)
    if (!write_all(out_, part)) return;
}

}  // namespace framing
