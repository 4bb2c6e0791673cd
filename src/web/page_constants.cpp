/*
 * Hands named numbers and texts to the two sinks, one call per entry. The loops follow their
 * tables, but roles, host ids, fits and limits are listed by hand, so a new one needs its own
 * call.
 */
#include "web/page_constants.h"

#include <string>

#include "common/failure.h"
#include "config/config_syntax.h"
#include "config/title_catalogue.h"
#include "format/directory_entry.h"
#include "web/host_ids.h"
#include "web/line_fit.h"

void page_constants(constant_sink constant, word_sink word) {
  for (const failure_kind_facts& kind : failure_kinds) {
    constant("failure", kind.name, static_cast<int>(kind.kind));
  }
  // The index is the number sent, so subject_names must keep the order of the kinds that
  // report_outcome casts to int.
  for (std::size_t k = 0; k < subject_kind_count; ++k) {
    constant("subject", subject_names[k], static_cast<int>(k));
  }
  // The page sends this k back as the keyword byte that read_config_description checks against
  // keyword_count.
  for (int k = 0; k < keyword_count; ++k) {
    constant("keyword", keyword_names[k], k);
    word("keyword", keyword_names[k], keyword_words[k]);
  }
  for (int slot = 0; slot < button_count; ++slot) {
    // The name is the slot in decimal, "0" for the first; its string dies after the call, so a
    // sink must not keep the pointer.
    word("button", std::to_string(slot).c_str(), button_name(slot));
  }
  constant("role", "core", role_core);
  constant("role", "ipl_rom", role_ipl_rom);
  constant("role", "tape", role_tape);
  constant("host", "no_file", host_no_file);
  constant("host", "folder", host_folder);
  constant("host", "joined", host_joined);
  constant("host", "join_unread", host_join_unread);
  constant("host", "join_unwritten", host_join_unwritten);
  constant("fit", "fits", static_cast<int>(line_fit::fits));
  constant("fit", "breaks_line", static_cast<int>(line_fit::breaks_line));
  constant("fit", "space_at_end", static_cast<int>(line_fit::space_at_end));
  constant("fit", "too_long", static_cast<int>(line_fit::too_long));
  constant("fit", "not_a_file_name", static_cast<int>(line_fit::not_a_file_name));
  constant("fit", "empty", static_cast<int>(line_fit::empty));
  constant("limit", "name_bytes", static_cast<int>(name_length));
  constant("limit", "titles", max_titles);
  constant("limit", "buttons", button_count);
  constant("limit", "cartridge_space", static_cast<int>(cartridge_space));
}
