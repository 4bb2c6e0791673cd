// Replays every committed fuzz input through its target's own checks, in the
// ordinary suite: seeds, and each input that once broke a rule, stay tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_targets.h"

namespace {

// Each input as it is, and where a target picks its way of working by the
// first byte (`ways` of them), once with each: a seed then stays a test of
// every way, whichever the fuzzer kept it with.
void replay(const char* target, int (*check)(const std::uint8_t*, std::size_t), int ways = 1) {
  const std::filesystem::path corpus =
      std::filesystem::path(QUENTARO_SOURCE_DIR) / "fuzz" / "corpus" / target;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int way = 0; way < ways; ++way) {
      SCOPED_TRACE(way);
      if (ways > 1 && !bytes.empty()) bytes[0] = static_cast<char>(way);
      // A broken rule aborts the process, which fails the test.
      EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

TEST(FuzzCorpus, ConfigReaderInputsKeepTheRules) { replay("config_reader", fuzz_config_reader); }

TEST(FuzzCorpus, DirectoryFinderInputsKeepTheRules) {
  replay("directory_finder", fuzz_directory_finder, directory_finder_ways);
}

TEST(FuzzCorpus, FolderPathInputsKeepTheRules) { replay("folder_path", fuzz_folder_path); }

}  // namespace
