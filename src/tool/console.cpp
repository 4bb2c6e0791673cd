/*
 * Ends a tool's run and puts its text on the right stream. end_run takes the outcome and picks
 * what is shown: a failure's message, or the line on what was done when the tool is alone on its
 * console, then the notes, then the wait for Enter. What it prints goes through write_text, which
 * tries the console's own call first and falls back to plain bytes. The room taken at the start
 * must still be held when end_run begins, as that memory pays for the message.
 */
#include "tool/console.h"

#include <new>

#include "platform/native_file.h"
#include "platform/person.h"
#include "tool/note_words.h"

namespace {

constexpr char enter_prompt[] = "Press Enter to close this window.\n";
// More than any message and what making it costs.
constexpr std::size_t message_room_size = std::size_t{64} * 1024;

// 1814 as "1,814".
std::string grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // in 1814 that is i = 1, with 3 left. Without i > 0, 123 would become ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string titles(int count) {
  return std::to_string(count) + (count == 1 ? " title" : " titles");
}

// Courtesy, as the line on what was done: memory that runs out while they
// are found and said leaves them unsaid, and changes nothing of the run.
void say_notes(run_notes& notes, const failure& f, std::FILE* err) {
  try {
    const std::vector<note> found = notes.find(f);
    if (found.empty()) return;
    const note_language language =
        user_reads_japanese() ? note_language::japanese : note_language::english;
    std::string text;
    for (const note& n : found) text += note_line(n, language);
    write_text(text, err);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

message_room::message_room() : room_(take_array<char>(message_room_size)) {}

int end_run_without_room() {
  std::fputs("Not enough memory to start\n", stderr);
  return -1;
}

std::string packed_line(const std::string& image, const std::string& config_path, int title_count,
                        std::uint64_t image_size) {
  return "Packed " + image + " from '" + config_path + "': " + titles(title_count) + ", " +
         grouped(image_size) + " bytes\n";
}

std::string unpacked_line(const std::string& image_name, const std::string& folder,
                          int title_count) {
  return "Unpacked '" + image_name + "' into the new folder '" + folder +
         "': " + titles(title_count) + "\n";
}

bool write_text(const std::string& text, std::FILE* stream) {
  // Only a stream that is not a console goes on to the byte write; a console write that failed is
  // reported, not tried again.
  switch (write_to_console(stream, text)) {
    case console_write::written:
      return true;
    case console_write::failed:
      return false;
    case console_write::not_a_console:
      break;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // The flush stands first so that it runs even after a short write; a full disk may show only
  // here, when the buffer goes out.
  return std::fflush(stream) == 0 && written;
}

failure print_text(const std::string& text, std::FILE* out) {
  if (!write_text(text, out)) return {failure_kind::cannot_write_help};
  return {};
}

int end_run(message_room& room, const failure& f, const std::string& done, bool alone,
            const tool_streams& streams, run_notes* notes) {
  if (f) {
    // Before format_message, whose string needs the memory.
    room.give_back();
    write_text(format_message(f), streams.err);
  } else if (alone) {
    write_text(done, streams.out);
  }
  if (notes != nullptr && (alone || is_console(streams.err))) say_notes(*notes, f, streams.err);
  if (alone) {
    // Courtesy, as the line on what was done: a window that cannot show it
    // changes nothing of the run.
    write_text(enter_prompt, streams.out);
    // Reads to the line feed, so that characters typed before Enter do not end the wait; the end
    // of the input does.
    for (int c = std::fgetc(streams.in); c != EOF && c != '\n'; c = std::fgetc(streams.in)) {
    }
  }
  return f ? -1 : 0;
}
