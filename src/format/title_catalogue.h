// The title catalogue: the fixed table of up to 16 titles that the
// configuration fills, each with its name, tape images and key slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/disk.h"
#include "common/title_limits.h"

inline constexpr std::size_t name_length = 16;
// A stored path is a line's value, so it is shorter than one read of a line.
inline constexpr std::size_t path_capacity = line_capacity;
inline constexpr int key_slot_count = 6;

// Slots 0 to 4 belong to the buttons A, B, L, R and START; slot 5 is never assigned.
enum key_slot { slot_a, slot_b, slot_l, slot_r, slot_start, slot_spare };

struct title_record {
  char name[name_length];  // NUL-filled; no NUL at all when the title had 16 bytes or more
  char tape_paths[max_tapes][path_capacity];
  std::int32_t tape_count;
  std::int32_t data_offset;  // tape_total when the title was opened
  std::int32_t key_row[key_slot_count];
  std::int32_t key_mask[key_slot_count];  // row 0 with mask 0: unassigned
  std::uint32_t tape_sizes[max_tapes];    // as measured when each TAPEIMG line was read
};

struct title_catalogue {
  title_record records[max_titles];
  int current;  // index of the most recently opened title; -1 before the first

  int title_count() const { return current + 1; }
};
