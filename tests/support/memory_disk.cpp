#include "support/memory_disk.h"

#include <cstring>

#include "config/config_syntax.h"

line_read memory_lines::read_line(char (&line)[line_capacity]) {
  if (fails_) return line_read::error;
  if (at_ >= text_.size()) return line_read::end;
  std::size_t length = 0;
  bool ended = false;
  at_ += take_line_bytes(text_.data() + at_, text_.size() - at_, line, length, ended);
  line[length] = '\0';
  return line_read::line;
}

namespace {

class memory_output : public output_file {
 public:
  explicit memory_output(memory_disk& owner) : owner_(owner) { ++owner_.outputs_open; }
  ~memory_output() override { --owner_.outputs_open; }

  bool write(const void* bytes, std::size_t size) override {
    if (bytes_.size() + size > owner_.write_limit) return false;
    bytes_.append(static_cast<const char*>(bytes), size);
    return true;
  }
  bool commit() override {
    owner_.image = bytes_;
    owner_.committed = true;
    return true;
  }

 private:
  memory_disk& owner_;
  std::string bytes_;
};

}  // namespace

std::unique_ptr<line_source> memory_disk::open_lines(const char* path) {
  const auto file = files.find(path);
  if (file == files.end()) return nullptr;
  return std::make_unique<memory_lines>(file->second, unreadable.count(path) != 0);
}

std::uint64_t memory_disk::file_size(const char* path) {
  ++file_size_calls;
  if (const auto declared = declared_sizes.find(path); declared != declared_sizes.end()) {
    return declared->second;
  }
  const auto file = files.find(path);
  return file == files.end() ? 0 : file->second.size();
}

read_status memory_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  if (before_read) before_read(path);
  const auto file = files.find(path);
  if (file == files.end() || unreadable.count(path) != 0) return read_status::cannot_read;
  if (file->second.size() != size) return read_status::changed;
  std::memcpy(buffer, file->second.data(), file->second.size());
  return read_status::ok;
}

std::unique_ptr<output_file> memory_disk::create_output(const char*) {
  if (refuse_create) return nullptr;
  return std::make_unique<memory_output>(*this);
}
