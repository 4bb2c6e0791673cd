// Runs a built executable as a child process, as a user would from a shell,
// and collects its exit status and both output streams.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct run_options {
  std::string cwd;
  std::uint64_t file_size_limit = 0;      // RLIMIT_FSIZE in bytes; 0: none
  std::uint64_t address_space_limit = 0;  // RLIMIT_AS in bytes; 0: none
  // NAME=value pairs in place of the inherited ones of those names, and NAME
  // alone to take one away.
  std::vector<std::string> environment;
  bool remove_cwd = false;  // remove the (empty) working directory once in it
  bool stdin_pipe = false;  // standard input from a pipe the test writes
  std::string stdout_path;  // standard output to this file instead of a pipe
  // Standard input, output and error one new terminal, as in a terminal
  // window: out is what it shows, and write_stdin types.
  bool terminal = false;
  int time_limit_seconds = 120;      // killed after this long, and timed_out set
  std::vector<int> ignored_signals;  // ignored from the start, as nohup or a script's job would
};

struct run_result {
  int status = -1;  // the exit status as a shell sees it; 128 + signal when killed
  std::string out;
  std::string err;
  bool timed_out = false;
};

class tool_process {
 public:
  tool_process(const std::string& program, const std::vector<std::string>& args,
               const run_options& options);
  ~tool_process();
  tool_process(const tool_process&) = delete;
  tool_process& operator=(const tool_process&) = delete;

  void write_stdin(const std::string& bytes);
  // Reads what the child writes until `enough` holds for all of it so far,
  // which finish() then returns in out; false if it ends first.
  bool read_until(const std::function<bool(const std::string&)>& enough);
  void close_stdin();
  // Waits until the child has taken everything written so far and sits in a
  // read of its standard input; false if that cannot be seen here.
  bool wait_until_reading_stdin();
  // Sends the child a signal, as a terminal or `kill` would.
  void send_signal(int signal_number);
  run_result finish();

 private:
  pid_t pid_ = -1;
  int time_limit_seconds_;
  int stdin_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_so_far_;
};

// Whether `program` is a Windows program (.exe), which runs through the
// launcher that QUENTARO_LAUNCHER names, such as Wine, when one is set.
bool is_windows_program(const std::string& program);

run_result run_tool(const std::string& program, const std::vector<std::string>& args,
                    const run_options& options);
