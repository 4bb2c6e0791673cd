// The module's entry points for the page: pack the folder the page holds,
// and list one image. Each call is a whole run, as one run of a tool is: it
// keeps nothing once it returns, and tells the page what happened through
// the host's functions.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/run_context.h"
#include "format/directory_entry.h"
#include "format/directory_finder.h"
#include "format/key_names.h"
#include "format/name_text.h"
#include "image/image_layout.h"
#include "list/list_image.h"
#include "list/listing.h"
#include "notes/find_notes.h"
#include "pack/pack.h"
#include "web/folder_disk.h"
#include "web/host.h"
#include "web/host_image.h"
#include "web/outcome.h"

namespace {

void report_key(int title, int slot, const key_name* key) {
  if (key != nullptr) host_button(title, slot, key->name, std::strlen(key->name));
}

// What quentaro-list prints on standard error, and its status.
int report_unlisted(const failure& f) {
  report_outcome(f);  // its kind, for the page's own words
  const std::string message = format_message(f);
  host_listing(false, message.data(), message.size());
  return -1;
}

// A title's name as runs of text and of bytes that are not text.
void report_name_runs(int title, const std::uint8_t* name, std::size_t length) {
  std::size_t at = 0;
  while (at < length) {
    const bool text = text_character_at(name, length, at) > 0;
    std::size_t end = at;
    while (end < length) {
      const std::size_t character = text_character_at(name, length, end);
      if ((character > 0) != text) break;
      end += text ? character : 1;
    }
    host_name_run(title, text, static_cast<int>(at), static_cast<int>(end - at));
    at = end;
  }
}

// The titles as their directory entries hold them: the one way the page
// learns of titles, whether the entries were read from an image or encoded
// from a configuration.
void report_entries(const found_directory& directory) {
  for (int k = 0; k < directory.title_count; ++k) {
    const std::uint8_t* entry = directory.entries[k];
    const std::uint32_t at = entry_offset(entry);
    const char* name = reinterpret_cast<const char*>(entry);
    const std::size_t length = stored_name_length(entry);
    host_title(k, name, length, at, entry_offset(directory.entries[k + 1]) - at);
    report_name_runs(k, entry, length);
    for (int slot = 0; slot < slot_spare; ++slot) {
      report_key(k, slot, slot_key(entry_key_slot(entry, slot)));
    }
  }
}

void report_layout(double core_size, double ipl_rom_size, const found_directory& directory,
                   std::uint64_t image_size) {
  host_layout(core_size, ipl_rom_size, static_cast<double>(directory.at),
              static_cast<double>((directory.title_count + 1) * entry_size),
              static_cast<double>(tape_data_size(directory)), static_cast<double>(image_size));
}

// A file the configuration named, with its size in the folder now: 0 for
// one that is missing, or that the run stopped at.
void report_source(host_role role, int title, const char* path, folder_disk& files) {
  std::string key;
  if (!folder_key(path, key)) key = path;
  host_source(role, title, key.data(), key.size(), static_cast<double>(files.file_size(path)));
}

// Whether the refusal is of the configuration itself, which then names no
// file: not there, or not read. Any other read refused is about its file.
bool configuration_refused(const failure& f) {
  return f.kind == failure_kind::config_not_found ||
         (f.kind == failure_kind::cannot_read && f.subject.kind == subject_kind::none);
}

// Whether the refusal is that the core is not there.
bool core_missing(const failure& f) {
  return f.subject.kind == subject_kind::core &&
         (f.kind == failure_kind::core_not_found || f.kind == failure_kind::cannot_find);
}

// After a refusal, a core that is not there is named only when the refusal
// is about it: without a CORE line, the path is the default's.
void report_sources(const failure& f, const run_context& context, folder_disk& files) {
  if (configuration_refused(f)) return;
  if (!f || core_missing(f) || files.file_size(context.core_path) > 0) {
    report_source(role_core, -1, context.core_path, files);
  }
  if (context.ipl_rom_path[0] != '\0') report_source(role_ipl_rom, -1, context.ipl_rom_path, files);
  const title_catalogue& catalogue = context.catalogue;
  for (int k = 0; k < catalogue.title_count(); ++k) {
    const title_record& title = catalogue.records[k];
    for (int i = 0; i < title.tape_count; ++i)
      report_source(role_tape, k, title.tape_paths[i], files);
  }
}

// What a packed configuration holds, for the page's form and its picture of
// the image; after a refusal, what it named up to the refused line.
void report_packed(const failure& f, const run_context& context, folder_disk& files) {
  const image_layout layout = layout_of(context);
  if (!f) {
    report_layout(static_cast<double>(context.core_size), static_cast<double>(context.ipl_rom_size),
                  layout.directory, layout.size);
  }
  report_entries(layout.directory);
  report_sources(f, context, files);
}

// The notes on the run's end, as the tools find them in a folder; the page
// says those it knows of in its own words.
void report_notes(const failure& f, const run_context& context, folder_disk& files) {
  for (const note& n : find_notes(f, context, {default_config_path, {}, false}, files)) {
    std::string arguments;
    for (const std::string& argument : n.arguments) arguments.append(argument).push_back('\0');
    host_note(static_cast<int>(n.kind), arguments.data(), arguments.size());
  }
}

void report_listed(const found_directory& directory, std::uint64_t image_size) {
  report_layout(-1, -1, directory, image_size);
  report_entries(directory);
}

}  // namespace

// Room for the text the page hands to a call, and its release.
QUENTARO_EXPORT(allocate) void* allocate(std::size_t size) { return std::malloc(size); }
QUENTARO_EXPORT(release) void release(void* bytes) { std::free(bytes); }

// The key name table, for the page's button menus and key picker.
QUENTARO_EXPORT(key_table) void key_table() {
  for (const key_name& key : key_names)
    host_key(key.name, std::strlen(key.name), key.row, key.mask);
}

// quentaro-pack run in the folder the host holds. Returns 0 when the image
// was written, as the tool's exit status is.
QUENTARO_EXPORT(pack_folder) int pack_folder() {
  folder_disk files;
  const auto context = std::make_unique<run_context>();  // about 70 KiB: kept off the stack
  const failure f = pack(default_config_path, files, *context);
  report_outcome(f);
  report_packed(f, *context, files);
  report_notes(f, *context, files);
  return f ? -1 : 0;
}

// What quentaro-pack run in the folder would find before it writes: the
// same refusal, or what the configuration holds, without reading a file's
// bytes. The page fills its form from it while the image is made.
QUENTARO_EXPORT(check_folder) int check_folder() {
  folder_disk files;
  const auto context = std::make_unique<run_context>();
  const failure f = read_and_check(default_config_path, files, *context);
  report_outcome(f);
  report_packed(f, *context, files);
  report_notes(f, *context, files);
  return f ? -1 : 0;
}

// quentaro-list run on the host's file of this name, the name being how the
// listing calls it. Returns 0 when it was listed.
QUENTARO_EXPORT(list_file) int list_file(const char* name, std::size_t length) {
  const std::string path(name, length);
  const int id = host_find(name, length);
  if (id < 0) return report_unlisted({failure_kind::image_not_found, 0, path});
  host_image image(id);
  found_directory directory;
  std::string listing;
  if (const failure f = list_image(path, image, nullptr, listing, &directory)) {
    return report_unlisted(f);
  }
  host_listing(true, listing.data(), listing.size());
  report_listed(directory, image.size());
  return 0;
}
