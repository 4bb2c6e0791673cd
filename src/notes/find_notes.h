// The notes on how a run of the packer ended, found from its failure and
// what the disk shows there: written once for the tools, which say them on
// a person's console, and for the page, which says those it knows of.
#pragma once

#include <string>
#include <vector>

#include "common/disk.h"
#include "common/failure.h"
#include "config/run_context.h"
#include "notes/note.h"

// What the run knows beside its failure.
struct note_place {
  std::string config_path;  // the configuration as the run opened it
  // The folder a configuration not found was looked for in, as a person
  // reads it; empty where that is not said.
  std::string looked_in;
  bool can_drop = false;  // a configuration can be dropped on the tool, as on Windows
};

// The notes on a run's end: on its failure, from what `files` shows (looked
// at only here), then on each title whose name was cut. None for a run that
// nothing explains beyond its message.
std::vector<note> find_notes(const failure& f, const run_context& context, const note_place& place,
                             disk& files);

// The names people give keys that the key table calls otherwise, each with
// the key's name there (checked by the tests to be one).
struct usual_key_name {
  const char* name;
  const char* key;
};
inline constexpr usual_key_name usual_key_names[] = {
    {"RETURN", "CR"},      {"ENTER", "CR"},     {"RET", "CR"},       {"SPC", "SPACE"},
    {"SPACEBAR", "SPACE"}, {"CONTROL", "CTRL"}, {"INSERT", "INS"},   {"DELETE", "DEL"},
    {"BACKSPACE", "DEL"},  {"BS", "DEL"},       {"ESC", "BREAK"},    {"ESCAPE", "BREAK"},
    {"STOP", "BREAK"},     {"ALT", "GRAPH"},    {"LSHIFT", "SHIFT"}, {"RSHIFT", "SHIFT"},
    {"KATAKANA", "KANA"},  {"COMMA", ","},      {"PERIOD", "."},     {"DOT", "."},
    {"COLON", ":"},        {"SEMICOLON", ";"},  {"EQUAL", "="},      {"EQUALS", "="},
    {"PLUS", "+"},         {"MINUS", "-"},      {"ASTERISK", "*"},   {"STAR", "*"},
    {"SLASH", "/"},        {"QUESTION", "?"},   {"AT", "@"},
};
