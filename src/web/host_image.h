// A picked image for the lister, read through the host at any offset.
#pragma once

#include "common/disk.h"

class host_image : public image_source {
 public:
  explicit host_image(int id);
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override;

 private:
  int id_;
  std::uint64_t size_;
};
