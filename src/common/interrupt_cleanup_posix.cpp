// Interrupts on POSIX systems: SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the
// armed temporary file, then end the process by the same signal, so that the
// shell sees the usual status (130 for Ctrl-C). A signal that was ignored
// when the run began (as under nohup) stays ignored.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "common/interrupt_cleanup.h"

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The process-wide state, all of it: a signal handler can reach nothing
// else. The path is written only while the signals are held back, so the
// handler never sees half of one.
char armed_path[4096];
volatile std::sig_atomic_t armed = 0;
bool handlers_installed = false;
sigset_t mask_before_hold;

void on_interrupt(int signal_number) {
  if (armed != 0) unlink(armed_path);  // async-signal-safe, as is all of this
  armed = 0;
  // SA_RESETHAND has put back the default action; the signal is blocked
  // while this runs, so it is delivered, and ends the process, on return.
  raise(signal_number);
}

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : handled_signals) sigaddset(&set, s);
  return set;
}

void install_handlers() {
  handlers_installed = true;
  for (const int s : handled_signals) {
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = handled_set();  // one handler at a time
    sigaction(s, &action, nullptr);
  }
}

}  // namespace

void hold_interrupts() {
  const sigset_t set = handled_set();
  sigprocmask(SIG_BLOCK, &set, &mask_before_hold);
}

void release_interrupts() { sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr); }

void remove_on_interrupt(const char* path) {
  armed = 0;
  if (path == nullptr) return;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof armed_path) return;
  if (!handlers_installed) install_handlers();
  std::memcpy(armed_path, path, length + 1);
  armed = 1;
}
