// Where the built executables are, and how a test runs the packer in its own
// directory with the usual inputs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/workspace.h"

// The tools built here, or others that the environment names in their stead,
// such as the Windows builds, which run_tool starts through Wine. Wine hands
// back the low byte of a Windows exit code, so -1 is 255 there as here.
inline std::string tool_program(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  return other != nullptr && *other != '\0' ? other : built;
}

inline const std::string pack_program = tool_program("QUENTARO_PACK_PROGRAM", QUENTARO_PACK);
inline const std::string list_program = tool_program("QUENTARO_LIST_PROGRAM", QUENTARO_LIST);
inline const std::string unpack_program = tool_program("QUENTARO_UNPACK_PROGRAM", QUENTARO_UNPACK);

// Whether the tools under test are Windows programs, run through a launcher.
inline bool testing_windows_tools() { return is_windows_program(pack_program); }

inline run_result pack_in(const workspace& ws, const std::vector<std::string>& args = {},
                          run_options options = {}) {
  if (options.cwd.empty()) options.cwd = ws.dir();
  return run_tool(pack_program, args, options);
}

// The inputs most tests share: a core, a ROM and three tapes of 100, 50 and
// 30 bytes, each with bytes of its own.
struct standard_inputs {
  std::string core = pattern(300, 1);
  std::string rom = pattern(100, 2);
  std::string t1 = pattern(100, 3);
  std::string t2 = pattern(50, 4);
  std::string t3 = pattern(30, 5);

  void write_to(const workspace& ws) const {
    ws.write("core.bin", core);
    ws.write("ipl.rom", rom);
    ws.write("t1", t1);
    ws.write("t2", t2);
    ws.write("t3", t3);
    ws.write("empty", "");
  }
};

inline const std::string core_and_rom = "CORE: core.bin\nIPLROM: ipl.rom\n";

// A test's own directory, holding the standard inputs.
template <typename base = testing::Test>
class with_inputs : public base {
 protected:
  with_inputs() { in.write_to(ws); }

  workspace ws;
  const standard_inputs in;
};

// What every refused run must show: its one message byte for byte, status
// 255, nothing on standard output, and no file left behind.
inline void expect_refused(const workspace& ws, const run_result& run, const std::string& message,
                           const std::vector<std::string>& entries_before) {
  EXPECT_EQ(run.err, message);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ws.entries(), entries_before);
}

// Packs `config` as QUENTARO.CFG and expects the run to be refused so.
inline void expect_pack_refuses(const workspace& ws, const std::string& config,
                                const std::string& message) {
  ws.write("QUENTARO.CFG", config);
  const std::vector<std::string> before = ws.entries();
  expect_refused(ws, pack_in(ws), message, before);
}
