#include "list/list_image.h"

#include "list/directory_finder.h"
#include "list/listing.h"

list_outcome image_not_found(const std::string& name) {
  return {false, "Image file '" + name + "' was not found\n"};
}

list_outcome list_image(const std::string& name, image_source& image, const std::uint64_t* at,
                        found_directory* found) {
  if (image.size() == 0) return {false, "Image file '" + name + "' is empty\n"};
  found_directory directory;
  const find_status status =
      at != nullptr ? directory_at(image, *at, directory) : find_directory(image, directory);
  switch (status) {
    case find_status::found:
      break;
    case find_status::read_error:
      return {false, "Cannot read '" + name + "'\n"};
    case find_status::not_found:
      if (at != nullptr) {
        return {false,
                "No title directory at byte " + std::to_string(*at) + " of '" + name + "'\n"};
      }
      return {false, "No title directory found in '" + name + "'\n"};
  }
  if (found != nullptr) *found = directory;
  return {true, format_listing(name, directory, image.size())};
}
