// The interrupts that end a run, and the holds that keep one from coming
// between two steps.
#pragma once

// An interrupt ends the run: on POSIX systems SIGINT, SIGTERM, SIGHUP,
// SIGQUIT or SIGPIPE (each unless it was ignored or blocked when the run
// began, as under nohup: then it stays so), on Windows Ctrl-C, Ctrl-Break or
// a closed console. It first removes every temporary file and folder the run
// has noted (temporary_paths.h); the process then ends by the same signal (on
// Windows, with the status of a program stopped by Ctrl-C).
//
// Holding: from hold_interrupts to its matching release_interrupts, an
// interrupt that comes is not handled; it waits and is handled as soon as the
// outermost hold is released. Holds nest, so a step that holds may call
// another that holds too.
void hold_interrupts();
void release_interrupts();
