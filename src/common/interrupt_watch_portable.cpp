// Where interrupts are not handled, none is ever seen waiting.
#include "common/interrupt_watch.h"

void watch_interrupts() {}
bool interrupt_pending() { return false; }
