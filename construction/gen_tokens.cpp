// Build step: writes the words and symbols of the language, read off the
// token rows and the grammar, into the files that need them, so that a token
// added to the rows reaches each of them without a copy to keep in step:
//
//   gen_tokens FILE          the ES module that the playground's highlighter
//                            and the browser test's program generator read
//   gen_tokens --editors DIR the editors' files under DIR as editors/ holds
//                            them: the TextMate grammar and the language
//                            configuration of VS Code, the Vim syntax and the
//                            module the editors' test reads
//
// The editors' files are kept in the repository, where VS Code's packager
// and Vim find them; the `editors.generated` test fails when they are not
// what this writes today, and the `editor_files` target rewrites them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "construction/language_words.h"
#include "construction/syntax_files.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const bool editors = argc == 3 && std::strcmp(argv[1], "--editors") == 0;
  if (argc != 2 && !editors) {
    std::fprintf(stderr, "usage: gen_tokens FILE | gen_tokens --editors DIR\n");
    return 2;
  }
  words::LanguageWords w;
  if (!words::read_language_words(w)) return 1;
  if (!editors) return write_file(argv[1], words::es_module(w)) ? 0 : 1;
  const std::filesystem::path dir = argv[2];
  const bool ok =
      write_file(dir / "vscode/syntaxes/vostrel.tmLanguage.json", words::textmate_grammar(w)) &&
      write_file(dir / "vscode/language-configuration.json", words::language_configuration(w)) &&
      write_file(dir / "vim/syntax/vostrel.vim", words::vim_syntax(w)) &&
      write_file(dir / "tokens.mjs", words::es_module(w));
  return ok ? 0 : 1;
}
