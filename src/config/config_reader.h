// The configuration reader: one pass over the configuration's lines that
// fills the run-wide context, measuring each named file as its line is read.
#pragma once

#include "common/disk.h"
#include "common/failure.h"
#include "config/run_context.h"

// Reads lines until the end of the configuration. Returns the first error,
// or no failure when the end was reached; `config_path` names the
// configuration in a read error's message.
failure read_configuration(line_source& lines, const char* config_path, run_context& context,
                           disk& files);
