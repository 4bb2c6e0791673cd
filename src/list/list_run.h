// quentaro-list's run on a host, from its command line to how it ends, with
// the console check's answer given, so that a test can run it either way.
#pragma once

#include "tool/console.h"

// The whole run: help, version or a listing, and its end on `streams`. The
// status main returns.
int run_list(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams);
