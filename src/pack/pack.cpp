#include "pack/pack.h"

#include <memory>

#include "config/config_reader.h"
#include "config/run_context.h"
#include "image/image_writer.h"

namespace {

// The configuration stays open only while it is read, and is closed on every
// way out of here.
failure read_all(const char* config_path, run_context& context, disk& files) {
  taken_object<line_source> lines = files.open_lines(config_path);
  if (lines == nullptr) return {failure_kind::config_not_found, 0, config_path};
  return read_configuration(*lines, config_path, context, files);
}

failure check_complete(const run_context& context) {
  const title_catalogue& catalogue = context.catalogue;
  if (catalogue.title_count() == 0) {
    return {failure_kind::no_title, context.line_number, {}, about_titles};
  }
  if (catalogue.records[catalogue.current].tape_count == 0) {
    return {failure_kind::no_tape_image, context.line_number, {}, about_tapes(catalogue.current)};
  }
  return {};
}

}  // namespace

failure read_and_check(const char* config_path, disk& files, run_context& context) {
  if (failure f = read_all(config_path, context, files)) return f;
  if (failure f = check_complete(context)) return f;
  // The default core has no line of its own, so it is measured here; a
  // configured one is measured again.
  context.core_size = files.file_size(context.core_path);
  if (context.core_size == 0) {
    return {failure_kind::core_not_found, 0, context.core_path, about_core};
  }
  if (context.ipl_rom_path[0] == '\0') return {failure_kind::no_ipl_rom, 0, {}, about_ipl_rom};
  return {};
}

failure pack(const char* config_path, disk& files, run_context& context) {
  if (failure f = read_and_check(config_path, files, context)) return f;
  return write_image(context, files);
}
