// The directory finder's limit on tape data, at the largest tape total and
// past it, judged by the finder and by the fuzz target's own model alike.
#include "format/directory_finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "support/layout_image.h"

namespace {

struct tape_data_case {
  const char* name;
  int titles;
  std::uint32_t tape_data;
  bool holds;
};

void PrintTo(const tape_data_case& c, std::ostream* out) { *out << c.name; }

// The last title holds what the others' single bytes leave.
std::vector<std::uint32_t> tape_bytes(int titles, std::uint32_t tape_data) {
  std::vector<std::uint32_t> bytes(static_cast<std::size_t>(titles), 1);
  bytes.back() = tape_data - static_cast<std::uint32_t>(titles - 1);
  return bytes;
}

class TapeDataLimit : public testing::TestWithParam<tape_data_case> {};

TEST_P(TapeDataLimit, FinderAndModelAgree) {
  const tape_data_case& c = GetParam();
  const std::string directory = layout_directory(tape_bytes(c.titles, c.tape_data));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(directory.data());
  const std::uint64_t at = 400;
  const std::uint64_t to_end = directory.size() + std::uint64_t{c.tape_data};

  found_directory found;
  EXPECT_EQ(holds_directory(bytes, directory.size(), at + to_end, at, &found), c.holds);
  EXPECT_EQ(model_titles(bytes, directory.size(), to_end), c.holds ? c.titles : 0);
  if (c.holds) {
    EXPECT_EQ(found.title_count, c.titles);
  }
}

// One title reaches 480 bytes further than sixteen before the end entry's
// offset alone would refuse it.
INSTANTIATE_TEST_SUITE_P(
    Directories, TapeDataLimit,
    testing::Values(tape_data_case{"OneTitleAtTheLimit", 1, 2147483647u, true},
                    tape_data_case{"OneTitleAByteOver", 1, 2147483648u, false},
                    tape_data_case{"OneTitle480BytesOver", 1, 2147484127u, false},
                    tape_data_case{"OneTitle481BytesOver", 1, 2147484128u, false},
                    tape_data_case{"SixteenTitlesAtTheLimit", 16, 2147483647u, true},
                    tape_data_case{"SixteenTitlesAByteOver", 16, 2147483648u, false}),
    [](const testing::TestParamInfo<tape_data_case>& info) {
      return std::string(info.param.name);
    });

}  // namespace
