// A packer interrupted in the middle of its copy: 1.75 GiB of tape data (one
// sparse file named seven times) written over an old image, and a signal
// sent, or the tape changed, once the temporary image holds tape data.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/workspace.h"

inline const std::string image_before_the_copy = "the image of last month";

struct interrupted_copy {
  bool was_copying = false;         // the signal came while the copy was under way
  std::vector<std::string> before;  // the directory's entries before the run
  run_result run;
};

// Runs the packer in `ws`, which holds the standard inputs, and calls
// `meddle` with it once the temporary image holds tape data: the one sparse
// file, named "big", is being copied.
interrupted_copy meddle_in_long_copy(const workspace& ws, const run_options& options,
                                     const std::function<void(tool_process&)>& meddle);

// The same with a signal. A signal in `ignored` is ignored from the start, as
// the caller may leave it.
interrupted_copy interrupt_long_copy(const workspace& ws, int signal_number,
                                     const std::vector<int>& ignored = {});

// Whether the directory comes to hold exactly `entries` within a few
// seconds. On Windows a file removed while it is open loses its name only
// when its last handle is closed, as the process ends, which may be a moment
// after its end has been seen here.
bool comes_to_hold(const workspace& ws, const std::vector<std::string>& entries);
