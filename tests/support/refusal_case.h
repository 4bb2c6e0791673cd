// One refusal of a tool's run, as the lister's and the unpacker's tables
// list them: the case's name, the command line, and the one line the tool
// must print on standard error.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

struct refusal_case {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

inline void PrintTo(const refusal_case& r, std::ostream* out) { *out << r.name; }

// Each case's test is called by its name.
inline std::string refusal_case_name(const testing::TestParamInfo<refusal_case>& info) {
  return info.param.name;
}
