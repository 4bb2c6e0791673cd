// The console's cartridge header, with which every program the console
// starts begins: the emulator core does, an IPL ROM does not. The page
// takes it as a note on a picked file, never as a reason to refuse one.
#pragma once

#include <cstddef>
#include <string>

// The bytes the header spans from the start of a file, and its title's.
inline constexpr std::size_t console_header_size = 0xC0;
inline constexpr std::size_t console_title_size = 12;

struct console_header {
  // Its fixed byte and its complement check are as the console wants them.
  bool passes = false;
  // The title's bytes up to the first NUL, which pads it; empty where the
  // check fails.
  std::string title;
};

// The header at the start of a file whose first `length` bytes are `bytes`:
// a file shorter than the header has none that passes.
console_header read_console_header(const unsigned char* bytes, std::size_t length);
