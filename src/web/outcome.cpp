/*
 * Sends the host the outcome of a run, success included, then for a failure its subject and bare
 * reason.
 */
#include "web/outcome.h"

#include <string>

#include "web/host.h"

void report_outcome(const failure& f) {
  const std::string message = format_message(f);
  host_outcome(static_cast<int>(f.kind), f.line, f.text.data(), f.text.size(), message.data(),
               message.size());
  if (!f) return;
  const std::string reason = format_reason(f);
  const failure_subject& about = f.subject;
  // The message's form decides, not f.line: only at_line messages pass their line on.
  const int line = facts_of(f.kind).form == message_form::at_line ? f.line : 0;
  host_refusal(static_cast<int>(about.kind), about.title, about.tape, about.slot, line,
               reason.data(), reason.size());
}
