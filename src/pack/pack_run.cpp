#include "pack/pack_run.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "common/default_names.h"
#include "common/disk.h"
#include "config/run_context.h"
#include "image/image_layout.h"
#include "notes/find_notes.h"
#include "pack/pack.h"
#include "platform/native_file.h"
#include "platform/std_disk.h"
#include "tool/help_switch.h"
#include "tool/tool_options.h"

namespace {

constexpr char about[] =
    "\n"
    "Packs a cartridge image from a configuration: the emulator core, the IPL ROM\n"
    "and the tapes of up to 16 titles, each file named by a line of it.\n"
    "\n";
constexpr char after[] =
    "\n"
    "The image is QUENTARO.GBA in the current folder, replaced if it is there.\n"
    "Relative paths in the configuration are taken from the current folder too.\n";
constexpr char config_operand[] = "CONFIG";

std::string help() {
  const std::size_t column = help_column(tool_id::pack, config_operand);
  return QUENTARO_PACK_USAGE + std::string(about) +
         help_row(config_operand,
                  "the configuration; QUENTARO.CFG in the current folder by default", column) +
         option_rows(tool_id::pack, column) + after;
}

// The first argument is always the configuration's path: an option only when
// no file of that name is there.
tool_option what_is_asked(const std::string& first) {
  const tool_option option = option_spelled(tool_id::pack, first);
  return option != tool_option::none && !names_a_file(first) ? option : tool_option::none;
}

failure enter_folder(const pack_place& place, const std::string& named) {
  if (place.folder.empty()) return {};
  std::error_code error;
  std::filesystem::current_path(native_path(place.folder.c_str()), error);
  if (error) return {failure_kind::cannot_enter_folder, 0, named};
  return {};
}

// On Windows a configuration can be dropped on the .exe, which a note on
// where paths are read from can say.
#if defined(_WIN32)
constexpr bool configuration_can_be_dropped = true;
#else
constexpr bool configuration_can_be_dropped = false;
#endif

// The folder a configuration was looked for in, as a person reads it.
std::string folder_looked_in(const std::string& config_path) {
  std::error_code error;
  const std::filesystem::path path =
      std::filesystem::absolute(native_path(config_path.c_str()), error);
  if (error) return {};
#if defined(_WIN32)
  const std::u8string folder = path.lexically_normal().parent_path().u8string();
  return {folder.begin(), folder.end()};
#else
  return path.lexically_normal().parent_path().string();
#endif
}

// A pack, and the notes on how it ended: its disk and its context outlive
// the run, for the notes to look at.
class pack_job : public run_notes {
 public:
  pack_job(const char* argument, bool alone)
      : place_(place_of_pack(alone, argument)),
        named_(argument != nullptr ? argument : default_config_path) {}

  // `done` names the image where it went, and the configuration as the
  // command line did.
  failure run(std::string& done) {
    if (failure f = enter_folder(place_, named_)) return f;
    // About 70 KiB of fixed tables: kept off the stack.
    context_ = take_object<run_context>();
    if (context_ == nullptr) return {failure_kind::no_memory_to_read, 0, place_.config_path};
    if (failure f = pack(place_.config_path.c_str(), files_, *context_)) return f;
    done = packed_line(place_.folder + image_path, named_, context_->catalogue.title_count(),
                       layout_of(*context_).size);
    return {};
  }

  std::vector<note> find(const failure& f) override {
    if (context_ == nullptr) return {};
    note_place where{place_.config_path, {}, configuration_can_be_dropped};
    if (f.kind == failure_kind::config_not_found)
      where.looked_in = folder_looked_in(where.config_path);
    return find_notes(f, *context_, where, files_);
  }

 private:
  pack_place place_;
  std::string named_;
  std_disk files_;
  taken_object<run_context> context_;
};

}  // namespace

pack_place place_of_pack(bool alone, const char* argument) {
  if (!alone || argument == nullptr) {
    return {{}, argument != nullptr ? argument : default_config_path};
  }
  const std::string path = argument;
  const std::size_t length = folder_length(path);
  // A path that ends at its folder names no file in it: refused where it is.
  if (length == 0 || length == path.size()) return {{}, path};
  // A configuration named from the current folder is named again from its own.
  const bool absolute = native_path(argument).is_absolute();
  return {path.substr(0, length), absolute ? path : path.substr(length)};
}

int run_pack(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams) {
  const char* argument = argc > 1 ? argv[1] : nullptr;
  failure f;
  std::string done;
  switch (what_is_asked(argument ? argument : default_config_path)) {
    case tool_option::help:
      f = print_text(help(), streams.out);
      break;
    case tool_option::version:
      f = print_text(version_line(tool_id::pack), streams.out);
      break;
    default: {
      pack_job job(argument, alone);
      f = job.run(done);
      return end_run(room, f, done, alone, streams, &job);
    }
  }
  return end_run(room, f, done, alone, streams);
}
