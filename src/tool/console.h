// How a tool ends, said in one place: its failure's message, or, in a window
// of its own, a line on what it did and a wait for Enter before the window
// closes; and after either, for a person, the notes on it. Started from
// Explorer, a console program is alone on a new console that goes with it;
// from a console, a script or a pipe the line and the wait do not show, and
// from a script, a file or a pipe no note does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/memory.h"
#include "notes/note.h"

// Room kept from the start of a run for the message that ends it: taken
// first thing, and given back just before that message is made, so that a
// run whose memory ran out can still make and print it.
class message_room {
 public:
  message_room();
  bool held() const { return room_ != nullptr; }
  void give_back() { room_.reset(); }

 private:
  taken_array<char> room_;
};

// For a run that could not even take its room: a fixed line, and -1.
int end_run_without_room();

// The streams a tool ends on: its standard ones, or a test's files.
struct tool_streams {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// What the packer and the unpacker did, for a window of their own: the
// image's path where it went, and the configuration's as it was given.
std::string packed_line(const std::string& image, const std::string& config_path, int title_count,
                        std::uint64_t image_size);
std::string unpacked_line(const std::string& image_name, const std::string& folder,
                          int title_count);

// Text on a stream: on a console through its wide call, so that names read
// as they were written (write_to_console), anywhere else its bytes as they
// are. False when not all of it could be written.
bool write_text(const std::string& text, std::FILE* stream);

// Help or version text on `out`, standard output, checked as a file is: a
// full disk is cannot_write_help.
failure print_text(const std::string& text, std::FILE* out);

// The notes a run can say on its end, found only once a person is known to
// read them: never on the way of the run, nor for a pipe, a file or a script.
class run_notes {
 public:
  virtual ~run_notes() = default;
  virtual std::vector<note> find(const failure& f) = 0;
};

// Ends a run: the failure's message on `err` (made once `room` is given
// back), or else `done` on `out` when `alone` on its console; then, for a
// person (`alone`, or `err` a terminal or a console), the notes on `err`, in
// the user's language; then, alone, a line asking for Enter and a wait for
// it (or for the end of the input). The status main returns: 0, or -1 after
// a message, notes or none.
int end_run(message_room& room, const failure& f, const std::string& done, bool alone,
            const tool_streams& streams, run_notes* notes = nullptr);
