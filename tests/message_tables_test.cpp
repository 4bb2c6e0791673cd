// Every message a tool can print is in the README's message tables and in a
// manual page's: each failure kind by the words of its message, and the
// console's own lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/failure.h"

namespace {

std::string text_of(const std::string& path) {
  std::ifstream in(std::string(QUENTARO_SOURCE_DIR "/") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// The manual page's text as it reads: its escapes for a minus, quotes and a
// backslash taken as those characters.
std::string page_text(const std::string& path) {
  std::string text = text_of(path);
  for (const auto& [escape, character] :
       {std::pair{"\\-", "-"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(rs", "\\"}, {"\\e", "\\"}}) {
    text = replaced(text, escape, character);
  }
  return text;
}

// A message's words between what it quotes: its format cut at each %s, %n
// and %p, line feed and ": ", the pieces of more than two characters.
std::vector<std::string> words_of(const char* format) {
  std::vector<std::string> pieces;
  std::string piece;
  const auto end_piece = [&] {
    const std::size_t first = piece.find_first_not_of(' ');
    if (first != std::string::npos) piece = piece.substr(first, piece.find_last_not_of(' ') + 1);
    if (piece.size() > 2) pieces.push_back(piece);
    piece.clear();
  };
  for (const char* c = format; *c != '\0'; ++c) {
    if (*c == '%' && c[1] != '\0') {
      end_piece();
      ++c;
    } else if (*c == '\n' || (*c == ':' && c[1] == ' ')) {
      end_piece();
    } else {
      piece += *c;
    }
  }
  end_piece();
  return pieces;
}

const std::vector<std::string> pages = {"man/quentaro-pack.1", "man/quentaro-list.1",
                                        "man/quentaro-unpack.1"};

TEST(MessageTables, EveryFailureKindIsInTheReadmeAndAManualPage) {
  const std::string readme = replaced(text_of("README.md"), "\\|", "|");
  std::vector<std::string> manual;
  for (const std::string& page : pages) manual.push_back(page_text(page));
  for (const failure_kind_facts& kind : failure_kinds) {
    for (const std::string& words : words_of(kind.format)) {
      SCOPED_TRACE(std::string(kind.name) + ": " + words);
      EXPECT_NE(readme.find(words), std::string::npos) << "not in README.md";
      bool in_a_page = false;
      for (const std::string& text : manual)
        in_a_page = in_a_page || text.find(words) != std::string::npos;
      EXPECT_TRUE(in_a_page) << "in no manual page";
    }
  }
}

// What every tool prints of its own: a run that cannot even start, and the
// wait for Enter in a window of its own.
TEST(MessageTables, TheConsolesLinesAreInTheReadmeAndEveryManualPage) {
  const std::string readme = text_of("README.md");
  for (const char* line : {"Not enough memory to start", "Press Enter to close this window."}) {
    EXPECT_NE(readme.find(line), std::string::npos) << line;
    for (const std::string& page : pages) {
      EXPECT_NE(page_text(page).find(line), std::string::npos) << page << ": " << line;
    }
  }
}

}  // namespace
