/*
 * Turns a run's outcome into its status, freeing a 64 KiB reserve before it builds a failure's
 * text.
 */
#include "common/run_end.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// More than any message and what making it costs.
constexpr std::size_t room_size = std::size_t{64} * 1024;

}  // namespace

message_room::message_room() : room_(take_array<char>(room_size)) {}

int end_run(const failure& f, message_room& room) {
  if (!f) return 0;
  // The string that format_message returns may need this memory.
  room.give_back();
  const std::string message = format_message(f);
  std::fwrite(message.data(), 1, message.size(), stderr);
  return -1;
}

int end_run_without_room() {
  // A literal needs no string allocated.
  std::fputs("Not enough memory to start\n", stderr);
  return -1;
}
