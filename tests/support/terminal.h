// A tool run in a terminal of its own, as a person runs it: what the
// terminal shows, and Enter typed when a window of its own asks for it.
#pragma once

#include <string>
#include <vector>

#include "support/run_tool.h"

// What a tool in a window of its own asks before it closes.
inline const std::string enter_prompt = "Press Enter to close this window.\n";

// What a terminal shows of what is written to it, Wine's console's writes
// among them: a character at a time between control sequences, with a move
// to the right for a space, and no carriage returns.
std::string shown(const std::string& raw);

// Runs a tool in a terminal of its own, with these variables in its
// environment (run_options' environment), types Enter once the prompt
// shows (if it does), and returns what the terminal showed.
run_result in_terminal(const std::string& cwd, const std::string& program,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {});
