// Interrupts on Windows: the console events that end a run, their holds, and
// the removal of the temporary paths that the handler makes first. Ctrl-C,
// Ctrl-Break and a closed console window call the console control handler on
// a thread of its own. It removes every noted path and ends the process with
// the status of a console program stopped by Ctrl-C (STATUS_CONTROL_C_EXIT).
// A temporary file is created with delete sharing, so it can be removed
// while it is still open; its name goes once it is closed, which for a file
// in a folder the handler does first, so that the folder can go too.
#include <windows.h>

#include <string>

#include "platform/interrupts.h"
#include "platform/native_file.h"
#include "platform/noted_paths.h"

namespace {

// The process-wide state, all of it. The lock is held by the run between
// hold_interrupts and release_interrupts, and by the handler from the moment
// it starts: a held interrupt waits for the release, and once the handler
// has begun, the run can no longer change the list. A critical section may
// be entered again by the thread that holds it, so holds nest.
struct interrupt_state {
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  CRITICAL_SECTION lock;
};
interrupt_state state;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  EnterCriticalSection(&state.lock);
  remove_noted_paths();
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

temporary_table<wchar_t, longest_system_path> noted_paths;

void remove_noted_paths() {
  noted_paths.remove_all(
      [](std::intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); },
      [](const wchar_t* path) { DeleteFileW(path); },
      [](const wchar_t* path) { RemoveDirectoryW(path); });
}

std::wstring system_text(const char* path) { return native_path(path).wstring(); }
