// What unpacking an image gives: where its core, its IPL ROM and each title's
// tape data lie, the names of the files they become, and the configuration.
#pragma once

#include <cstdint>
#include <string>

#include "common/failure.h"
#include "list/directory_finder.h"
#include "list/image_source.h"

enum class given_part { core, ipl_rom };

// A span of the image and the name of the file it becomes.
struct unpacked_file {
  std::string name;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct unpack_plan {
  found_directory directory;
  unpacked_file core, ipl_rom;
  unpacked_file tapes[max_titles];  // title k's data, for k < directory.title_count
  std::string config;               // the text of QUENTARO.CFG
};

failure plan_unpack(image_source& image, const std::uint64_t* at, given_part which,
                    image_source& given, const std::string& image_name, unpack_plan& plan);
