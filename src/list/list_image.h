// One listing of an image as quentaro-list gives it: the text for standard
// output when the directory is found, or the failure that says why not.
#pragma once

#include <cstdint>
#include <string>

#include "common/disk.h"
#include "common/failure.h"
#include "format/directory_finder.h"

// Lists `image`, called `name` in every line, into `listing`; `at`, when
// given, is where the directory must begin instead of where the search finds
// it; `found`, when given, receives the directory when it is listed.
failure list_image(const std::string& name, image_source& image, const std::uint64_t* at,
                   std::string& listing, found_directory* found = nullptr);
