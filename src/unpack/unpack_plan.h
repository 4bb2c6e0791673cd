// The way back from an image to the files that pack it: where the core, the
// IPL ROM and each title's data lie, and the configuration that names them.
#pragma once

#include <cstdint>
#include <string>

#include "common/disk.h"
#include "common/failure.h"
#include "format/directory_finder.h"
#include "format/title_catalogue.h"

// Which part of the image's front the user gives: the image records no
// length for either, so one of them splits the front.
enum class given_part { core, ipl_rom };

// The names of the files an unpacked folder holds, beside QUENTARO.CFG.
inline constexpr char unpacked_core_name[] = "core.bin";
inline constexpr char unpacked_ipl_rom_name[] = "ipl.rom";
// Title k's one tape: title01.tape to title16.tape.
std::string unpacked_tape_name(int title);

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

// Finds the directory (`at` as --at gives it, or null), splits the front with
// `given`, the core or the IPL ROM the user has, called `given_name` in
// messages, checks that a configuration can say every title, and writes the
// configuration's text, whose first line says it came from `image_name`.
// A failure value when the image cannot be unpacked so.
failure plan_unpack(image_source& image, const std::uint64_t* at, given_part which,
                    image_source& given, const std::string& given_name,
                    const std::string& image_name, unpack_plan& plan);
