/*
 * Decides whether an argument is a request for help or the name of something that exists, the name
 * winning.
 */
#include "tool/help_switch.h"

#include <filesystem>
#include <system_error>

#include "platform/native_file.h"

bool names_a_file(const std::string& argument) {
  std::error_code error;
  // symlink_status looks at the link itself, so one that leads nowhere still counts.
  return std::filesystem::exists(
      std::filesystem::symlink_status(native_path(argument.c_str()), error));
}

bool asks_windows_help(const std::string& argument) {
#ifdef _WIN32
  return argument == "/?" && !names_a_file(argument);
#else
  (void)argument;
  return false;
#endif
}
