// quentaro-unpack's run on a host, from its command line to how it ends, with
// the console check's answer given, so that a test can run it either way.
#pragma once

#include "tool/console.h"

// The whole run: help, version or an unpack, and its end on `streams`. The
// status main returns.
int run_unpack(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams);
