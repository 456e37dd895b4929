#include "support/file_offsets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/block_obj.h"
#include "model/zarad_doc.h"

size_t FirstDifferingByte(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  const size_t n = std::min(a.size(), b.size());
  return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<long>(n), b.begin()).first -
                             a.begin());
}

size_t OffsetInFile(CZaradDoc& doc, const std::vector<BYTE>& file, const std::function<void()>& change,
                    const std::function<void()>& undo) {
  const std::vector<BYTE> base = doc.SaveToBytes();
  change();
  const std::vector<BYTE> changed = doc.SaveToBytes();
  undo();
  const size_t at = FirstDifferingByte(base, changed);
  EXPECT_LT(at, base.size()) << "the change does not show in the file";
  // From there on the program's store and the file are alike.
  const size_t tail = base.size() - at;
  EXPECT_LE(tail, file.size());
  if (at >= base.size() || tail > file.size()) return 0;
  EXPECT_TRUE(
      std::equal(base.begin() + static_cast<long>(at), base.end(), file.end() - static_cast<long>(tail)))
      << "the file and its store differ after offset " << at;
  return file.size() - tail;
}

size_t ReferenceNumberOffset(CZaradDoc& doc, const std::vector<BYTE>& file, int number, int k) {
  CBlockObj* block = doc.FindBlockByNumber(number);
  EXPECT_NE(block, nullptr) << "no block " << number;
  if (block == nullptr) return 0;
  // Another number whose first byte differs: none for a reference to a block, else a
  // block whose number's first byte is not that of -1.
  CBlockObj* other = nullptr;
  if (block->m_pRef[k] == nullptr) {
    for (CBlockObj* b : doc.m_blocks)
      if (other == nullptr && (b->m_nNumber & 0xFF) != 0xFF) other = b;
  }
  CBlockObj* const kept = block->m_pRef[k];
  return OffsetInFile(
      doc, file, [&] { block->m_pRef[k] = other; }, [&] { block->m_pRef[k] = kept; });
}
