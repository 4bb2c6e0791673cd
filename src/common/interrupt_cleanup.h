// The one piece of process-wide state: the temporary image that must go if
// the run is interrupted (Ctrl-C, a closed terminal, kill, a broken pipe).
// The handler removes it and the process then ends by the same signal.
#pragma once

// Keeps interrupts from being handled until release_interrupts, so that a
// file is never created without being armed, nor renamed while still armed.
void hold_interrupts();
void release_interrupts();

// From now on an interrupt removes `path`; null: nothing to remove. The
// path is copied; one too long to copy is not armed.
void remove_on_interrupt(const char* path);
