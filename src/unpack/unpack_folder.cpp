#include "unpack/unpack_folder.h"

#include <algorithm>
#include <cstdint>

#include "common/default_names.h"
#include "common/memory.h"
#include "format/locate_directory.h"

namespace {

// DIR without separators at its end, which name no other folder: a name
// given with a separator at its end is the same name, and a file or a link
// there is as taken as without it.
std::string folder_target(const std::string& dir) {
  // "out//" becomes "out", while "/" stays as it is because the last character is never removed.
  std::string target = dir;
  while (target.size() > 1 && is_path_separator(target.back())) target.pop_back();
  return target;
}

// The files of a plan that hold the image's bytes, in the image's order.
int span_count(const unpack_plan& plan) { return 2 + plan.directory.title_count; }

const unpacked_file& span_of(const unpack_plan& plan, int i) {
  return i == 0 ? plan.core : i == 1 ? plan.ipl_rom : plan.tapes[i - 2];
}

failure commit_folder(disk& files, output_folder& folder, const std::string& target,
                      const std::string& dir) {
  if (folder.commit()) return {};
  if (files.is_taken(target.c_str())) return {failure_kind::folder_exists, 0, dir};
  return {failure_kind::cannot_write_folder, 0, dir};
}

// The folder of a plan, written from the image's bytes front to back, each
// piece into the file it belongs to: in the search's one pass, from the
// bytes as it reads them, by the last directory it has found so far (what
// the search has passed before that directory was found read again, from
// the system's cache); or after the search, and with --at, reading the
// image once more. When the search ends on the directory it planned by,
// only the rest, QUENTARO.CFG and the commit are left; when it ends on a
// later one, or the plan of the one so far fails, this folder is dropped,
// and the folder is written after the search.
class folder_writer : public search_observer {
 public:
  folder_writer(disk& files, image_source& image, const std::string& image_name, given_part which,
                image_source& given, const std::string& given_name, const std::string& dir)
      : files_(files),
        image_(image),
        image_name_(image_name),
        which_(which),
        given_(given),
        given_name_(given_name),
        dir_(dir),
        target_(folder_target(dir)) {}

  void observe(const std::uint8_t* bytes, std::uint64_t at, std::size_t count,
               const found_directory* so_far) override {
    if (so_far == nullptr || state_ == state::dropped || state_ == state::failed) return;
    if (state_ == state::waiting && !begin(*so_far)) return;
    if (so_far->at != plan_->directory.at) {
      drop();
      return;
    }
    // A hole is read with the bytes before the next that the search reads.
    if (bytes == nullptr || !copy_up_to(at)) return;
    write_bytes(bytes, at, count);
  }

  std::uint64_t read_end(std::uint64_t at, std::uint64_t block_end) override {
    return state_ == state::writing ? edge_after(at) : block_end;
  }

  // After the search, which found `found`: whether this folder was begun
  // by it in the search's pass, and then what finishing it gave, with
  // `plan` filled.
  bool finish_pass(const found_directory& found, unpack_plan& plan, failure& result) {
    if (state_ == state::waiting || state_ == state::dropped || plan_->directory.at != found.at) {
      drop();
      return false;
    }
    result = finish();
    if (!result) plan = *pass_plan_;
    return true;
  }

  // The whole folder of `plan`, from the image's first byte.
  failure write(const unpack_plan& plan) {
    drop();
    if (failure f = start(plan)) return f;
    return finish();
  }

 private:
  enum class state { waiting, writing, dropped, failed };

  // In the search's pass: plans by the first directory found and makes the
  // folder.
  bool begin(const found_directory& so_far) {
    state_ = state::dropped;
    pass_plan_ = take_object<unpack_plan>();
    if (pass_plan_ == nullptr) return false;
    pass_plan_->directory = so_far;
    // When it fails, the plan after the search says why.
    if (plan_for_directory(image_, which_, given_, given_name_, image_name_, *pass_plan_)) {
      return false;
    }
    if (failure f = start(*pass_plan_)) return fail(f);
    return true;
  }

  // Makes the folder for `plan`, as yet empty, or says why it cannot.
  failure start(const unpack_plan& plan) {
    plan_ = &plan;
    written_ = 0;
    span_ = 0;
    open_ = false;
    if (files_.is_taken(target_.c_str())) return {failure_kind::folder_exists, 0, dir_};
    if (buffer_ == nullptr) buffer_ = take_array<std::uint8_t>(search_block);
    if (buffer_ == nullptr) return {failure_kind::no_memory_to_read, 0, image_name_};
    folder_ = files_.create_folder(target_.c_str());
    if (folder_ == nullptr) return {failure_kind::cannot_create_folder, 0, dir_};
    state_ = state::writing;
    return {};
  }

