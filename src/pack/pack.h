// One run of the packer from a configuration path to a finished image: read
// the configuration, check that it is complete, write the image.
#pragma once

#include "common/disk.h"
#include "common/failure.h"
#include "config/run_context.h"

// Reads the configuration into `context`, which starts as a fresh
// run_context, and checks that it is complete: everything before the image.
failure read_and_check(const char* config_path, disk& files, run_context& context);

// read_and_check, then the image.
failure pack(const char* config_path, disk& files, run_context& context);
