/*
 * Copies the planned spans of an image into a new folder, then writes the configuration text and
 * commits. Each step reports whether reading or writing failed, so that the final message names
 * either the image or the folder. The first failure stops the remaining files, and the commit is
 * reached only when every file has been written and closed.
 */
#include "unpack/unpack_folder.h"

#include <algorithm>
#include <cstdint>

#include "common/memory.h"
#include "config/run_context.h"

namespace {

constexpr std::size_t copy_chunk = std::size_t{1} << 20;

enum class written { done, cannot_read, cannot_write };

// The && chain stops at the first failing step, and a failed close counts as a failed write.
written write_file(output_folder& folder, const char* name, const void* bytes, std::size_t size) {
  const bool done = folder.create_file(name) && folder.write(bytes, size) && folder.close_file();
  return done ? written::done : written::cannot_write;
}

// One buffer for every copy, taken before anything is made.
struct copy_buffer {
  taken_array<char> bytes = take_array<char>(copy_chunk);
  std::size_t size() const { return copy_chunk; }
  char* data() const { return bytes.get(); }
};

written copy_span(output_folder& folder, image_source& image, const unpacked_file& span,
                  copy_buffer& buffer) {
  if (!folder.create_file(span.name.c_str())) return written::cannot_write;
  for (std::uint64_t done = 0; done < span.size;) {
    // A span of 2.5 MiB goes as 1 MiB, 1 MiB and 512 KiB; an empty span skips the loop and leaves
    // an empty file.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), span.size - done));
    if (!image.read(span.offset + done, buffer.data(), count)) return written::cannot_read;
    if (!folder.write(buffer.data(), count)) return written::cannot_write;
    done += count;
  }
  return folder.close_file() ? written::done : written::cannot_write;
}

written write_all_files(output_folder& folder, image_source& image, const unpack_plan& plan,
                        copy_buffer& buffer) {
  written w = copy_span(folder, image, plan.core, buffer);
  if (w == written::done) w = copy_span(folder, image, plan.ipl_rom, buffer);
  // Testing `w` first keeps a failed core or IPL ROM copy from being overwritten by a later
  // result.
  for (int k = 0; w == written::done && k < plan.directory.title_count; ++k) {
    w = copy_span(folder, image, plan.tapes[k], buffer);
  }
  if (w == written::done) {
    w = write_file(folder, default_config_path, plan.config.data(), plan.config.size());
  }
  return w;
}

// DIR without separators at its end, which name no other folder.
std::string folder_target(const std::string& dir) {
  // "out//" becomes "out", while "/" stays as it is because the last character is never removed.
  std::string target = dir;
  while (target.size() > 1 && is_path_separator(target.back())) target.pop_back();
  return target;
}

}  // namespace

failure write_unpacked_folder(disk& files, image_source& image, const std::string& image_name,
                              const unpack_plan& plan, const std::string& dir) {
  // A name given with a separator at its end is the same name: a file or a
  // link there is as taken as without it.
  const std::string target = folder_target(dir);
  if (files.is_taken(target.c_str())) return {failure_kind::folder_exists, 0, dir};
  copy_buffer buffer;
  // Checked before the folder is created, so running out of memory here leaves nothing to remove.
  if (buffer.data() == nullptr) return {failure_kind::no_memory_to_read, 0, image_name};
  const taken_object<output_folder> folder = files.create_folder(target.c_str());
  if (folder == nullptr) return {failure_kind::cannot_create_folder, 0, dir};
  // Every way out below leaves nothing: the folder is removed unless committed.
  switch (write_all_files(*folder, image, plan, buffer)) {
    case written::done:
      break;
    case written::cannot_read:
      return {failure_kind::cannot_read, 0, image_name};
    case written::cannot_write:
      return {failure_kind::cannot_write_folder, 0, dir};
  }
  if (!folder->commit()) {
    // The name may have been taken during the copy, after the first check; that is reported as an
    // existing folder, not as a write error.
    if (files.is_taken(target.c_str())) return {failure_kind::folder_exists, 0, dir};
    return {failure_kind::cannot_write_folder, 0, dir};
  }
  return {};
}
