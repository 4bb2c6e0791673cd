// The options of the three tools in one table, from which each reads its
// command line and writes the lines of its help that name them.
#pragma once

#include <cstdint>
#include <string>

enum class tool_id { pack, list, unpack };

// Which tools take an option: a mask of tool_id bits.
inline constexpr unsigned for_pack = 1u << static_cast<int>(tool_id::pack);
inline constexpr unsigned for_list = 1u << static_cast<int>(tool_id::list);
inline constexpr unsigned for_unpack = 1u << static_cast<int>(tool_id::unpack);
inline constexpr unsigned for_every_tool = for_pack | for_list | for_unpack;

// What an option's value fills: options of one slot exclude each other.
enum class option_slot { none, given_part, position };

// Every option, one line each, in the order the help lists them:
// X(name, spelling, other spelling, Windows spelling, value, slot, tools,
// help). `value` names what follows the option ("" for none); the Windows
// spelling counts on Windows alone, and only where no file has its name;
// `help` breaks its lines with a line feed, and %t stands for the tool.
#define QUENTARO_TOOL_OPTIONS(X)                                                            \
  X(core, "--core", "", "", "FILE", given_part, for_unpack,                                 \
    "the emulator core the image begins with; the rest of the\n"                            \
    "part before the directory is the IPL ROM")                                             \
  X(ipl_rom, "--ipl-rom", "", "", "FILE", given_part, for_unpack,                           \
    "the IPL ROM that ends the part before the directory; the\n"                            \
    "rest is the emulator core")                                                            \
  X(at, "--at", "", "", "BYTES", position, for_list | for_unpack,                           \
    "the directory begins at this byte of the image, instead of\n"                          \
    "where the search finds it")                                                            \
  X(help, "-h", "--help", "/?", "", none, for_every_tool, "this text (/? too, on Windows)") \
  X(version, "--version", "", "", "", none, for_every_tool, "the version of %t")

#define QUENTARO_OPTION_NAME(name, ...) name,
enum class tool_option { none, QUENTARO_TOOL_OPTIONS(QUENTARO_OPTION_NAME) };
#undef QUENTARO_OPTION_NAME

struct tool_option_facts {
  tool_option option;
  const char* spellings[3];  // the second and the Windows one "" where there is none
  const char* value;
  option_slot slot;
  unsigned tools;
  const char* help;
};

// The tool's name, as its help and its version call it.
const char* tool_name(tool_id tool);

// The option that `argument` spells for `tool`, or none.
tool_option option_spelled(tool_id tool, const std::string& argument);

enum class command_asked { run, help, version, wrong };

// A command line of options and paths, read by the table.
struct command_line {
  command_asked asked = command_asked::run;
  tool_option part = tool_option::none;  // the option that gave the given part
  std::string part_path;
  bool has_position = false;
  std::uint64_t position = 0;  // --at's
  std::string paths[2];
  int path_count = 0;
};

// Reads the arguments after the tool's name as `tool` takes them, with at
// most `most_paths` paths: help or version at the first of them that comes;
// wrong at the first option the tool does not take, an option given twice
// (or two of one slot), one without its value, a position that is not a
// decimal number of 1 to 19 digits, or a path past the most.
command_line read_command_line(tool_id tool, int argc, char** argv, int most_paths);

// A row of a help's table: `label` and then `text`, whose later lines begin
// at `column`.
std::string help_row(const char* label, const char* text, std::size_t column);

// The column at which `tool`'s help puts the text of its options: after
// the longest of their labels, and of `operand`'s.
std::size_t help_column(tool_id tool, const char* operand = "");

// Every option `tool` takes, a row each.
std::string option_rows(tool_id tool, std::size_t column);

// "quentaro-list 1.7.0" and a line feed.
std::string version_line(tool_id tool);
