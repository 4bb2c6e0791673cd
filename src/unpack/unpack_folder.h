// Writing an unpacked folder: the files of a plan, copied out of the image
// into a new folder that takes its name only when it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "common/disk.h"
#include "common/failure.h"
#include "unpack/unpack_plan.h"

// The whole of an unpack once its files are open: plan_unpack's plan, then
// the folder `dir`, made through `files`, holding QUENTARO.CFG and every
// file of the plan; `dir` must not exist, and `image_name` names the image
// in a read error. Without `at`, in the search's one pass over the image:
// the folder is written from the bytes as the search reads them; with it,
// by the same writer, once the position is checked. On any failure nothing
// is left behind; an interrupt removes the folder too, before it ends the
// run.
failure unpack_image(disk& files, image_source& image, const std::string& image_name,
                     const std::uint64_t* at, given_part which, image_source& given,
                     const std::string& given_name, const std::string& dir, unpack_plan& plan);
