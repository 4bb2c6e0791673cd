// The cartridge image writer: the core, the IPL ROM, the title directory with
// its end entry, then every tape image, into "QUENTARO.GBA".
#pragma once

#include "common/disk.h"
#include "common/failure.h"
#include "config/run_context.h"

// Writes the image of the `title_count` titles of a checked context. On any
// failure no image is left behind and an earlier one stays as it was.
failure write_image(const run_context& context, int title_count, disk& files);
