// On Windows a held interrupt is interrupt_cleanup's console handler waiting
// for the lock. A handler of our own, added after it and so called before
// it, notes the event and passes it on.
#include <windows.h>

#include "common/interrupt_watch.h"

namespace {

// Written by the console handler's thread, read by the run's.
volatile LONG interrupted = 0;

BOOL WINAPI note_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    InterlockedExchange(&interrupted, 1);
  }
  return FALSE;  // the next handler ends the process once the hold is released
}

}  // namespace

void watch_interrupts() { SetConsoleCtrlHandler(note_console_event, TRUE); }

bool interrupt_pending() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }
