// The cartridge image writer: the core, the IPL ROM, the title directory with
// its end entry, then every tape image, into "QUENTARO.GBA".
#pragma once

#include "common/disk.h"
#include "common/failure.h"
#include "config/run_context.h"

// Writes the image of a checked context. On any failure no image is left
// behind and an earlier one stays as it was.
failure write_image(const run_context& context, disk& files);
