#include "list/list_image.h"

#include "list/directory_finder.h"
#include "list/listing.h"

failure list_image(const std::string& name, image_source& image, const std::uint64_t* at,
                   std::string& listing, found_directory* found) {
  if (image.size() == 0) return {failure_kind::image_empty, 0, name};
  found_directory directory;
  const find_status status =
      at != nullptr ? directory_at(image, *at, directory) : find_directory(image, directory);
  switch (status) {
    case find_status::found:
      break;
    case find_status::read_error:
      return {failure_kind::cannot_read, 0, name};
    case find_status::no_memory:
      return {failure_kind::no_memory_to_read, 0, name};
    case find_status::not_found:
      if (at != nullptr) {
        failure f{failure_kind::no_directory_at, 0, name};
        f.position = *at;
        return f;
      }
      return {failure_kind::no_directory, 0, name};
  }
  if (found != nullptr) *found = directory;
  listing = format_listing(name, directory, image.size());
  return {};
}
