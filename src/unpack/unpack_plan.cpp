// A stand-in for the unpacker's plan until its branch is merged: splits the
// front with the given part and names the files, without the refusals.
#include "unpack/unpack_plan.h"

#include <cstring>
#include <vector>

namespace {

bool same_bytes(image_source& image, std::uint64_t at, image_source& given) {
  std::vector<char> a(given.size()), b(given.size());
  return image.read(at, a.data(), a.size()) && given.read(0, b.data(), b.size()) && a == b;
}

}  // namespace

failure plan_unpack(image_source& image, const std::uint64_t* at, given_part which,
                    image_source& given, const std::string& image_name, unpack_plan& plan) {
  const find_status status =
      at ? directory_at(image, *at, plan.directory) : find_directory(image, plan.directory);
  if (status != find_status::found) return failure(failure_kind::cannot_read, 0, image_name);
  const std::uint64_t front = plan.directory.at;
  const std::uint64_t given_size = given.size();
  if (given_size == 0 || given_size >= front) return failure(failure_kind::cannot_read, 0, "given");
  const std::uint64_t given_at = which == given_part::core ? 0 : front - given_size;
  if (!same_bytes(image, given_at, given)) return failure(failure_kind::cannot_read, 0, "given");
  const std::uint64_t core_size = which == given_part::core ? given_size : front - given_size;
  plan.core = {"QUENTARO.BIN", 0, core_size};
  plan.ipl_rom = {"IPL.ROM", core_size, front - core_size};
  plan.config = "# Unpacked from " + image_name + "\nCORE: QUENTARO.BIN\nIPLROM: IPL.ROM\n";
  const int n = plan.directory.title_count;
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* entry = plan.directory.entries[k];
    const std::uint32_t begin = entry_offset(entry);
    const std::string name =
        std::string("TITLE") + char('0' + (k + 1) / 10) + char('0' + (k + 1) % 10) + ".TAP";
    plan.tapes[k] = {name, front + begin, entry_offset(plan.directory.entries[k + 1]) - begin};
    std::size_t length = 0;
    while (length < name_length && entry[length] != 0) ++length;
    std::string title(reinterpret_cast<const char*>(entry), length);
    if (length == name_length && std::strchr(" \t\v\f\r\n", title.back())) title += '.';
    plan.config += "TITLE: " + title + "\nTAPEIMG: " + name + "\n";
    static const char* const buttons[] = {"A", "B", "L", "R", "START"};
    for (int slot = 0; slot < slot_spare; ++slot) {
      const key_name* key = slot_key(entry_key_slot(entry, slot));
      if (key != nullptr) plan.config += std::string(buttons[slot]) + ": " + key->name + "\n";
    }
  }
  return {};
}
