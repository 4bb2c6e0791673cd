/*
 * Finds the directory, then formats it; a failed search leaves `listing` and `found` untouched,
 * because it fills a local directory first.
 */
#include "list/list_image.h"

#include "format/locate_directory.h"
#include "list/listing.h"

failure list_image(const std::string& name, image_source& image, const std::uint64_t* at,
                   std::string& listing, found_directory* found) {
  found_directory directory;
  if (failure f = locate_directory(name, image, at, directory)) return f;
  if (found != nullptr) *found = directory;
  listing = format_listing(name, directory, image.size());
  return {};
}
