#pragma once
// The clock setter's one act: stepping the system clock by an offset, with the right to
// set the clock raised for these calls alone, and seeing that the hardware clock
// follows. One implementation file per platform.

#include "setter/SetTimeRequest.h"

// Done, with whether the hardware clock follows ("hardware clock follows", or why
// not); or refused, with the system's reason.
TSetTimeAnswer StepClock(const TSetTimeRequest& request);
