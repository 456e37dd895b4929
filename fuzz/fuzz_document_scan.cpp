// Loads arbitrary bytes as a diagram file and, when they load, simulates the
// diagram: every block's scan and drawing on values a file may hold. The input
// operands are switched between scans; a power cut and a clock jump come half way.
#include <cstdint>
#include <vector>

#include "editor/scan_driver.h"
#include "fuzz_support.h"
#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/zarad_doc.h"
#include "platform/recording_dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tempFolder = UsePrivateTempFolder();
  (void)tempFolder;
  CZaradDoc doc;
  CString error;
  if (!doc.LoadFromBytes(std::vector<BYTE>(data, data + size), "fuzz.bfb", &error)) return 0;
  CScanDriver driver(&doc);
  SYSTEMTIME start{};
  start.wYear = 2026;
  start.wMonth = 3;
  start.wDay = 29;
  start.wHour = 1;
  start.wMinute = 59;
  start.wSecond = 59;
  driver.EnterSimulation(start);
  CRecordingDC dc;
  constexpr int kScans = 48;
  for (int scan = 0; scan < kScans; ++scan) {
    int k = 0;
    for (CBlockObj* block : doc.m_blocks) {
      if (IsOperandType(block->m_nType) && ((scan >> (k++ % 4)) & 1)) block->m_nValue[kFirstOutputPin] ^= 1;
    }
    if (scan == kScans / 2) {
      driver.PowerDown();
      driver.PowerUp();
      SYSTEMTIME later = start;
      later.wYear = 2027;
      driver.SetSimulatedTime(later);
    }
    driver.Tick();
    driver.Scan(scan % 16 == 0 ? &dc : nullptr);
  }
  driver.LeaveSimulation();
  return 0;
}
