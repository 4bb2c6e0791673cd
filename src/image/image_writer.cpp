/*
 * Writes the cartridge image in one forward pass over a single output. The layout is worked out
 * first, because the directory goes out ahead of the tapes it describes. The parts are then
 * appended in the order the layout counts on, and the first failure ends the run before the
 * commit.
 */
#include "image/image_writer.h"

#include <cstdint>

#include "common/default_names.h"
#include "format/directory_entry.h"
#include "image/append_file.h"
#include "image/image_layout.h"

namespace {

failure write_directory(output_file& output, const found_directory& directory) {
  // The end entry is written with the titles' own: 3 titles make 4 entries.
  if (!output.write(directory.entries, (directory.title_count + 1) * entry_size)) {
    return {failure_kind::cannot_write_output};
  }
  return {};
}

failure write_contents(output_file& output, const run_context& context, disk& files) {
  const image_layout layout = layout_of(context);
  const int title_count = layout.directory.title_count;
  // Shared by all the appends below, so its room is reused from file to file.
  whole_file_buffer buffer;
  if (failure f =
          append_file(output, buffer, files, context.core_path, context.core_size, about_core)) {
    return f;
  }
  if (failure f = append_file(output, buffer, files, context.ipl_rom_path, context.ipl_rom_size,
                              about_ipl_rom)) {
    return f;
  }
  if (failure f = write_directory(output, layout.directory)) return f;
  // Tapes follow title by title, in the order of the directory's entries.
  for (int k = 0; k < title_count; ++k) {
    const title_record& title = context.catalogue.records[k];
    for (int i = 0; i < title.tape_count; ++i) {
      if (failure f = append_file(output, buffer, files, title.tape_paths[i], title.tape_sizes[i],
                                  about_tape(k, i))) {
        return f;
      }
    }
  }
  return {};
}

}  // namespace

failure write_image(const run_context& context, disk& files) {
  taken_object<output_file> output = files.create_output(image_path);
  if (output == nullptr) return {failure_kind::cannot_create_output};
  if (failure f = write_contents(*output, context, files)) return f;
  // Reached only once all the contents are written.
  if (!output->commit()) return {failure_kind::cannot_write_output};
  return {};
}
