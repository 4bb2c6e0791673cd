#include "common/failure.h"

namespace {

// Each kind at its own place in the table, and every % of a format one that
// format_reason fills in.
constexpr bool well_formed(const char* format) {
  for (; *format != '\0'; ++format) {
    if (*format != '%') continue;
    ++format;
    if (*format != 's' && *format != 'n' && *format != 'p') return false;
  }
  return true;
}

constexpr bool table_holds() {
  for (std::size_t i = 0; i < failure_kind_count; ++i) {
    if (static_cast<std::size_t>(failure_kinds[i].kind) != i) return false;
    if (!well_formed(failure_kinds[i].format)) return false;
  }
  return true;
}
static_assert(table_holds());

}  // namespace

std::string format_reason(const failure& f) {
  std::string reason;
  for (const char* c = facts_of(f.kind).format; *c != '\0'; ++c) {
    if (*c != '%') {
      reason += *c;
      continue;
    }
    switch (*++c) {
      case 's':
        reason += f.text;
        break;
      case 'n':
        reason += std::to_string(f.line);
        break;
      default:  // 'p'
        reason += std::to_string(f.position);
        break;
    }
  }
  return reason;
}

std::string format_message(const failure& f) {
  if (!f) return {};
  const std::string line =
      facts_of(f.kind).form == message_form::at_line ? std::to_string(f.line) + ": " : "";
  return line + format_reason(f) + "\n";
}
