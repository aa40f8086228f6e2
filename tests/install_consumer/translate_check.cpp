// A user's program built against the installed library: translates each
// SOURCE in a thread of its own, all at once, and compares the results with
// what the installed command line wrote for it into EXPECTED (output.c when
// it wrote one, its standard output, its exit status). A fatal source must
// come back as status 2 while the others go on.
//
// usage: translate_check SOURCE EXPECTED [SOURCE EXPECTED]...
#include <vostrel/vostrel.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string read_file(const std::string& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string read_file(const std::string& path) {
  bool found;
  return read_file(path, found);
}

// What differs, one line each; empty when nothing does.
std::string check(const std::string& source_path, const std::string& expected) {
  const std::string source = read_file(source_path);
  vostrel::Options options;
  const vostrel::Result r = vostrel::translate(source, options, source_path);
  bool written;
  const std::string program = read_file(expected + "/output.c", written);
  std::string found;
  if (r.program != program || (r.status == 2) == written)
    found += source_path + ": output.c differs\n";
  if (r.comments != read_file(expected + "/stdout"))
    found += source_path + ": standard output differs\n";
  if (std::to_string(r.status) + "\n" != read_file(expected + "/status"))
    found += source_path + ": status " + std::to_string(r.status) + " differs\n";
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = (argc - 1) / 2;
  std::vector<std::string> found(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&found, argv, i] { found[i] = check(argv[1 + 2 * i], argv[2 + 2 * i]); });
  for (std::thread& thread : threads) thread.join();
  int status = 0;
  for (const std::string& f : found) {
    std::fputs(f.c_str(), stdout);
    if (!f.empty()) status = 1;
  }
  if (status == 0) std::printf("%d sources translated alike\n", count);
  return status;
}
