// The scanner's one input buffer: the source bytes read so far that the
// scanner still needs, followed by two NUL bytes. Whatever a read delivers,
// the two bytes after `length` are NUL, which is what ends every match
// without a bounds test. The buffer grows only when one match does not fit,
// and never shrinks.
//
// Reads drop a carriage return that directly precedes a newline, as a text
// stream does where files store CR LF, so a CR LF source reads exactly like
// its LF twin; a read that ends in a CR looks at the next byte to decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "scanner/storage_mapping.h"

inline constexpr uint32_t kInitialBufferCapacity = 16384;
inline constexpr int32_t kMaxReadSize = 8192;
// Positions up to capacity + 1 must stay signed 32-bit numbers.
inline constexpr uint32_t kMaxBufferCapacity = INT32_MAX - 2;

struct InputBuffer {
  std::FILE* stream;   // the stream that refills read from; null for text in memory
  const char* memory;  // the text not read yet, when there is no stream
  size_t memory_left;
  char* storage;           // capacity + 2 bytes
  uint32_t capacity;       // bytes for input, not counting the two NULs
  int32_t length;          // valid bytes at the start of storage
  bool interactive;        // a terminal: a read stops after a newline
  bool may_wait;           // not a regular file: a read may wait for its input
  bool input_ended;        // no more input while a token was pending
  bool read_failed;        // a read of the stream failed
  StorageMapping mapping;  // where storage lives once it has grown past 1 MiB
};

// Allocates a buffer of the given capacity, empty and attached to the stream;
// null when there is no memory for it.
InputBuffer* yy_create_buffer(std::FILE* stream, uint32_t capacity);

// Frees the buffer and its storage; null is allowed.
void yy_delete_buffer(InputBuffer* buffer);

void empty_buffer(InputBuffer& buffer);
void attach_stream(InputBuffer& buffer, std::FILE* stream);
// Makes the text the buffer's input instead of a stream.
void attach_text(InputBuffer& buffer, const char* text, size_t size);

// The capacity after one growth step: doubled while that stays a positive
// signed 32-bit number, then one eighth more. 0 when the buffer cannot grow.
uint32_t next_capacity(uint32_t capacity);

// Grows the storage until it has room for more than `kept` bytes; false when
// it cannot grow.
bool make_room(InputBuffer& buffer, int32_t kept);

// Reads at most `room` source bytes into storage from index `at`; returns how
// many it stored. A terminal is read one byte at a time up to a newline. A
// failed read sets read_failed.
int32_t read_input(InputBuffer& buffer, int32_t at, int32_t room);
