#pragma once
#include "product/LineProbe.h"

// How the liquid heater of the ten-byte line is found on a line of unknown model: its serial number
// and version requests at 1200 baud, answered in frames that carry the reply flag and the code asked.
TLineProbe TenByteProbe();
