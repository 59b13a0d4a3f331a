#pragma once
#include "product/LineProbe.h"

// How a heater of the command-queue line is found on a line of unknown model: its serial number
// halves and version at 2400 baud. The air heater and the pre-heater of this line answer them alike,
// and nothing else a read can ask tells them apart for certain, so both are named.
TLineProbe CommandQueueProbe();
