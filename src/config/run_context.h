// The run-wide context: everything one run knows, made by the packer's run,
// filled by the configuration reader and only read by the image writer.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/default_names.h"
#include "format/title_catalogue.h"

struct run_context {
  // The core is the default's until a CORE line names another.
  run_context() { std::memcpy(core_path, default_core_path, sizeof default_core_path); }
  static_assert(sizeof default_core_path <= path_capacity);

  char core_path[path_capacity] = {};
  char ipl_rom_path[path_capacity] = {};
  title_catalogue catalogue = {{}, -1};
  std::int32_t tape_total = 0;   // sum of the sizes of all tape images accepted so far
  std::int32_t line_number = 0;  // lines read so far
  std::uint64_t core_size = 0;   // as last measured
  std::uint64_t ipl_rom_size = 0;
};
