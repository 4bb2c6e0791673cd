// The module's entry points for the console's cartridge header at the start
// of a file the page was given: the page reads that many bytes and asks.
#include <cstring>

#include "format/console_header.h"
#include "web/host.h"

// How many bytes from a file's start the page hands to console_header.
QUENTARO_EXPORT(console_header_size) std::size_t header_size() { return console_header_size; }

// The header of a file whose first `length` bytes are `bytes`: -1 when its
// check fails, otherwise its title's length, the title written to `title`
// (room for console_title_size bytes).
QUENTARO_EXPORT(console_header)
int console_header_of(const unsigned char* bytes, std::size_t length, char* title) {
  const console_header header = read_console_header(bytes, length);
  if (!header.passes) return -1;
  std::memcpy(title, header.title.data(), header.title.size());
  return static_cast<int>(header.title.size());
}
