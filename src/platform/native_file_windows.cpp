// The platform file calls on Windows. Every path is the text of the
// configuration or the command line, turned into the wide name that the
// system takes, so that one name means one file for every operation: the
// narrow calls of the C library and of std::filesystem would each convert it
// in a code page of their own. Files are Win32 handles, not inherited by
// programs started later.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/name_reading.h"
#include "platform/native_file.h"

namespace {

// Each read or write asks for at most this much: one call's count is 32 bits.
constexpr std::size_t largest_transfer = std::size_t{1} << 30;

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t from_handle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// The system's ANSI code page as the registry keeps it for every program:
// what GetACP answers a program without our manifest's UTF-8, 932 on
// Japanese Windows, 1252 on English, 65001 where the system itself is set to
// UTF-8. 0 when it cannot be read.
UINT system_code_page() {
  wchar_t text[8] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", L"ACP",
                   RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return 0;
  }
  UINT code_page = 0;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (*c < L'0' || *c > L'9') return 0;
    code_page = code_page * 10 + static_cast<UINT>(*c - L'0');
  }
  return code_page;
}

UINT code_page_of(name_reading reading) {
  return reading == name_reading::utf8 ? CP_UTF8 : system_code_page();
}

// The wide form of bytes in a code page; with MB_ERR_INVALID_CHARS empty
// when they are not text in it. Empty bytes, or no code page, give nothing,
// and an empty name opens nothing.
std::wstring wide_text(std::string_view bytes, UINT code_page, DWORD flags) {
  if (bytes.empty() || code_page == 0) return {};
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(code_page, flags, bytes.data(), size, wide.data(), units);
  return wide;
}

bool has_file(const std::wstring& name) {
  return !name.empty() && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring wide_path(const char* text) {
  const std::string_view bytes(text);
  const auto wide = [bytes](name_reading reading) {
    return wide_text(bytes, code_page_of(reading), MB_ERR_INVALID_CHARS);
  };
  return wide(path_reading(bytes, [&](name_reading reading) { return has_file(wide(reading)); }));
}

// All of `text` to a console, in calls of a size every console takes, none
// of which splits a surrogate pair.
bool write_wide(HANDLE console, const std::wstring& text) {
  constexpr std::size_t most = 8192;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t count = text.size() - at < most ? text.size() - at : most;
    if (count == most && IS_HIGH_SURROGATE(text[at + count - 1])) --count;
    DWORD done = 0;
    if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(count), &done, nullptr) ||
        done == 0) {
      return false;
    }
    at += done;
  }
  return true;
}

}  // namespace

std::filesystem::path native_path(const char* text) { return wide_path(text); }

void prepare_standard_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// A command prompt or a script shares its console with the programs it
// starts; another program that reads a tool's output gives it pipes, even
// when the tool has a (hidden) console of its own.
bool alone_on_console() {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ||
      !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return false;
  }
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

console_write write_to_console(std::FILE* stream, std::string_view text) {
  const HANDLE console = as_handle(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
    return console_write::not_a_console;
  }
  std::fflush(stream);  // whatever went before it in bytes, first
  bool written = true;
  each_console_line(text, [&](std::string_view line, name_reading reading) {
    // A line that is no text in the code page either still shows, with the
    // console's mark for each byte it cannot read.
    std::wstring wide = wide_text(line, code_page_of(reading), 0);
    if (wide.empty()) wide = wide_text(line, CP_UTF8, 0);
    written = written && write_wide(console, wide);
  });
  return written ? console_write::written : console_write::failed;
}

native_file::~native_file() { close(); }

bool native_file::open_input(const char* path) {
  close();
  const std::wstring name = wide_path(path);
  if (name.empty()) return false;
  // Others may go on reading, writing, renaming and removing the file while
  // it is open here. Opening never waits: a named pipe without a free
  // instance is refused at once.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = from_handle(file);
  return true;
}

bool native_file::create_new(const char* path) {
  close();
  const std::wstring name = wide_path(path);
  if (name.empty()) return false;
  // CREATE_NEW refuses any name that is taken, a link included. Delete
  // sharing lets an interrupt remove the file while it is still open here;
  // it then goes when the process ends.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = from_handle(file);
  return true;
}

bool native_file::regular_size(std::uint64_t& size) const {
  if (handle_ == -1 || GetFileType(as_handle(handle_)) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(as_handle(handle_), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  return true;
}

std::int64_t native_file::read_at(std::uint64_t offset, void* bytes, std::size_t count) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  const DWORD asked = static_cast<DWORD>(count < largest_transfer ? count : largest_transfer);
  if (ReadFile(as_handle(handle_), bytes, asked, &done, &at)) return done;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

// Holes are not looked for here: a sparse image is read whole.
bool native_file::data_run(std::uint64_t, std::uint64_t&, std::uint64_t&) const { return false; }

std::int64_t native_file::read(void* bytes, std::size_t count) {
  DWORD done = 0;
  const DWORD asked = static_cast<DWORD>(count < largest_transfer ? count : largest_transfer);
  if (ReadFile(as_handle(handle_), bytes, asked, &done, nullptr)) return done;
  // The writer of a pipe has closed its end: that is the end of the input.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void native_file::preallocate(std::uint64_t) {}

void native_file::expect_reading_through() {}

bool native_file::write_all(const void* bytes, std::size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(count < largest_transfer ? count : largest_transfer);
    if (!WriteFile(as_handle(handle_), at, asked, &done, nullptr) || done == 0) return false;
    at += done;
    count -= done;
  }
  return true;
}

bool native_file::close() {
  if (handle_ == -1) return true;
  HANDLE file = as_handle(handle_);
  handle_ = -1;
  return CloseHandle(file) != 0;
}

namespace {

bool handle_identity(HANDLE handle, file_identity& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  file = {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
  return true;
}

}  // namespace

bool native_file::identity(file_identity& file) const {
  return handle_ != -1 && handle_identity(as_handle(handle_), file);
}

// An access that failed beneath the write: a page that could not be read
// in, or (under Wine) memory that the system could not read.
bool write_failed_for_its_source() {
  const DWORD error = GetLastError();
  return error == ERROR_NOACCESS || error == ERROR_SWAPERROR || error == ERROR_INVALID_USER_BUFFER;
}

file_view::~file_view() {
  if (bytes_ != nullptr) UnmapViewOfFile(bytes_);
}

// The file's pages are the system cache's own, so the write copies them once
// and no fresh memory is zeroed for them, as it is behind a buffer read
// into. A file with a view cannot be cut short (SetEndOfFile fails with
// ERROR_USER_MAPPED_FILE) while the view lasts.
bool file_view::map(const native_file& file, std::uint64_t size) {
  if (bytes_ != nullptr || size == 0 || size > SIZE_MAX) return false;
  HANDLE mapping =
      CreateFileMappingW(as_handle(file.handle()), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return false;
  // Mapped past the file's end, when it has shrunk meanwhile, the view fails.
  void* at = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  CloseHandle(mapping);  // the view keeps the mapping
  if (at == nullptr) return false;
  bytes_ = at;
  size_ = size;
  return true;
}

// Only an open tells whether another program holds the file without read
// sharing.
bool may_open_for_reading(const char* path) {
  native_file file;
  return file.open_input(path);
}

std::FILE* open_read_stream(const char* path) {
  const std::wstring name = wide_path(path);
  if (name.empty()) return nullptr;
  return _wfopen(name.c_str(), L"rb");
}

bool stream_identity(std::FILE* stream, file_identity& file) {
  const std::intptr_t handle = _get_osfhandle(_fileno(stream));
  return handle != -1 && handle_identity(as_handle(handle), file);
}