  // The image's bytes not yet written, QUENTARO.CFG and the commit.
  failure finish() {
    if (state_ == state::writing && copy_up_to(image_.size())) {
      const std::string& config = plan_->config;
      if (folder_->create_file(default_config_path) &&
          folder_->write(config.data(), config.size()) && folder_->close_file()) {
        failure_ = commit_folder(files_, *folder_, target_, dir_);
      } else {
        failure_ = {failure_kind::cannot_write_folder, 0, dir_};
      }
    }
    return failure_;
  }

  bool fail(const failure& f) {
    failure_ = f;
    state_ = state::failed;
    folder_.reset();  // removed with everything in it
    return false;
  }

  void drop() {
    state_ = state::dropped;
    failure_ = {};
    folder_.reset();
  }

  // Where a piece of the image from `at` best ends: where the file it goes
  // to ends, or on a multiple of the block from where that file begins, so
  // that each write fills whole pages of the file, which the system then
  // keeps in large pieces; before a file, where it begins.
  std::uint64_t edge_after(std::uint64_t at) const {
    if (span_ >= span_count(*plan_)) return at + search_block;
    const unpacked_file& span = span_of(*plan_, span_);
    if (at < span.offset) return span.offset;
    const std::uint64_t blocks = (at - span.offset) / search_block + 1;
    return std::min(span.offset + span.size, span.offset + blocks * search_block);
  }

  // Reads the image's bytes up to `end` that have not gone out yet, and
  // writes them.
  bool copy_up_to(std::uint64_t end) {
    while (state_ == state::writing && written_ < end) {
      const std::uint64_t to =
          std::clamp(edge_after(written_), written_ + 1, written_ + search_block);
      const auto count = static_cast<std::size_t>(std::min(end, to) - written_);
      if (!image_.read(written_, buffer_.get(), count)) {
        return fail({failure_kind::cannot_read, 0, image_name_});
      }
      write_bytes(buffer_.get(), written_, count);
    }
    return state_ == state::writing;
  }

  // Bytes `at` to `at` + `count` − 1 of the image into the files they
  // belong to; the directory's own bytes belong to none.
  void write_bytes(const std::uint8_t* bytes, std::uint64_t at, std::size_t count) {
    const std::uint64_t end = at + count;
    for (; span_ < span_count(*plan_) && state_ == state::writing; ++span_) {
      const unpacked_file& span = span_of(*plan_, span_);
      const std::uint64_t span_end = span.offset + span.size;
      if (span.offset >= end) break;
      if (!open_) {
        if (!folder_->create_file(span.name.c_str())) break;
        folder_->expect_size(span.size);
        open_ = true;
      }
      const std::uint64_t from = std::max(at, span.offset);
      const std::uint64_t to = std::min(end, span_end);
      if (!folder_->write(bytes + (from - at), static_cast<std::size_t>(to - from))) break;
      if (to < span_end) {
        written_ = end;
        return;
      }
      open_ = false;
      if (!folder_->close_file()) break;
    }
    if (state_ != state::writing) return;
    if (span_ < span_count(*plan_) && span_of(*plan_, span_).offset < end) {
      fail({failure_kind::cannot_write_folder, 0, dir_});
      return;
    }
    written_ = end;
  }

  disk& files_;
  image_source& image_;
  const std::string& image_name_;
  given_part which_;
  image_source& given_;
  const std::string& given_name_;
  const std::string& dir_;
  const std::string target_;

  state state_ = state::waiting;
  failure failure_;
  taken_object<unpack_plan> pass_plan_;  // the plan by the first directory found
  const unpack_plan* plan_ = nullptr;    // the plan being written
  taken_array<std::uint8_t> buffer_;
  taken_object<output_folder> folder_;
  std::uint64_t written_ = 0;  // the image's bytes before this have gone out
  int span_ = 0;               // the file that the next bytes go to
  bool open_ = false;          // whether it is begun
};

}  // namespace

failure unpack_image(disk& files, image_source& image, const std::string& image_name,
                     const std::uint64_t* at, given_part which, image_source& given,
                     const std::string& given_name, const std::string& dir, unpack_plan& plan) {
  folder_writer writer(files, image, image_name, which, given, given_name, dir);
  if (at == nullptr) {
    plan = unpack_plan{};
    if (failure f = locate_directory(image_name, image, nullptr, plan.directory, &writer)) return f;
    failure result;
    if (writer.finish_pass(plan.directory, plan, result)) return result;
    if (failure f = plan_for_directory(image, which, given, given_name, image_name, plan)) return f;
  } else if (failure f = plan_unpack(image, at, which, given, given_name, image_name, plan)) {
    return f;
  }
  return writer.write(plan);
}
