// One run of the packer from a configuration path to a finished image: read
// the configuration, check that it is complete, write the image.
#pragma once

#include "common/disk.h"
#include "common/failure.h"

failure pack(const char* config_path, disk& files);
