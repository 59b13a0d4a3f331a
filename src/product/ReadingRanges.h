#pragma once

// What a heater's readings can be. A reading outside these ranges means the answer was read with
// another model's layout.

// A heater that answers is supplied: a 12 V or 24 V vehicle network, a weak battery included.
constexpr double LowestSupply = 1.0;
constexpr double HighestSupply = 40.0;
// What a heater's sensors can show: the coldest air it is made to start in, the hottest flame.
constexpr double ColdestReading = -60.0;
// A one-byte sensor reading spans 0..255: a sensor that is open or shorted may read the top of it.
constexpr double HottestSensor = 255.0;
constexpr double HottestFlame = 1200.0;

constexpr bool SupplyIsPlausible(double volts)
{
    return volts >= LowestSupply && volts <= HighestSupply;
}

constexpr bool FlameIsPlausible(double celsius)
{
    return celsius >= ColdestReading && celsius <= HottestFlame;
}
