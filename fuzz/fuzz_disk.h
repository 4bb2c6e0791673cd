// A disk made from a fuzzer's input alone: the configuration is the input,
// and every other path has a size computed from its own bytes, so that a
// run never depends on what exists on disk and never writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/disk.h"

// Paths beginning with '!' are missing, those beginning with '~' are huge
// (past what a title's tapes may add up to, or close to it), and any other
// path is a file of 1 to 4096 bytes. Two huge tapes overflow the tape total.
inline constexpr char fuzz_missing_mark = '!';
inline constexpr char fuzz_huge_mark = '~';
std::uint64_t fuzz_file_size(const char* path);

class fuzz_disk : public disk {
 public:
  explicit fuzz_disk(std::string config) : config_(std::move(config)) {}

  static constexpr std::size_t kept_bytes = 1 << 20;
  std::string image;  // the committed image's first kept_bytes
  std::uint64_t image_size = 0;
  bool committed = false;

  taken_object<line_source> open_lines(const char* path) override;
  std::uint64_t file_size(const char* path) override { return fuzz_file_size(path); }
  read_status read_file(const char* path, char* buffer, std::uint64_t size) override;
  taken_object<output_file> create_output(const char* path) override;
  // The packer's fuzzing opens no image and makes no folder.
  taken_object<image_source> open_image(const char*, no_image& why) override {
    why = no_image::cannot_open;
    return nullptr;
  }
  taken_object<output_folder> create_folder(const char*) override { return nullptr; }
  bool is_taken(const char*) override { return false; }

 private:
  std::string config_;
};
