// Interrupts on Windows: Ctrl-C, Ctrl-Break and a closed console window call
// the console control handler on a thread of its own. It removes the armed
// temporary file and ends the process with the status of a console program
// stopped by Ctrl-C (STATUS_CONTROL_C_EXIT). The temporary file is created
// with delete sharing, so it can be removed while it is still open; it is
// gone once the process has ended.
#include <windows.h>

#include <string>

#include "common/interrupt_cleanup.h"
#include "common/native_file.h"

namespace {

// The process-wide state, all of it. The lock is held by the run between
// hold_interrupts and release_interrupts, and by the handler from the moment
// it starts: a held interrupt waits for the release, and once the handler
// has begun, the run can no longer rename or re-arm the file. It is a
// critical section because the run may arm a path while it holds it.
struct interrupt_state {
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  CRITICAL_SECTION lock;
  bool armed = false;
  wchar_t path[32768];  // the longest path Windows takes, and its NUL
};
interrupt_state state;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  EnterCriticalSection(&state.lock);
  if (state.armed) DeleteFileW(state.path);
  // Ends at once, never returning the lock: the run's thread may be in the
  // middle of the C library, whose exit code would wait on its locks.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

BOOL CALLBACK set_up(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&state.lock);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  return TRUE;
}

void ensure_set_up() { InitOnceExecuteOnce(&state.once, set_up, nullptr, nullptr); }

}  // namespace

void hold_interrupts() {
  ensure_set_up();
  EnterCriticalSection(&state.lock);
}

void release_interrupts() {
  ensure_set_up();
  LeaveCriticalSection(&state.lock);
}

void remove_on_interrupt(const char* path) {
  ensure_set_up();
  // Converted outside the lock, which the handler may be waiting for.
  const std::wstring name = path == nullptr ? std::wstring() : native_path(path).wstring();
  EnterCriticalSection(&state.lock);
  state.armed = false;
  if (!name.empty() && name.size() < std::size(state.path)) {
    name.copy(state.path, name.size());
    state.path[name.size()] = L'\0';
    state.armed = true;
  }
  LeaveCriticalSection(&state.lock);
}
