// quentaro-hold FILE MARKS: a Windows program that holds FILE open as an
// editor or an emulator might, letting others read and write it but not
// delete or replace it. It makes MARKS/held once the file is open, and lets
// go when MARKS/release appears; the ten minutes' bound only keeps it from
// outliving a test that never got there.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  const std::string marks = argv[2];
  HANDLE held = CreateFileA((marks + "/held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(held);
  const std::string release = marks + "/release";
  for (int waited = 0; waited < 600000; waited += 10) {
    if (GetFileAttributesA(release.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(10);
  }
  CloseHandle(file);
  return 0;
}
