// Whether a benchmark's simulation scans did their work.
#pragma once

#include <cstring>

#include "editor/scan_driver.h"

// What the scans failed to do, or nullptr when they did their work: the
// simulation was entered and runs, and each scan took the clock the ticks
// moved from start (a scan outside simulation, or one that stopped early,
// leaves its time behind).
inline const char* ScansFailed(const CScanDriver& driver, const SYSTEMTIME& start) {
  if (!driver.IsSimulating()) return "the simulation was not entered";
  const SYSTEMTIME scanned = driver.GetScanTime(), clock = driver.GetSimulatedTime();
  if (std::memcmp(&scanned, &clock, sizeof clock) != 0 || std::memcmp(&scanned, &start, sizeof start) == 0)
    return "the scans did not take the clock";
  return nullptr;
}
