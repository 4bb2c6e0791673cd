#include "notes/near_name.h"

#include <algorithm>
#include <cstdlib>

#include "common/utf8.h"

namespace {

constexpr std::size_t long_name = 8;
constexpr std::size_t most_off = 2;

// The letters of a name, or none with `ok` false where it is not UTF-8.
std::u32string letters_of(std::string_view bytes, bool& ok) {
  std::u32string letters;
  char32_t c = 0;
  ok = true;
  while (!bytes.empty()) {
    const std::size_t length = utf8_character(bytes, c);
    if (length == 0) {
      ok = false;
      return {};
    }
    letters += c;
    bytes.remove_prefix(length);
  }
  return letters;
}

// A letter in lower case, for the letters whose case is a simple pair:
// Latin (ASCII, Latin-1, Latin Extended-A), Greek, Cyrillic, full width.
char32_t lower(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // Latin Extended-A: upper case at even code points, but from U+0139 to
  // U+0148 and from U+0179 to U+017E, at odd ones; U+0138 and U+0149 have none.
  const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if (c >= 0x100 && c <= 0x17F && c != 0x138 && c != 0x149 && (c % 2 == 1) == odd_upper) {
    return c + 1;
  }
  return c;
}

bool same_but_case(const std::u32string& a, const std::u32string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char32_t x, char32_t y) { return lower(x) == lower(y); });
}

// How many letters `a` and `b` are apart, counting a swap of two as one;
// more than most_off as most_off + 1.
std::size_t letters_apart(const std::u32string& a, const std::u32string& b) {
  const std::size_t far = most_off + 1;
  const std::size_t a_size = a.size();
  const std::size_t b_size = b.size();
  if ((a_size > b_size ? a_size - b_size : b_size - a_size) > most_off) return far;
  std::vector<std::size_t> before;
  std::vector<std::size_t> last(b_size + 1);
  for (std::size_t j = 0; j <= b_size; ++j) last[j] = j;
  for (std::size_t i = 1; i <= a_size; ++i) {
    std::vector<std::size_t> row(b_size + 1);
    row[0] = i;
    for (std::size_t j = 1; j <= b_size; ++j) {
      const std::size_t same = a[i - 1] == b[j - 1] ? 0 : 1;
      std::size_t best = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + same});
      if (!before.empty() && i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, before[j - 2] + 1);
      }
      row[j] = best;
    }
    before = std::move(last);
    last = std::move(row);
  }
  return std::min(last[b_size], far);
}

}  // namespace

int nearest_name(std::string_view asked, const std::vector<std::string>& names) {
  bool text = false;
  const std::u32string wanted = letters_of(asked, text);
  if (!text) return -1;
  int found = -1;
  std::size_t off = wanted.size() < long_name ? most_off : most_off + 1;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::u32string name = letters_of(names[k], text);
    if (!text || name == wanted) continue;
    const std::size_t apart = same_but_case(name, wanted) ? 0 : letters_apart(wanted, name);
    if (apart < off) {
      found = static_cast<int>(k);
      off = apart;
    }
  }
  return found;
}
