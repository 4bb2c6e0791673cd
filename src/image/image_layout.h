// Where the image of a configuration puts what: the directory's entries as
// the writer writes them, where the directory begins and how large the image
// is. The writer, the packer's closing line and the page all take it from
// here.
#pragma once

#include <cstdint>

#include "config/run_context.h"
#include "format/directory_finder.h"

struct image_layout {
  found_directory directory;  // after the core and the IPL ROM
  std::uint64_t size = 0;
};

// The layout of the image `context` makes, or would make: of what it holds
// so far when the configuration was refused partway.
image_layout layout_of(const run_context& context);
