/*
 * Walks the module's own tables and hands each entry to one of two callbacks: numbers go to
 * `constant`, texts to `word`. Both get a group and a name, so a keyword can go out twice, as its
 * index and as its word. Nothing is kept here between calls.
 */
#include "web/page_constants.h"

#include <iterator>
#include <string>

#include "common/default_names.h"
#include "common/failure.h"
#include "config/config_syntax.h"
#include "format/directory_entry.h"
#include "format/title_catalogue.h"
#include "notes/note.h"
#include "web/host_ids.h"
#include "web/line_fit.h"

void page_constants(constant_sink constant, word_sink word) {
  for (const failure_kind_facts& kind : failure_kinds) {
    constant("failure", kind.name, static_cast<int>(kind.kind));
  }
  for (const note_kind_facts& kind : note_kinds) {
    constant("note", kind.name, static_cast<int>(kind.kind));
  }
  for (std::size_t k = 0; k < subject_kind_count; ++k) {
    constant("subject", subject_names[k], static_cast<int>(k));
  }
  for (int k = 0; k < keyword_count; ++k) {
    constant("keyword", keyword_names[k], k);
    word("keyword", keyword_names[k], keyword_words[k]);
  }
  // The string that holds the slot's number dies when the call ends, so a sink that keeps the name
  // must copy it.
  for (int slot = 0; slot < button_count; ++slot) {
    word("button", std::to_string(slot).c_str(), button_name(slot));
  }
  for (const named_number& role : host_roles) constant("role", role.name, role.value);
  for (const named_number& id : host_ids) constant("host", id.name, id.value);
  // Position equals enum value, since both expand from QUENTARO_LINE_FITS: `too_long` is 3.
  for (std::size_t k = 0; k < std::size(line_fit_names); ++k) {
    constant("fit", line_fit_names[k], static_cast<int>(k));
  }
  word("name", "config", default_config_path);
  word("name", "core", default_core_path);
  word("name", "image", image_path);
  constant("limit", "name_bytes", static_cast<int>(name_length));
  constant("limit", "titles", max_titles);
  constant("limit", "buttons", button_count);
  constant("limit", "cartridge_space", static_cast<int>(cartridge_space));
}
