// Each tool under an address space limit too small for its buffers: across a
// sweep of limits, every run either cannot start at all (the system's loader
// says so, status 127), succeeds, or says in one line that memory ran out, with status
// 255 and nothing left behind. Never an abort, and never a stray file.
// (A limit too small for what a run keeps for its last message is said as
// such, in a line of its own.)
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/layout_image.h"
#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

struct memory_case {
  const char* name;
  const std::string* program;
  std::vector<std::string> args;
  std::string message;  // the refusal when memory runs out
  const char* made;     // what a run that succeeds makes, if anything
};

void PrintTo(const memory_case& c, std::ostream* out) { *out << c.name; }

class OutOfMemory : public testing::TestWithParam<memory_case> {};

TEST_P(OutOfMemory, IsOneLineAndLeavesNothing) {
#if defined(QUENTARO_SANITIZED)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here leaves";
#endif
  const memory_case& c = GetParam();
  workspace ws;
  const standard_inputs in;
  in.write_to(ws);
  // Inputs larger than any buffer the tools take for granted.
  ws.write("big", pattern(std::size_t{6} << 20, 9));
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: big\n");
  ws.write("cart.gba", layout_image(in.core, in.ipl_rom, {{"A", {ws.read("big")}, {}}}));

  int refused = 0;
  // From too little to load the program, in steps smaller than the heap
  // grows by, until the run succeeds.
  for (std::uint64_t limit = std::uint64_t{2} << 20; limit <= std::uint64_t{64} << 20;
       limit += std::uint64_t{64} << 10) {
    SCOPED_TRACE("address space limit " + std::to_string(limit));
    const std::vector<std::string> before = ws.snapshot();
    run_options options;
    options.cwd = ws.dir();
    options.address_space_limit = limit;
    const run_result run = run_tool(*c.program, c.args, options);
    // Too little for the system to load the program at all: its loader says
    // so, with the status a shell gives a program that cannot be run, which
    // no tool of ours ends with.
    if (run.status == 127) continue;
    if (run.status == 0) {
      // Every larger limit is enough as well.
      EXPECT_EQ(run.err, "");
      if (*c.made != '\0') fs::remove_all(ws.path(c.made));
      EXPECT_EQ(ws.snapshot(), before);
      break;
    }
    // Too little even for the room a run keeps for its last message.
    if (run.err != "Not enough memory to start\n") {
      EXPECT_EQ(run.err, c.message);
      ++refused;
    }
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ws.snapshot(), before);
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(refused, 0) << "no limit of the sweep made the tool run out of memory";
}

const std::vector<memory_case> memory_cases = {
    {"Pack", &pack_program, {}, "Not enough memory to copy 'big'\n", "QUENTARO.GBA"},
    {"List", &list_program, {"cart.gba"}, "Not enough memory to read 'cart.gba'\n", ""},
    {"Unpack",
     &unpack_program,
     {"--core", "core.bin", "cart.gba", "out"},
     "Not enough memory to read 'cart.gba'\n",
     "out"},
};

INSTANTIATE_TEST_SUITE_P(Tools, OutOfMemory, testing::ValuesIn(memory_cases),
                         [](const testing::TestParamInfo<memory_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
