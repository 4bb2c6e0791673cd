// Whether an interrupt waits while interrupts are held (hold_interrupts),
// so that a long run can stop, clean up after itself, and then let the
// interrupt end it on release_interrupts.
#pragma once

// Starts watching; called once after hold_interrupts.
void watch_interrupts();
bool interrupt_pending();
