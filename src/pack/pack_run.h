// quentaro-pack's run on a host, from its command line to how it ends, with
// the console check's answer given, so that a test can run it either way.
#pragma once

#include <string>

#include "tool/console.h"

// Where a pack runs. Started from Explorer with a configuration's path, as
// when one is dropped on the .exe, the current folder is none the user chose:
// the pack then runs in the configuration's folder, where its relative paths
// and its image belong.
struct pack_place {
  std::string folder;       // entered first, as written up to its last separator; empty to stay
  std::string config_path;  // the configuration as named from there
};

// For the configuration `argument` names (null when none is given): its
// folder when `alone` on the console, or else the current folder.
pack_place place_of_pack(bool alone, const char* argument);

// The whole run: help, version or a pack, and its end on `streams`. The
// status main returns.
int run_pack(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams);
