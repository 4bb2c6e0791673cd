#include "support/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/personality.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

void make_pipe(int (&fds)[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// The launcher for a Windows program, when one is set; anything else runs as
// it is.
const char* launcher_for(const std::string& program) {
  const char* launcher = std::getenv("QUENTARO_LAUNCHER");
  return launcher != nullptr && *launcher != '\0' && is_windows_program(program) ? launcher
                                                                                 : nullptr;
}

[[noreturn]] void child(const std::string& program, const std::vector<std::string>& args,
                        const run_options& options, int in, int out, int err) {
  if (in >= 0) dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  if (!options.stdout_path.empty()) {
    const int file = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(125);
  }
  dup2(err, STDERR_FILENO);
  // Every signal at its default and none blocked, as a shell starts a
  // program, so that a tool that leaves one as it finds it is seen to. No
  // core file, as under a shell's usual limit, for a tool ended by SIGQUIT.
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  for (const int s : options.ignored_signals) signal(s, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(120);
  if (options.remove_cwd && rmdir(options.cwd.c_str()) != 0) _exit(121);
  if (options.file_size_limit != 0) {
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
  }
  if (options.address_space_limit != 0) {
    const rlimit limit{options.address_space_limit, options.address_space_limit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(123);
  }
  const char* launcher = launcher_for(program);
#ifdef __linux__
  // Wine without its preloader (Debian ships none) maps the shared user data
  // at a fixed address once it runs; in a randomized address space its heap
  // may lie there already, and the program fails to start ("failed to map
  // the shared user data", status 1). It starts unrandomized, as the
  // preloader would have it.
  if (launcher != nullptr) personality(personality(0xffffffff) | ADDR_NO_RANDOMIZE);
#endif
  std::vector<char*> argv;
  if (launcher != nullptr) argv.push_back(const_cast<char*>(launcher));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The options' variables in place of the inherited ones of their names; a
  // name alone takes its variable away.
  const auto given = [&](const char* e) {
    for (const std::string& option : options.environment) {
      const std::size_t name = option.find('=');
      const std::string_view taken(option.data(), name == std::string::npos ? option.size() : name);
      if (std::string_view(e).substr(0, taken.size()) == taken && e[taken.size()] == '=')
        return true;
    }
    return false;
  };
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!given(*e)) envp.push_back(*e);
  }
  for (const std::string& e : options.environment) {
    if (e.find('=') != std::string::npos) envp.push_back(const_cast<char*>(e.c_str()));
  }
  envp.push_back(nullptr);
  execve(argv[0], argv.data(), envp.data());
  _exit(124);
}

// Reads both streams to their ends; past the deadline the child is killed,
// so that a tool that hangs fails its test instead of holding the suite.
bool read_both(pid_t pid, int out, int err, std::string& out_bytes, std::string& err_bytes,
               std::chrono::steady_clock::time_point deadline) {
  bool timed_out = false;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&out_bytes, &err_bytes};
  int open_streams = 0;
  for (pollfd& fd : fds) open_streams += fd.fd >= 0 ? 1 : 0;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready =
        poll(fds, 2, timed_out ? -1 : static_cast<int>(std::max<long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      kill(pid, SIGKILL);
      timed_out = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {  // a terminal's end is EIO
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  return timed_out;
}

// A new terminal, wide enough that no line the tests see wraps: its
// controlling side, and the name of the side a program opens.
int open_terminal(std::string& name) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  name = ptsname(terminal);
  const winsize size{50, 500, 0, 0};
  ioctl(terminal, TIOCSWINSZ, &size);
  // Raw, as Wine's console wants it and does not set: it echoes what a read
  // takes itself, and takes a carriage return, not a line feed, for Enter.
  termios mode{};
  if (tcgetattr(terminal, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(terminal, TCSANOW, &mode);
  }
  return terminal;
}

}  // namespace

tool_process::tool_process(const std::string& program, const std::vector<std::string>& args,
                           const run_options& options)
    : time_limit_seconds_(options.time_limit_seconds) {
  if (options.terminal) {
    std::string name;
    const int terminal = open_terminal(name);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // A session of its own, whose controlling terminal the new one becomes.
      setsid();
      const int side = open(name.c_str(), O_RDWR | O_CLOEXEC);
      if (side < 0) _exit(126);
      child(program, args, options, side, side, side);
    }
    stdin_ = fcntl(terminal, F_DUPFD_CLOEXEC, 0);
    out_ = terminal;
    return;
  }
  int in[2] = {-1, -1};
  int out[2];
  int err[2];
  if (options.stdin_pipe) make_pipe(in);
  make_pipe(out);
  make_pipe(err);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) child(program, args, options, in[0], out[1], err[1]);
  if (in[0] >= 0) close(in[0]);
  close(out[1]);
  close(err[1]);
  stdin_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

tool_process::~tool_process() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    finish();
  }
}

void tool_process::write_stdin(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(stdin_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("write to child failed");
    done += static_cast<std::size_t>(n);
  }
}

bool tool_process::read_until(const std::function<bool(const std::string&)>& enough) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds_);
  while (!enough(out_so_far_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{out_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(std::max<long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out_so_far_.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

void tool_process::close_stdin() {
  if (stdin_ >= 0) close(stdin_);
  stdin_ = -1;
}

bool tool_process::wait_until_reading_stdin() {
  // A child asleep (not merely preempted) in a read, with the pipe drained,
  // has taken in and handled every line written so far. It may read the pipe
  // through a descriptor of its own, as when it opens /dev/stdin.
  // /proc/PID/syscall names the call a blocked process sits in.
  const std::string proc = "/proc/" + std::to_string(pid_);
  const std::string wanted = std::to_string(SYS_read) + " ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int unread = 0;
    if (ioctl(stdin_, FIONREAD, &unread) != 0) return false;
    std::ifstream stat_file(proc + "/stat");
    std::ifstream syscall_file(proc + "/syscall");
    std::string stat;
    std::string call;
    if (!std::getline(stat_file, stat) || !std::getline(syscall_file, call)) return false;
    const std::size_t after_name = stat.rfind(')');
    const bool sleeping =
        after_name != std::string::npos && stat.compare(after_name, 3, ") S") == 0;
    if (unread == 0 && sleeping && call.rfind(wanted, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void tool_process::send_signal(int signal_number) { kill(pid_, signal_number); }

run_result tool_process::finish() {
  close_stdin();
  run_result result;
  result.out = std::move(out_so_far_);
  result.timed_out =
      read_both(pid_, out_, err_, result.out, result.err,
                std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds_));
  close(out_);
  if (err_ >= 0) close(err_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}

bool is_windows_program(const std::string& program) {
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

run_result run_tool(const std::string& program, const std::vector<std::string>& args,
                    const run_options& options) {
  tool_process process(program, args, options);
  return process.finish();
}
