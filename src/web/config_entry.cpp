// The module's entry point for the configuration text of the page's form:
// the same writer as quentaro-unpack's, in the layout the form writes.
#include <string>
#include <vector>

#include "config/config_writer.h"
#include "web/config_description.h"
#include "web/host.h"

// The text of the configuration `description` (see config_description.h)
// stands for, handed to host_config_text. Returns 0, or -1 when the bytes
// are no description.
QUENTARO_EXPORT(config_text)
int config_text(const unsigned char* description, std::size_t length) {
  std::vector<config_line> lines;
  if (!read_config_description(description, length, lines)) return -1;
  const std::string text = write_config(lines, config_layout::plain);
  host_config_text(text.data(), text.size());
  return 0;
}
