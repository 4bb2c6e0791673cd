#include "platform/person.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "UTF-8" and "utf8", letter case and the hyphen aside.
bool is_utf8_name(const char* begin, const char* end) {
  std::size_t matched = 0;
  constexpr char utf8[] = "utf8";
  for (const char* c = begin; c != end; ++c) {
    if (*c == '-') continue;
    if (matched == 4 || lower(*c) != utf8[matched]) return false;
    ++matched;
  }
  return matched == 4;
}

}  // namespace

bool japanese_locale(const char* name) {
  if (lower(name[0]) != 'j' || lower(name[1]) != 'a') return false;
  const char* rest = name + 2;
  if (*rest != '\0' && *rest != '_' && *rest != '-' && *rest != '.' && *rest != '@') return false;
  const char* dot = std::strchr(rest, '.');
  if (dot == nullptr) return true;
  const char* end = std::strchr(dot, '@');
  return is_utf8_name(dot + 1, end != nullptr ? end : dot + std::strlen(dot));
}

#if defined(_WIN32)

bool is_console(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

bool user_reads_japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

#else

bool is_console(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool user_reads_japanese() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return japanese_locale(value);
  }
  return false;
}

#endif
