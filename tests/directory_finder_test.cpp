// The directory finder's limit on tape data, at the largest tape total and
// past it, judged by the finder and by the fuzz target's own model alike;
// and directories at the edges of the search's own blocks.
#include "format/directory_finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// An image held in memory.
class memory_image : public image_source {
 public:
  explicit memory_image(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    std::memcpy(bytes, bytes_.data() + offset, count);
    return true;
  }

 private:
  const std::string& bytes_;
};

struct block_edge_case {
  const char* name;
  int end_entry_from_edge;  // where the end entry begins, from the edge of two blocks
  bool zeros;               // the bytes around it zero, as padding is, or else random
};

void PrintTo(const block_edge_case& c, std::ostream* out) { *out << c.name; }

class BlockEdges : public testing::TestWithParam<block_edge_case> {};

// Three titles, the last of which holds the tape data up to the image's end,
// three blocks and a little more long; a plain scan of every position by the
// fuzz target's model says where the last directory is.
TEST_P(BlockEdges, FoundWhereAPlainScanFindsIt) {
  const block_edge_case& c = GetParam();
  const std::uint64_t edge = 2 * std::uint64_t{search_block};
  const std::size_t size = 3 * search_block + 1000;
  const std::size_t at = edge + c.end_entry_from_edge - 3 * 32;
  std::string image(size, '\0');
  unsigned state = 1;
  for (char& byte : image) {
    state = state * 1103515245u + 12345u;
    if (!c.zeros) byte = static_cast<char>(state >> 24);
  }
  const std::uint32_t tape_data = static_cast<std::uint32_t>(size - at - 4 * 32);
  const std::string directory = layout_directory({1, 1, tape_data - 2});
  image.replace(at, directory.size(), directory);

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
  std::size_t expected = size;
  for (std::size_t d = size; d-- > 0;) {
    if (model_titles(bytes + d, size - d, size - d) != 0) {
      expected = d;
      break;
    }
  }
  ASSERT_EQ(expected, at);
  memory_image source(image);
  found_directory found;
  ASSERT_EQ(find_directory(source, found), find_status::found);
  EXPECT_EQ(found.at, at);
  EXPECT_EQ(found.title_count, 3);
  EXPECT_EQ(std::memcmp(found.entries, directory.data(), directory.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, BlockEdges,
    testing::Values(block_edge_case{"EndEntryABlockBelowTheEdge", -32, false},
                    block_edge_case{"EndEntryAcrossTheEdge", -16, false},
                    block_edge_case{"EndEntryAByteBelowTheEdge", -1, false},
                    block_edge_case{"EndEntryAtTheEdge", 0, false},
                    block_edge_case{"EndEntryAByteAboveTheEdge", 1, false},
                    block_edge_case{"DirectoryAtTheEdge", 3 * 32, false},
                    block_edge_case{"DirectoryAByteAboveTheEdge", 3 * 32 + 1, false},
                    block_edge_case{"EndEntryAcrossTheEdgeAmongZeros", -16, true},
                    block_edge_case{"OffsetPastTheEdgeAmongZeros", -8, true},
                    block_edge_case{"EndEntryAtTheEdgeAmongZeros", 0, true},
                    block_edge_case{"DirectoryAtTheEdgeAmongZeros", 3 * 32, true}),
    [](const testing::TestParamInfo<block_edge_case>& info) {
      return std::string(info.param.name);
    });

}  // namespace
