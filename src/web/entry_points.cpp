// The module's entry points for the page: pack the folder the page holds,
// and list one image. Each call is a whole run, as one run of a tool is: it
// keeps nothing once it returns, and tells the page what happened through
// the host's functions.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/key_names.h"
#include "config/run_context.h"
#include "driver/pack.h"
#include "image/directory_entry.h"
#include "list/directory_finder.h"
#include "list/list_image.h"
#include "web/folder_disk.h"
#include "web/host.h"
#include "web/host_image.h"

#define QUENTARO_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

void report_outcome(const failure& f) {
  const std::string message = format_message(f);
  host_outcome(static_cast<int>(f.kind), f.line, f.text.data(), f.text.size(), message.data(),
               message.size());
}

void report_key(int title, int slot, const key_name* key) {
  if (key != nullptr) host_button(title, slot, key->name, std::strlen(key->name));
}

std::size_t stored_name_length(const char* name) {
  std::size_t length = 0;
  while (length < name_length && name[length] != '\0') ++length;
  return length;
}

void report_source(int role, int title, const char* path, std::uint64_t size) {
  std::string key;
  folder_key(path, key);  // the run found the file, so the path names one
  host_source(role, title, key.data(), key.size(), static_cast<double>(size));
}

// What a packed configuration holds, for the page's form and its picture
// of the image.
void report_packed(const run_context& context) {
  const title_catalogue& catalogue = context.catalogue;
  const int n = catalogue.title_count();
  const double directory_size = static_cast<double>((n + 1) * entry_size);
  const double directory_at = static_cast<double>(context.core_size + context.ipl_rom_size);
  host_layout(static_cast<double>(context.core_size), static_cast<double>(context.ipl_rom_size),
              directory_at, directory_size,
              directory_at + directory_size + static_cast<double>(context.tape_total));
  report_source(0, -1, context.core_path, context.core_size);
  report_source(1, -1, context.ipl_rom_path, context.ipl_rom_size);
  for (int k = 0; k < n; ++k) {
    const title_record& title = catalogue.records[k];
    std::uint64_t bytes = 0;
    for (int i = 0; i < title.tape_count; ++i) {
      report_source(2, k, title.tape_paths[i], title.tape_sizes[i]);
      bytes += title.tape_sizes[i];
    }
    host_title(k, title.name, stored_name_length(title.name),
               directory_offset(n, title.data_offset), static_cast<double>(bytes));
    for (int slot = 0; slot < slot_spare; ++slot) {
      if (title.key_mask[slot] != 0) {
        report_key(k, slot, key_at(title.key_row[slot], title.key_mask[slot]));
      }
    }
  }
}

// What quentaro-list prints on standard error, and its status.
int report_unlisted(const failure& f) {
  const std::string message = format_message(f);
  host_listing(false, message.data(), message.size());
  return -1;
}

void report_listed(const found_directory& directory, std::uint64_t image_size) {
  const int n = directory.title_count;
  host_layout(-1, -1, static_cast<double>(directory.at), static_cast<double>((n + 1) * entry_size),
              static_cast<double>(image_size));
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* entry = directory.entries[k];
    const std::uint32_t at = entry_offset(entry);
    const char* name = reinterpret_cast<const char*>(entry);
    host_title(k, name, stored_name_length(name), at, entry_offset(directory.entries[k + 1]) - at);
    for (int slot = 0; slot < slot_spare; ++slot) {
      report_key(k, slot, slot_key(entry_key_slot(entry, slot)));
    }
  }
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
  if (f) return -1;
  report_packed(*context);
  return 0;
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
