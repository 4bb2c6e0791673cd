// A tool's run in the test's own process, as its main would make it: from
// a folder, with the console check's answer given, Enter typed, and its
// streams caught; the current folder is put back after.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "tool/console.h"

using tool_run = int (*)(int argc, char** argv, bool alone, message_room& room,
                         const tool_streams& streams);

inline std::string stream_contents(std::FILE* stream) {
  std::rewind(stream);
  std::string bytes;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) bytes += static_cast<char>(c);
  return bytes;
}

inline run_result run_in_process(tool_run run, const char* tool, const std::string& cwd, bool alone,
                                 const std::vector<std::string>& args) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(cwd);
  std::vector<std::string> words = {tool};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  std::FILE* in = std::tmpfile();
  std::fputs("\n", in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  message_room room;
  run_result result;
  result.status = run(static_cast<int>(argv.size()), argv.data(), alone, room, {in, out, err});
  result.out = stream_contents(out);
  result.err = stream_contents(err);
  for (std::FILE* stream : {in, out, err}) std::fclose(stream);
  std::filesystem::current_path(before);
  return result;
}
