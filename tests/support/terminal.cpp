/*
 * Turns a terminal's raw bytes into the text a person would see, and runs a tool in such a
 * terminal, judging its output by that text. The prompt is looked for in the converted text,
 * because carriage returns and control sequences can stand between its characters in the raw
 * bytes.
 */
#include "support/terminal.h"

#include <cstdlib>

std::string shown(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') continue;
    if (raw[i] != '\x1b' || i + 1 == raw.size()) {
      text += raw[i];
    } else if (raw[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < raw.size() && (raw[end] < '@' || raw[end] > '~')) ++end;
      if (end < raw.size() && raw[end] == 'C') {
        // ESC [ 3 C becomes three spaces; ESC [ C has no number, which atoi reads as 0, and
        // becomes one.
        const int moves = std::atoi(raw.substr(i + 2, end - i - 2).c_str());
        text.append(static_cast<std::size_t>(moves > 0 ? moves : 1), ' ');
      }
      // In a sequence cut short, end is the size of raw, so the loop stops there.
      i = end;
    } else if (raw[i + 1] == ']') {
      const std::size_t end = raw.find('\a', i);
      i = end == std::string::npos ? raw.size() : end;
    } else {
      ++i;
    }
  }
  return text;
}

run_result in_terminal(const std::string& cwd, const std::string& program,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
  run_options options;
  options.cwd = cwd;
  options.terminal = true;
  options.environment = environment;
  tool_process process(program, args, options);
  const bool prompted = process.read_until(
      [](const std::string& raw) { return shown(raw).find(enter_prompt) != std::string::npos; });
  if (prompted) process.write_stdin("\r");
  run_result run = process.finish();
  run.out = shown(run.out);
  return run;
}
