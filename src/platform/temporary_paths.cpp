// The list of temporary paths on every system: each change made with
// interrupts held, whatever the caller holds already.
#include "platform/temporary_paths.h"

#include "platform/interrupts.h"
#include "platform/noted_paths.h"

namespace {

// Holds nest, so a caller that already holds interrupts still holds them when this guard ends. As
// a destructor does the release, it comes after the table call's result is ready.
class held {
 public:
  held() { hold_interrupts(); }
  ~held() { release_interrupts(); }
  held(const held&) = delete;
  held& operator=(const held&) = delete;
};

}  // namespace

int note_temporary_file(const char* path) {
  // Converted before the hold, so that interrupts wait only for the change to the table.
  const auto text = system_text(path);
  const held h;
  return noted_paths.note(text.data(), text.size(), false);
}

int note_temporary_folder(const char* path) {
  const auto text = system_text(path);
  const held h;
  // The flag makes the entry a folder, the only kind that note_file accepts.
  return noted_paths.note(text.data(), text.size(), true);
}

int note_file_in_folder(int folder, const char* name) {
  const auto text = system_text(name);
  const held h;
  return noted_paths.note_file(folder, text.data(), text.size());
}

void note_open_file(int folder, int file, std::intptr_t handle) {
  const held h;
  noted_paths.note_open(folder, file, handle);
}

void forget_temporary(int entry) {
  const held h;
  noted_paths.forget(entry);
}

void remove_temporaries() {
  const held h;
  remove_noted_paths();
}
