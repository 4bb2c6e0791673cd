// Where the built executables are, and how a test runs the packer in its own
// directory with the usual inputs.
#pragma once

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/workspace.h"

inline const std::string pack_program = QUENTARO_PACK;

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
