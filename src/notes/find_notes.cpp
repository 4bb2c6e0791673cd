#include "notes/find_notes.h"

#include <algorithm>
#include <string_view>

#include "config/config_syntax.h"
#include "config/line_text.h"
#include "format/directory_entry.h"
#include "format/key_names.h"
#include "notes/near_name.h"

namespace {

// A key nearly so named is said only between names of three letters or
// more: one letter off F6 or CF is another key, not a slip.
constexpr std::size_t shortest_near_key = 3;

bool is_relative(std::string_view path) {
  if (path.empty() || is_path_separator(path[0])) return false;
#if defined(_WIN32)
  if (path.size() > 1 && path[1] == ':') return false;
#endif
  return true;
}

// Whether something stands at a path, as far as can be told.
bool is_there(path_kind kind) { return kind != path_kind::nothing && kind != path_kind::unknown; }

// Whether a folder part as written is the current folder: "", "./", ".//".
bool is_current_folder(std::string_view folder) {
  for (const char c : folder) {
    if (c != '.' && !is_path_separator(c)) return false;
  }
  return true;
}

void add(std::vector<note>& notes, note_kind kind, std::vector<std::string> arguments) {
  notes.push_back({kind, std::move(arguments)});
}

// A file in the path's folder whose name is nearly the one the path names.
void near_note(const std::string& path, disk& files, std::vector<note>& notes) {
  const std::string folder = path.substr(0, folder_length(path));
  std::vector<std::string> names;
  if (!files.file_names(folder.c_str(), names)) return;
  const int near = nearest_name(std::string_view(path).substr(folder.size()), names);
  if (near >= 0) add(notes, note_kind::near_name, {path, folder + names[near]});
}

// Why the file a line names was not found: quotes around it, what is
// there instead, folders parted as on Windows, the file beside a
// configuration elsewhere, or a name nearly its own.
void path_notes(const std::string& path, const note_place& place, disk& files,
                std::vector<note>& notes) {
  if (path.size() > 2 && path.front() == '"' && path.back() == '"') {
    add(notes, note_kind::in_quotes, {path, path.substr(1, path.size() - 2)});
    return;
  }
  switch (files.look_at(path.c_str())) {
    case path_kind::nothing:
      break;
    case path_kind::empty_file:
      add(notes, note_kind::empty_file, {path});
      return;
    case path_kind::folder:
      add(notes, note_kind::folder_named, {path});
      return;
    default:
      return;
  }
  // Written as on Windows, where this system takes '\\' as part of a name.
  if (!is_path_separator('\\') && path.find('\\') != std::string::npos) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const path_kind there = files.look_at(slashed.c_str());
    if (is_there(there)) {
      add(notes, note_kind::backslashes, {path, slashed});
      return;
    }
  }
  const std::string config_folder = place.config_path.substr(0, folder_length(place.config_path));
  if (is_relative(path) && !is_current_folder(config_folder)) {
    const path_kind beside = files.look_at((config_folder + path).c_str());
    if (is_there(beside)) {
      add(notes, place.can_drop ? note_kind::beside_config_drop : note_kind::beside_config,
          {path, config_folder});
      return;
    }
  }
  near_note(path, files, notes);
}

bool saved_as_utf16(const std::string& config_path, disk& files) {
  const taken_object<line_source> lines = files.open_lines(config_path.c_str());
  char line[line_capacity];
  if (lines == nullptr || lines->read_line(line) != line_read::line) return false;
  const auto first = static_cast<unsigned char>(line[0]);
  // A first byte of 0xFF or 0xFE is not the line's end: the second is there.
  return (first == 0xFF && static_cast<unsigned char>(line[1]) == 0xFE) ||
         (first == 0xFE && static_cast<unsigned char>(line[1]) == 0xFF);
}

std::string every_key_name() {
  std::string text;
  for (const key_name& key : key_names) {
    if (!text.empty()) text += ' ';
    text += key.name;
  }
  return text;
}

// A button line with no value, or with a key name that is none: the key
// it may mean, or all of them.
void key_notes(const failure& f, std::vector<note>& notes) {
  if (f.subject.kind != subject_kind::button) return;
  const std::string button = button_name(f.subject.slot);
  if (f.kind == failure_kind::unknown_key) {
    for (const usual_key_name& usual : usual_key_names) {
      if (same_text_ignoring_case(f.text.c_str(), usual.name)) {
        return add(notes, note_kind::usual_key_name, {button, f.text, usual.key});
      }
    }
    std::vector<std::string> names;
    for (const key_name& key : key_names) {
      if (std::string_view(key.name).size() >= shortest_near_key) names.emplace_back(key.name);
    }
    const int near = f.text.size() >= shortest_near_key ? nearest_name(f.text, names) : -1;
    if (near >= 0) return add(notes, note_kind::near_key_name, {button, f.text, names[near]});
  }
  add(notes, note_kind::key_names, {button, every_key_name()});
}

void config_notes(const note_place& place, const failure& f, disk& files,
                  std::vector<note>& notes) {
  if (files.look_at(place.config_path.c_str()) == path_kind::nothing) {
    near_note(place.config_path, files, notes);
  }
  if (place.looked_in.empty()) return;
  add(notes, place.can_drop ? note_kind::no_config_drop : note_kind::no_config,
      {f.text, place.looked_in});
}

void cut_notes(const run_context& context, std::vector<note>& notes) {
  for (int k = 0; k < context.catalogue.title_count(); ++k) {
    const cut_name& cut = context.cut_names[k];
    if (cut.length == 0) continue;
    const auto* name = reinterpret_cast<const std::uint8_t*>(context.catalogue.records[k].name);
    add(notes, cut.splits ? note_kind::name_cut_splits : note_kind::name_cut,
        {std::to_string(cut.line), std::to_string(k + 1), std::to_string(cut.length),
         std::to_string(name_length), quote_name(name)});
  }
}

}  // namespace

std::vector<note> find_notes(const failure& f, const run_context& context, const note_place& place,
                             disk& files) {
  std::vector<note> notes;
  switch (f.kind) {
    case failure_kind::cannot_find:
    case failure_kind::core_not_found:
      path_notes(f.text, place, files, notes);
      break;
    case failure_kind::config_not_found:
      config_notes(place, f, files, notes);
      break;
    case failure_kind::illegal_identifier:
      if (f.line == 1 && saved_as_utf16(place.config_path, files)) {
        add(notes, note_kind::config_utf16, {place.config_path});
      }
      break;
    case failure_kind::unknown_key:
    case failure_kind::parameter_missing:
      key_notes(f, notes);
      break;
    default:
      break;
  }
  cut_notes(context, notes);
  return notes;
}
