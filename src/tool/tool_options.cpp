/*
 * Turns one table, expanded at compile time, into both the reading of a command line and the
 * option rows of the help. read_command_line walks the arguments in order, has option_spelled
 * match them to a row, and lets take_value consume the argument after an option. The help side
 * filters the same rows by tool, so an option that is accepted is also listed. help_column is
 * asked first there: help_row and option_rows pad to its result.
 */
#include "tool/tool_options.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "tool/help_switch.h"
#include "tool/position_argument.h"
#include "tool/version.h"

namespace {

#define QUENTARO_OPTION_FACTS(name, spelling, other, windows, value, slot, tools, help) \
  {tool_option::name, {spelling, other, windows}, value, option_slot::slot, tools, help},
constexpr tool_option_facts options[] = {QUENTARO_TOOL_OPTIONS(QUENTARO_OPTION_FACTS)};
#undef QUENTARO_OPTION_FACTS

// Row k must hold option k + 1, because `none` takes 0 in the enum: --core is number 1 at index 0.
constexpr bool options_in_order() {
  for (std::size_t k = 0; k < std::size(options); ++k) {
    if (options[k].option != static_cast<tool_option>(k + 1)) return false;
  }
  return true;
}
static_assert(options_in_order(), "the table's facts are found by the option's number");

constexpr bool takes(const tool_option_facts& facts, tool_id tool) {
  return (facts.tools & 1u << static_cast<int>(tool)) != 0;
}

// `option` must not be `none`: 0 - 1 would wrap to an index far past the table.
const tool_option_facts& facts_of(tool_option option) {
  return options[static_cast<std::size_t>(option) - 1];
}

// "-h, --help" or "--at BYTES": an option as its help's row names it.
std::string label_of(const tool_option_facts& facts) {
  std::string label = facts.spellings[0];
  if (*facts.spellings[1] != '\0') label = label + ", " + facts.spellings[1];
  if (*facts.value != '\0') label = label + " " + facts.value;
  return label;
}

// Takes the value of the option at argv[i] into `line`: false when it has none
// or one that it cannot take.
bool take_value(const tool_option_facts& facts, int argc, char** argv, int& i, command_line& line) {
  if (i + 1 >= argc) return false;
  // Moves the caller's index too, so that its loop does not read the value again as a path. Even a
  // value that looks like an option is taken: "--core --at" gives the part the path "--at".
  const char* value = argv[++i];
  if (facts.slot == option_slot::given_part) {
    // --core and --ipl-rom share this slot, so either one after the other is refused, as is a
    // repeat.
    if (line.part != tool_option::none) return false;
    line.part = facts.option;
    line.part_path = value;
    return true;
  }
  if (line.has_position || !parse_position(value, line.position)) return false;
  line.has_position = true;
  return true;
}

}  // namespace

const char* tool_name(tool_id tool) {
  switch (tool) {
    case tool_id::pack:
      return "quentaro-pack";
    case tool_id::list:
      return "quentaro-list";
    case tool_id::unpack:
      break;
  }
  return "quentaro-unpack";
}

tool_option option_spelled(tool_id tool, const std::string& argument) {
  for (const tool_option_facts& facts : options) {
    if (!takes(facts, tool)) continue;
    if (argument == facts.spellings[0]) return facts.option;
    if (*facts.spellings[1] != '\0' && argument == facts.spellings[1]) return facts.option;
    if (*facts.spellings[2] != '\0' && argument == facts.spellings[2] &&
        asks_windows_help(argument)) {
      return facts.option;
    }
  }
  return tool_option::none;
}

command_line read_command_line(tool_id tool, int argc, char** argv, int most_paths) {
  command_line line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const tool_option option = option_spelled(tool, argument);
    // Ends the reading at once: what follows is not checked, but a wrong argument before it has
    // already returned.
    if (option == tool_option::help || option == tool_option::version) {
      line.asked = option == tool_option::help ? command_asked::help : command_asked::version;
      return line;
    }
    if (option != tool_option::none) {
      if (!take_value(facts_of(option), argc, argv, i, line)) line.asked = command_asked::wrong;
    } else if ((argument.size() > 1 && argument[0] == '-') || line.path_count == most_paths) {
      line.asked = command_asked::wrong;  // an option it does not take, or a path too many
    } else {
      // A lone "-" or an empty argument lands here as a path too. `paths` holds two, so
      // `most_paths` must not exceed 2.
      line.paths[line.path_count++] = argument;
    }
    if (line.asked == command_asked::wrong) return line;
  }
  return line;
}

std::string help_row(const char* label, const char* text, std::size_t column) {
  std::string row = std::string("  ") + label;
  // A label that reaches the column or passes it gets no padding; without the min the unsigned
  // difference would wrap.
  row.append(column - std::min(column, row.size()), ' ');
  for (const char* c = text; *c != '\0'; ++c) {
    row += *c;
    if (*c == '\n') row.append(column, ' ');
  }
  return row + "\n";
}

// For unpack with no operand the longest label is "--ipl-rom FILE", 14 characters, so the column
// is 2 + 14 + 2 = 18.
std::size_t help_column(tool_id tool, const char* operand) {
  std::size_t longest = std::strlen(operand);
  for (const tool_option_facts& facts : options) {
    if (takes(facts, tool)) longest = std::max(longest, label_of(facts).size());
  }
  return 2 + longest + 2;
}

std::string option_rows(tool_id tool, std::size_t column) {
  std::string rows;
  for (const tool_option_facts& facts : options) {
    if (!takes(facts, tool)) continue;
    std::string text = facts.help;
    if (const std::size_t at = text.find("%t"); at != std::string::npos) {
      text.replace(at, 2, tool_name(tool));
    }
    rows += help_row(label_of(facts).c_str(), text.c_str(), column);
  }
  return rows;
}

std::string version_line(tool_id tool) {
  return std::string(tool_name(tool)) + " " + quentaro_version + "\n";
}
