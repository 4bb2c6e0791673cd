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

// The system's ANSI code page of the Windows the tools run on, as the tests'
// environment sets it up (QUENTARO_SYSTEM_CODE_PAGE, beside the locale it
// gives Wine); 0 when the tools take names as bytes, or it is not said.
inline int tested_code_page() {
  const char* code_page = std::getenv("QUENTARO_SYSTEM_CODE_PAGE");
  return testing_windows_tools() && code_page != nullptr ? std::atoi(code_page) : 0;
}

// A path here as Wine's programs name it: on the drive Z:, which is /.
inline std::string windows_path(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

inline run_result pack_in(const workspace& ws, const std::vector<std::string>& args = {},
                          run_options options = {}) {
  if (options.cwd.empty()) options.cwd = ws.dir();
  return run_tool(pack_program, args, options);
}

// The inputs most tests share: a core, a ROM and three tapes of 100, 50 and
// 30 bytes, each with bytes of its own.
struct standard_inputs {
  std::string core = pattern(300, 1);
  std::string ipl_rom = pattern(100, 2);
  std::string t1 = pattern(100, 3);
  std::string t2 = pattern(50, 4);
  std::string t3 = pattern(30, 5);

  void write_to(const workspace& ws) const {
    ws.write("core.bin", core);
    ws.write("ipl.rom", ipl_rom);
    ws.write("t1", t1);
    ws.write("t2", t2);
    ws.write("t3", t3);
    ws.write("empty", "");
  }
};

inline const std::string core_and_ipl_rom = "CORE: core.bin\nIPLROM: ipl.rom\n";

// A test's own directory, holding the standard inputs.
template <typename base = testing::Test>
class with_inputs : public base {
 protected:
  with_inputs() { in.write_to(ws); }

  workspace ws;
  const standard_inputs in;
};

// What every refused run must show: its one message byte for byte, status
// 255, nothing on standard output, and every entry under the test's folder
// as it was. The "before" is taken here, before `run` starts the tool, so
// that no order of evaluation can take it after the run.
template <typename run_function>
void expect_refused(const workspace& ws, const std::string& message, run_function run) {
  const std::vector<std::string> before = ws.snapshot();
  const run_result result = run();
  EXPECT_EQ(result.err, message);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ws.snapshot(), before);
}

// Packs `config` as QUENTARO.CFG and expects the run to be refused so.
inline void expect_pack_refuses(const workspace& ws, const std::string& config,
                                const std::string& message) {
  ws.write("QUENTARO.CFG", config);
  expect_refused(ws, message, [&] { return pack_in(ws); });
}
