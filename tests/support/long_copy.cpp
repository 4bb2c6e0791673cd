/*
 * Starts the packer on an input large enough that its copy can be caught under way, then lets the
 * caller disturb it. The workspace is polled until a temporary file has grown past a threshold;
 * then the caller's function runs, and the process is waited for. The signal variant is the same
 * run with a function that sends one signal.
 */
#include "support/long_copy.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <thread>

#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

bool temporary_holds_tapes(const workspace& ws) {
  for (const std::string& name : ws.entries()) {
    std::error_code error;
    if (name.find(".tmp") != std::string::npos &&
        fs::file_size(ws.path(name), error) > std::uint64_t{1} << 20) {
      return true;
    }
  }
  return false;
}

}  // namespace

interrupted_copy meddle_in_long_copy(const workspace& ws, const run_options& options,
                                     const std::function<void(tool_process&)>& meddle) {
  ws.write("big", "");
  // The size is set without writing any data, so the input costs little time or disk.
  fs::resize_file(ws.path("big"), std::uint64_t{256} << 20);
  std::string config = core_and_ipl_rom + "TITLE: Big\n";
  for (int i = 0; i < 7; ++i) config += "TAPEIMG: big\n";
  ws.write("QUENTARO.CFG", config);
  ws.write("QUENTARO.GBA", image_before_the_copy);

  interrupted_copy result;
  // Listed after the inputs and the old image are written and before the packer starts, so a
  // caller can tell what the run left behind.
  result.before = ws.entries();
  run_options in_ws = options;
  in_ws.cwd = ws.dir();
  tool_process process(pack_program, {}, in_ws);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polled without a pause, so as not to miss the copy. If it is not seen in time, was_copying
  // stays false and meddle is not called.
  while (!result.was_copying && std::chrono::steady_clock::now() < deadline) {
    result.was_copying = temporary_holds_tapes(ws);
  }
  if (result.was_copying) meddle(process);
  result.run = process.finish();
  return result;
}

interrupted_copy interrupt_long_copy(const workspace& ws, int signal_number,
                                     const std::vector<int>& ignored) {
  run_options options;
  options.ignored_signals = ignored;
  return meddle_in_long_copy(ws, options,
                             [&](tool_process& process) { process.send_signal(signal_number); });
}

bool comes_to_hold(const workspace& ws, const std::vector<std::string>& entries) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ws.entries() != entries) {
    // Checked after a comparison has failed, so entries that already match succeed at once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
