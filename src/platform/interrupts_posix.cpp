// Interrupts on POSIX systems: the signals that end a run, their holds, and
// the removal of the temporary paths that the handler makes first.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/noted_paths.h"

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The process-wide state, all of it with the list: a signal handler can
// reach nothing else.
bool set_up = false;
// The signals this run handles: those of handled_signals neither ignored
// nor blocked when it began. One ignored then stays ignored: never blocked
// by a hold, so that it is never seen as pending either.
sigset_t caught;
int hold_depth = 0;
sigset_t mask_before_hold;

void on_interrupt(int signal_number) {
  remove_noted_paths();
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

temporary_table<char, longest_system_path> noted_paths;

void remove_noted_paths() {
  // unlink and rmdir are async-signal-safe; an open file's name goes at once.
  noted_paths.remove_all([](std::intptr_t) {}, [](const char* path) { unlink(path); },
                         [](const char* path) { rmdir(path); });
}
