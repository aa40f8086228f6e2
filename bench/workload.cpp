// Writes the benchmark sources to standard output, byte for byte the same on
// every run: a fixed linear congruential generator picks the whitespace.
//
//   workload throughput BYTES   a valid program of exactly BYTES bytes whose
//                               tokens are separated by whitespace runs of 1
//                               to 4000 bytes
//   workload long-gaps BYTES    the same, with runs of about 2 to 14 KiB
//                               (most reads end inside a run, and many runs
//                               outlast a read) and no name declared twice,
//                               so that located reports find nothing to say
//   workload whitespace BYTES   a valid program holding one whitespace run of
//                               BYTES bytes
//   workload digits BYTES       a valid program assigning a number of BYTES
//                               digits
//   workload nested COUNT       a statement opening COUNT parentheses
//   workload statements COUNT   a function of COUNT statements
//
// A valid program is bounded by the translator's tables (999 text records,
// 100 functions, 100 parameters and variables each, 99 distinct identifiers
// per function), so the throughput program gets its tokens where they cost
// no text record: in functions whose parameter and variable lists are full.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMaxGap = 4000;
// Long gaps: about one per read of 8 KiB, from 2 to 14 KiB.
constexpr int64_t kLongGapMean = 8192;
constexpr int64_t kMaxLongGap = 14336;
constexpr int kFunctions = 100;
constexpr int kListLength = 100;
constexpr int kDistinctParams = 50;
constexpr int kDistinctVars = 49;

struct Random {
  uint64_t state = 0x5eed;
  uint32_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33);
  }
  int64_t between(int64_t low, int64_t high) { return low + next() % (high - low + 1); }
};

// Whitespace the way sources hold it: mostly blanks, some tabs and newlines.
void write_whitespace(Random& random, int64_t length) {
  static char block[1 << 16];
  while (length > 0) {
    auto n = static_cast<int>(length < int64_t{sizeof block} ? length : sizeof block);
    for (int i = 0; i < n; ++i) {
      uint32_t r = random.next() % 40;
      block[i] = r == 0 ? '\n' : r < 5 ? '\t' : ' ';
    }
    std::fwrite(block, 1, static_cast<size_t>(n), stdout);
    length -= n;
  }
}

void write_digits(int64_t length) {
  static char block[1 << 16];
  for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<char>('1' + i % 9);
  while (length > 0) {
    auto n = static_cast<size_t>(length < int64_t{sizeof block} ? length : sizeof block);
    std::fwrite(block, 1, n, stdout);
    length -= static_cast<int64_t>(n);
  }
}

std::string numbered(char prefix, int n) {
  std::string name(1, prefix);
  name += std::to_string(n);
  return name;
}

void add_list(std::vector<std::string>& tokens, char prefix, int length, int distinct) {
  for (int i = 0; i < length; ++i) {
    if (i > 0) tokens.push_back(",");
    tokens.push_back(numbered(prefix, i % distinct));
  }
}

// Lists of names for a function's parameters and variables.
struct Lists {
  int length;
  int distinct_params;
  int distinct_vars;
};
// Full lists, which repeat names: with located reports on, every repeat is
// a warning.
constexpr Lists kFullLists = {kListLength, kDistinctParams, kDistinctVars};
// As long as distinct names allow, so that nothing is reported.
constexpr Lists kDistinctLists = {kDistinctVars, kDistinctVars, kDistinctVars};

// Functions with lists of parameters and variables, one assignment of a
// number and its output: four text records per function.
std::vector<std::string> program_tokens(int functions, Lists lists) {
  std::vector<std::string> tokens = {"main", "function", "=", "f0", ";"};
  for (int f = 0; f < functions; ++f) {
    for (const char* t : {"function", "", "(", "input"}) tokens.push_back(t);
    tokens[tokens.size() - 3] = numbered('f', f);
    add_list(tokens, 'p', lists.length, lists.distinct_params);
    for (const char* t : {")", "begin", "var"}) tokens.push_back(t);
    add_list(tokens, 'v', lists.length, lists.distinct_vars);
    for (const char* t : {";", "v0", "=", "", ";", "output", "v0", ";", "end"}) tokens.push_back(t);
    tokens[tokens.size() - 6] = std::to_string(f + 1);
  }
  return tokens;
}

