// Writing an unpacked folder: the files of a plan, copied out of the image
// into a new folder that takes its name only when it is complete.
#pragma once

#include <string>

#include "common/failure.h"
#include "list/image_source.h"
#include "unpack/unpack_plan.h"

// Creates the folder `dir`, which must not exist, holding QUENTARO.CFG and
// every file of the plan; `image_name` names the image in a read error. On
// any failure, and when interrupted, nothing is left behind.
failure write_unpacked_folder(image_source& image, const std::string& image_name,
                              const unpack_plan& plan, const std::string& dir);
