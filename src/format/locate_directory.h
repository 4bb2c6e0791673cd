// Where an image's directory is, as the lister and the unpacker both find
// it: the search, or the position given with --at, checked by the same
// rules; and the failure that says why there is none, or no image.
#pragma once

#include <cstdint>
#include <string>

#include "common/disk.h"
#include "common/failure.h"
#include "format/directory_finder.h"

// Finds the directory of `image`, called `name` in a failure's message; `at`,
// when given, is where it must begin instead of where the search finds it.
// `observer`, when given, is told of the bytes that the search reads.
failure locate_directory(const std::string& name, image_source& image, const std::uint64_t* at,
                         found_directory& found, search_observer* observer = nullptr);

// Why there is no image `name` to look in, as open_image said.
failure no_image_failure(no_image why, const std::string& name);
