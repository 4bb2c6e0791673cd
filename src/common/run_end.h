// How each tool's run ends: room kept from its start for the message that
// ends it, and the one place that prints that message and picks the status.
#pragma once

#include "common/failure.h"
#include "common/memory.h"

// Taken first thing, given back just before the last message is made, so
// that a run whose memory ran out can still make and print it.
class message_room {
 public:
  message_room();
  bool held() const { return room_ != nullptr; }
  void give_back() { room_.reset(); }

 private:
  taken_array<char> room_;
};

// 0 for no failure; otherwise its message on standard error, and -1. A run
// that could not even take its room says so in a fixed line.
int end_run(const failure& f, message_room& room);
int end_run_without_room();
