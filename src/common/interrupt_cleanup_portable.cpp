// Where there are no signal calls of our own: nothing is armed, so an
// interrupted run may leave its temporary file.
#include "common/interrupt_cleanup.h"

void hold_interrupts() {}
void release_interrupts() {}
void remove_on_interrupt(const char*) {}
