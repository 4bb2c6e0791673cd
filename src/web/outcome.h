// How a run's outcome reaches the page: the failure as the command line
// prints it, and for a refusal, what it is about and its words apart.
#pragma once

#include "common/failure.h"

void report_outcome(const failure& f);
