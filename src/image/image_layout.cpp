/*
 * Works out, from the context's records and sizes alone, the directory and the size of the image.
 */
#include "image/image_layout.h"

#include "format/directory_entry.h"

image_layout layout_of(const run_context& context) {
  image_layout layout;
  found_directory& directory = layout.directory;
  const int n = context.catalogue.title_count();
  directory.at = context.core_size + context.ipl_rom_size;
  directory.title_count = n;
  for (int k = 0; k < n; ++k) encode_entry(context.catalogue.records[k], n, directory.entries[k]);
  // Entry n follows the last title's, so n titles fill n + 1 entries.
  encode_end_entry(n, context.tape_total, directory.entries[n]);
  layout.size = directory.at + directory_offset(n, context.tape_total);
  return layout;
}
