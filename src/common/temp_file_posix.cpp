// The temporary file's part on POSIX systems: the signals that remove it, the
// rename over the target and the look at what the target is.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/temp_file.h"

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The process-wide state, all of it: a signal handler can reach nothing
// else. The path is written only while the signals are held back, so the
// handler never sees half of one.
char armed_path[4096];
volatile std::sig_atomic_t armed = 0;
bool set_up = false;
// The signals this run handles: those of handled_signals neither ignored
// nor blocked when it began. One ignored then stays ignored: never blocked
// by a hold, so that it is never seen as pending either.
sigset_t caught;
int hold_depth = 0;
sigset_t mask_before_hold;

void on_interrupt(int signal_number) {
  if (armed != 0) unlink(armed_path);  // async-signal-safe, as is all of this
  armed = 0;
  // SA_RESETHAND has put back the default action; the signal is blocked
  // while this runs, so it is delivered, and ends the process, on return.
  raise(signal_number);
}

void install_handlers() {
  set_up = true;
  sigemptyset(&caught);
  // One blocked when the run began is the caller's to deliver, which never
  // comes while the run lasts: it is left as it is, like an ignored one.
  sigset_t blocked;
  if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) sigfillset(&blocked);
  for (const int s : handled_signals) {
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    if (sigismember(&blocked, s) == 1) continue;
    sigaddset(&caught, s);
  }
  for (const int s : handled_signals) {
    if (sigismember(&caught, s) != 1) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = caught;  // one handler at a time
    sigaction(s, &action, nullptr);
  }
}

}  // namespace

void hold_interrupts() {
  if (!set_up) install_handlers();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &caught, &before);
  if (hold_depth++ == 0) mask_before_hold = before;
}

void release_interrupts() {
  if (hold_depth == 0 || --hold_depth > 0) return;
  sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

bool interrupt_pending() {
  sigset_t pending;
  if (!set_up || sigpending(&pending) != 0) return false;
  for (const int s : handled_signals) {
    if (sigismember(&caught, s) == 1 && sigismember(&pending, s) == 1) return true;
  }
  return false;
}

void remove_on_interrupt(const char* path) {
  armed = 0;
  if (path == nullptr) return;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof armed_path) return;
  std::memcpy(armed_path, path, length + 1);
  armed = 1;
}

bool rename_replacing(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool remove_file(const char* path) { return ::unlink(path) == 0; }

bool may_be_replaced(const char* path, const kept_files& kept) {
  struct stat status {};
  if (lstat(path, &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode) && !kept.holds({static_cast<std::uint64_t>(status.st_dev),
                                                 static_cast<std::uint64_t>(status.st_ino)});
}
