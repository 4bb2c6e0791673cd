// The run-wide context: everything one run knows, made by the packer's run,
// filled by the configuration reader and only read by the image writer.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/default_names.h"
#include "format/title_catalogue.h"

// A TITLE line whose value was longer than a name holds, for the note that
// says so: its line, the value's length, and whether the cut fell inside a
// UTF-8 character. A length of 0 where the name was not cut.
struct cut_name {
  std::int32_t line = 0;
  std::uint32_t length = 0;
  bool splits = false;
};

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
  cut_name cut_names[max_titles] = {};  // by title
};
