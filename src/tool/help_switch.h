// Options that a file of the same name overrides, and "/?", the help switch
// of Windows' own programs, which every tool takes there.
#pragma once

#include <string>

// Whether anything has the name `argument`: a file, a folder, a link to
// nothing.
bool names_a_file(const std::string& argument);

// Whether `argument` asks for help as "/?" does on Windows: never elsewhere,
// and there only when no file has that name.
bool asks_windows_help(const std::string& argument);
