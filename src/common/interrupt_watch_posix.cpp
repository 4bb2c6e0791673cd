// On POSIX systems a held interrupt is a blocked signal, pending until the
// release delivers it: the signals that interrupt_cleanup handles, and
// SIGQUIT where it holds that too.
#include <signal.h>

#include <initializer_list>

#include "common/interrupt_watch.h"

void watch_interrupts() {}

bool interrupt_pending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    if (sigismember(&pending, s) == 1) return true;
  }
  return false;
}
