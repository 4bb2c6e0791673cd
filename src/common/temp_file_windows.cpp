// The temporary file's part on Windows: the console events that remove it,
// the rename over the target and the look at what the target is. Ctrl-C,
// Ctrl-Break and a closed console window call the console control handler on
// a thread of its own. It removes the armed file and ends the process with
// the status of a console program stopped by Ctrl-C (STATUS_CONTROL_C_EXIT).
// The file is created with delete sharing, so it can be removed while it is
// still open; its name goes once the process has ended.
#include <windows.h>

#include <string>

#include "common/temp_file.h"

namespace {

// The process-wide state, all of it. The lock is held by the run between
// hold_interrupts and release_interrupts, and by the handler from the moment
// it starts: a held interrupt waits for the release, and once the handler
// has begun, the run can no longer rename or re-arm the file. A critical
// section may be entered again by the thread that holds it, so holds nest.
struct interrupt_state {
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  CRITICAL_SECTION lock;
  bool armed = false;
  volatile LONG pending = 0;  // set by the handler before it waits for the lock
  wchar_t path[32768];        // the longest path Windows takes, and its NUL
};
interrupt_state state;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  InterlockedExchange(&state.pending, 1);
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

bool interrupt_pending() { return InterlockedCompareExchange(&state.pending, 0, 0) != 0; }

void remove_on_interrupt(const char* path) {
  const std::wstring name = path == nullptr ? std::wstring() : native_path(path).wstring();
  // Held already, as the contract asks; holding again costs nothing and
  // keeps half a path from the handler even for a caller that forgot.
  hold_interrupts();
  state.armed = false;
  if (!name.empty() && name.size() < std::size(state.path)) {
    name.copy(state.path, name.size());
    state.path[name.size()] = L'\0';
    state.armed = true;
  }
  release_interrupts();
}

bool rename_replacing(const char* from, const char* to) {
  const std::wstring source = native_path(from).wstring();
  const std::wstring target = native_path(to).wstring();
  if (source.empty() || target.empty()) return false;
  // Fails, leaving the old file as it was, when another program holds it
  // open without letting it be deleted.
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool remove_file(const char* path) {
  const std::wstring name = native_path(path).wstring();
  return !name.empty() && DeleteFileW(name.c_str()) != 0;
}

bool may_be_replaced(const char* path, const kept_files& kept) {
  const std::wstring name = native_path(path).wstring();
  if (name.empty()) return false;
  // Opened for no access at all, the link itself rather than what it leads
  // to, and a folder too, only to be looked at.
  HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ordinary =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  CloseHandle(file);
  return ordinary && !kept.holds({info.dwVolumeSerialNumber,
                                  std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow});
}
