#include "format/console_header.h"

namespace {

constexpr std::size_t title_at = 0xA0;
constexpr std::size_t fixed_at = 0xB2;
constexpr unsigned char fixed_byte = 0x96;
constexpr std::size_t check_at = 0xBD;

// The complement check as the console computes it over the bytes from the
// title to the check: each subtracted, then 0x19 once.
unsigned char complement_check(const unsigned char* bytes) {
  unsigned check = 0;
  for (std::size_t at = title_at; at < check_at; ++at) check -= bytes[at];
  return static_cast<unsigned char>((check - 0x19) & 0xFF);
}

}  // namespace

console_header read_console_header(const unsigned char* bytes, std::size_t length) {
  console_header header;
  if (length < console_header_size) return header;
  header.passes = bytes[fixed_at] == fixed_byte && bytes[check_at] == complement_check(bytes);
  if (!header.passes) return header;
  const char* title = reinterpret_cast<const char*>(bytes + title_at);
  std::size_t title_length = 0;
  while (title_length < console_title_size && title[title_length] != '\0') ++title_length;
  header.title.assign(title, title_length);
  return header;
}
