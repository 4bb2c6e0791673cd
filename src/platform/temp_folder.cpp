// The temporary folder's life on every system, each step taken with
// interrupts held as the contract in temporary_paths.h asks. Each call on an
// open file is held too: on Windows the interrupt closes it before removing
// it, and must never do so in the middle of a write.
#include "platform/temp_folder.h"

#include "platform/interrupts.h"
#include "platform/native_folder.h"
#include "platform/temp_file.h"

temp_folder::~temp_folder() { rollback(); }

bool temp_folder::create(const char* target) {
  rollback();
  target_ = target;
  temporary_names names(target_);
  for (int attempt = 0; attempt < 100 && noted_ < 0; ++attempt) {
    path_ = names.next();
    // A name that is taken, a link included, is never used.
    hold_interrupts();
    if (create_new_folder(path_.c_str())) {
      noted_ = note_temporary_folder(path_.c_str());
      if (noted_ < 0) remove_empty_folder(path_.c_str());
    }
    release_interrupts();
  }
  return noted_ >= 0;
}

bool temp_folder::create_file(const char* name) {
  if (noted_ < 0 || !close_file() || file_count_ == most_files_in_temporary_folder) return false;
  const std::string path = path_ + "/" + name;
  hold_interrupts();
  bool created = file_.create_new(path.c_str());
  const int number = created ? note_file_in_folder(noted_, name) : -1;
  if (created && number < 0) {
    file_.close();
    remove_file(path.c_str());
    created = false;
  }
  if (created) {
    note_open_file(noted_, number, file_.handle());
    names_[file_count_++] = name;
    open_ = number;
  }
  release_interrupts();
  return created;
}

bool temp_folder::write(const void* bytes, std::size_t count) {
  if (open_ < 0) return false;
  hold_interrupts();
  const bool written = file_.write_all(bytes, count);
  release_interrupts();
  return written;
}

void temp_folder::expect_size(std::uint64_t size) {
  if (open_ < 0) return;
  hold_interrupts();
  file_.preallocate(size);
  release_interrupts();
}

bool temp_folder::close_file() {
  if (open_ < 0) return true;
  hold_interrupts();
  const bool closed = file_.close();
  note_open_file(noted_, open_, -1);
  open_ = -1;
  release_interrupts();
  return closed;
}

bool temp_folder::commit() {
  if (noted_ < 0) return false;
  bool done = close_file();
  hold_interrupts();
  done = done && rename_to_free_name(path_.c_str(), target_.c_str());
  if (done) {
    forget_temporary(noted_);
    noted_ = -1;
    file_count_ = 0;
  }
  release_interrupts();
  if (!done) rollback();
  return done;
}

void temp_folder::rollback() {
  if (noted_ < 0) return;
  hold_interrupts();
  // Closed first: Windows removes a name still open only once it is closed.
  close_file();
  for (int i = file_count_; i-- > 0;) remove_file((path_ + "/" + names_[i]).c_str());
  remove_empty_folder(path_.c_str());
  forget_temporary(noted_);
  noted_ = -1;
  file_count_ = 0;
  release_interrupts();
}
