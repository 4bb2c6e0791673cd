// quentaro-list: prints the title directory of a packed image, found by its
// structure: titles, their tape data and where it sits, and their buttons.
#include <cstdint>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "common/version.h"
#include "config/run_context.h"
#include "list/file_image.h"
#include "list/list_image.h"

namespace {

constexpr char usage[] = "Usage: quentaro-list [--at BYTES] [IMAGE]\n";
constexpr char help[] =
    "Usage: quentaro-list [--at BYTES] [IMAGE]\n"
    "Lists the titles of a cartridge image packed by quentaro-pack: each title's\n"
    "name, how many bytes of tape data it has and where they begin (counted from\n"
    "the directory), and which key each button stands for.\n"
    "\n"
    "  IMAGE       the image; QUENTARO.GBA by default\n"
    "  --at BYTES  the directory begins at this byte of the image, instead of\n"
    "              where the search finds it\n"
    "  -h, --help  this text\n"
    "  --version   the version of quentaro-list\n";

int fail(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  return -1;
}

bool parse_position(const std::string& text, std::uint64_t& position) {
  if (text.empty() || text.size() > 19) return false;  // 19 digits always fit
  position = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    position = position * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The listing and the messages are the same bytes on every system: no CR
  // before a line feed. Arguments are UTF-8, the code page the manifest asks
  // for.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::string path = image_path;
  bool have_path = false;
  bool have_position = false;
  std::uint64_t position = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(help, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("quentaro-list %s\n", quentaro_version);
      return 0;
    }
    if (arg == "--at") {
      if (have_position || i + 1 >= argc || !parse_position(argv[i + 1], position)) {
        return fail(usage);
      }
      have_position = true;
      ++i;
    } else if ((arg.size() > 1 && arg[0] == '-') || have_path) {
      return fail(usage);  // an unknown option, or a second image
    } else {
      path = arg;
      have_path = true;
    }
  }

  file_image image;
  if (!image.open(path.c_str())) return fail(image_not_found(path).text);
  const list_outcome outcome = list_image(path, image, have_position ? &position : nullptr);
  if (!outcome.listed) return fail(outcome.text);
  const std::string& listing = outcome.text;
  const bool written = std::fwrite(listing.data(), 1, listing.size(), stdout) == listing.size();
  if (!written || std::fflush(stdout) != 0) return fail("Cannot write the listing\n");
  return 0;
}