int64_t byte_count(const std::vector<std::string>& tokens) {
  int64_t bytes = 0;
  for (const auto& t : tokens) bytes += static_cast<int64_t>(t.size());
  return bytes;
}

// As few functions as a mean gap of at most `max_mean` allows, since every
// full list is 10 KB of the function table that the run touches. Gap i comes
// before token i and one more follows the last token; lengths vary around the
// mean, up to `max_gap`, and are then evened out to the exact total.
int program(int64_t total, Lists lists, int64_t max_mean, int64_t max_gap) {
  std::vector<std::string> tokens;
  int64_t token_bytes = 0, gaps = 0, blank = 0;
  for (int functions = 1; functions <= kFunctions; ++functions) {
    tokens = program_tokens(functions, lists);
    token_bytes = byte_count(tokens);
    gaps = static_cast<int64_t>(tokens.size()) + 1;
    blank = total - token_bytes;
    if (blank <= gaps * max_mean) break;
  }
  if (blank < gaps || blank > gaps * max_mean) {
    std::fprintf(stderr, "workload: this shape needs %lld to %lld bytes\n",
                 static_cast<long long>(token_bytes + gaps),
                 static_cast<long long>(token_bytes + gaps * max_mean));
    return 1;
  }
  Random random;
  int64_t mean = blank / gaps;
  int64_t spread = std::min(mean - 1, max_gap - mean);
  std::vector<int64_t> length(static_cast<size_t>(gaps));
  int64_t sum = 0;
  for (auto& g : length) sum += g = mean + random.between(-spread, spread);
  for (size_t i = 0; sum != blank; i = (i + 1) % length.size()) {
    int64_t step = sum < blank ? std::min(blank - sum, max_gap - length[i])
                               : -std::min(sum - blank, length[i] - 1);
    length[i] += step;
    sum += step;
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    write_whitespace(random, length[i]);
    std::fputs(tokens[i].c_str(), stdout);
  }
  write_whitespace(random, length.back());
  return 0;
}

constexpr const char* kHead = "main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = ";
constexpr const char* kTail = ";\n  output x;\nend\n";

int one_long_match(bool digits, int64_t length) {
  Random random;
  std::fputs(kHead, stdout);
  if (digits) {
    write_digits(length);
  } else {
    std::fputs("a", stdout);
    write_whitespace(random, length);
  }
  std::fputs(kTail, stdout);
  return 0;
}

int nested(int64_t count) {
  std::fputs(kHead, stdout);
  for (int64_t i = 0; i < count; ++i) std::fputc('(', stdout);
  std::fputs("1", stdout);
  for (int64_t i = 0; i < count; ++i) std::fputc(')', stdout);
  std::fputs(kTail, stdout);
  return 0;
}

int statements(int64_t count) {
  std::fputs("main function = f;\nfunction f ( input a )\nbegin\n  var x;\n", stdout);
  for (int64_t i = 1; i <= count; ++i) std::printf("  x = x + %lld;\n", static_cast<long long>(i));
  std::fputs("  output x;\nend\n", stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: workload throughput|long-gaps|whitespace|digits|nested|statements N\n");
    return 2;
  }
  int64_t n = std::strtoll(argv[2], nullptr, 10);
  std::string kind = argv[1];
  if (kind == "throughput") return program(n, kFullLists, kMaxGap, kMaxGap);
  if (kind == "long-gaps") return program(n, kDistinctLists, kLongGapMean, kMaxLongGap);
  if (kind == "whitespace") return one_long_match(false, n);
  if (kind == "digits") return one_long_match(true, n);
  if (kind == "nested") return nested(n);
  if (kind == "statements") return statements(n);
  std::fprintf(stderr, "workload: unknown kind %s\n", argv[1]);
  return 2;
}
