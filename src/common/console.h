// How a tool ends, said in one place: its failure's message, or, in a window
// of its own, a line on what it did and a wait for Enter before the window
// closes. Started from Explorer, a console program is alone on a new console
// that goes with it; from a console, a script or a pipe nothing of this shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/failure.h"

// The streams a tool ends on: its standard ones, or a test's files.
struct tool_streams {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// What the packer and the unpacker did, for a window of their own.
std::string packed_line(const std::string& config_path, int title_count, std::uint64_t image_size);
std::string unpacked_line(const std::string& image_name, const std::string& folder,
                          int title_count);

// Help or version text on standard output, checked as a file is: a full
// disk is cannot_write_help.
failure print_text(const std::string& text);

// Ends a run: the failure's message on `err`, or else `done` on `out` when
// `alone` on its console; then, alone, a line asking for Enter and a wait for
// it (or for the end of the input). The status main returns: 0, or -1 after
// a message.
int end_run(const failure& f, const std::string& done, bool alone, const tool_streams& streams);
