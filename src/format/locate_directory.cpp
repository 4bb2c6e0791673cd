/*
 * Chooses between checking a given position and searching the whole image, then turns the finder's
 * status into a failure that carries the image's name.
 */
#include "format/locate_directory.h"

failure locate_directory(const std::string& name, image_source& image, const std::uint64_t* at,
                         found_directory& found, search_observer* observer) {
  // Tested first, because both ways below would report an empty image as merely having no
  // directory.
  if (image.size() == 0) return {failure_kind::image_empty, 0, name};
  // The observer goes to the search alone; a given position is checked without it.
  const find_status status = at != nullptr ? directory_at(image, *at, found)
                                           : find_directory(image, found, search_block, observer);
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
  return {};
}

failure no_image_failure(no_image why, const std::string& name) {
  return {
      why == no_image::not_a_file ? failure_kind::image_not_a_file : failure_kind::image_not_found,
      0, name};
}
