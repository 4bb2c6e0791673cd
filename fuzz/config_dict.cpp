// Writes the configuration fuzzer's dictionary, at build time, from the
// tables it is made of: every keyword as it begins a line, the value's
// separator, the comment mark and a CR LF, each key name of more than one
// character (one is spliced in anyway), and the marks of the fuzz disk's
// missing and huge files. Usage: quentaro-config-dict FILE
#include <cstdio>
#include <string>

#include "config/config_syntax.h"
#include "format/key_names.h"
#include "fuzz_disk.h"

namespace {

// A dictionary entry: printable ASCII as it is, but for '"' and '\', and
// every other byte as \xHH.
std::string entry(const std::string& bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text + "\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: quentaro-config-dict FILE\n", stderr);
    return 2;
  }
  std::string text = "# Made from the keyword and key tables at build time: do not edit.\n";
  for (const char* word : keyword_words) text += entry(word) + entry(std::string(word) + ":");
  text += entry(": ") + entry(std::string(1, comment_mark)) + entry("\r\n");
  for (const key_name& key : key_names) {
    if (key.name[1] != '\0') text += entry(key.name);
  }
  text += entry(std::string(1, fuzz_missing_mark)) + entry(std::string(1, fuzz_huge_mark));
  std::FILE* out = std::fopen(argv[1], "wb");
  const bool written =
      out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "Cannot write '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
