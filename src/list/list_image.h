// One listing of an image as quentaro-list gives it: the text for standard
// output when the directory is found, or the one message for standard error.
#pragma once

#include <cstdint>
#include <string>

#include "list/directory_finder.h"
#include "list/image_source.h"

struct list_outcome {
  bool listed = false;
  std::string text;  // the listing when listed, otherwise the message
};

// What the lister says when the image named so cannot be opened.
list_outcome image_not_found(const std::string& name);

// Lists `image`, called `name` in every line; `at`, when given, is where the
// directory must begin instead of where the search finds it; `found`, when
// given, receives the directory when it is listed.
list_outcome list_image(const std::string& name, image_source& image, const std::uint64_t* at,
                        found_directory* found = nullptr);
