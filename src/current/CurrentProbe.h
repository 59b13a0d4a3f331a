#pragma once
#include "product/LineProbe.h"

// How a heater of the current family is found on a line of unknown model. A model is named when its
// identity answers have its layout and its status answer shows a supply it can have; models the
// answers cannot tell apart are all named.

// Listens at 2400 baud for a heater that already streams its status (left so by a handler) and
// identifies it. Run first: such a stream could hold bytes another family's probe takes for an answer.
TLineProbe CurrentStreamingProbe();
// The identity requests at the given speed, for the models that talk at it without a wake-up.
TLineProbe CurrentFramedProbe(TBaudRate rate);
// The wake-up pairs at 2400 baud, then the identity requests at the speed of the models that need them.
TLineProbe CurrentWakeUpProbe();
