// Writing an unpacked folder: the files of a plan, copied out of the image
// into a new folder that takes its name only when it is complete.
#pragma once

#include <string>

#include "common/disk.h"
#include "common/failure.h"
#include "unpack/unpack_plan.h"

// Creates the folder `dir` through `files`, holding QUENTARO.CFG and every
// file of the plan; `dir` must not exist, and `image_name` names the image
// in a read error. On any failure nothing is left behind; an interrupt
// removes the folder too, before it ends the run.
failure write_unpacked_folder(disk& files, image_source& image, const std::string& image_name,
                              const unpack_plan& plan, const std::string& dir);
