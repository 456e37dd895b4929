// Data and bit operation blocks (830-846).
#pragma once

#include <vector>

#include "model/block_obj.h"

// Boolean function of four inputs by truth table (830).
class CBlockBoolean : public CBlockObj {
  DECLARE_SERIAL(CBlockBoolean)

 public:
  // Hands over the truth table alone; the target is not checked, so the caller must pass a block
  // of the same kind.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_nParam24 = m_nParam24; }
  // Both constructors copy this into m_byCaps, so a change here reaches loaded and newly placed
  // blocks alike.
  static constexpr BYTE kCaps = 0x06;

  CBlockBoolean();
  explicit CBlockBoolean(int typeCode, const BlockContext& ctx = {});

  // Passes the output on to the contacts only when it is marked as changed, but returns TRUE in
  // either case.
  BOOL Simulate(CViewContext* view) override;
};

// Trigger date time (831).
class CBlockTDT : public CBlockObj {
  DECLARE_SERIAL(CBlockTDT)

 public:
  static constexpr BYTE kCaps = 0x00;

  CBlockTDT();
  explicit CBlockTDT(int typeCode, const BlockContext& ctx = {});

  // Latches: a rise on input 0 stores the simulated time and sets the output, and only input 1
  // clears both. Input 1 wins if both are on.
  BOOL Simulate(CViewContext* view) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Binary-coded decimal (832).
class CBlockBCD : public CBlockObj {
  DECLARE_SERIAL(CBlockBCD)

 public:
  static constexpr BYTE kCaps = 0x39;

  CBlockBCD();
  explicit CBlockBCD(int typeCode, const BlockContext& ctx = {});

  // Returns FALSE when the input word is the same as in the previous scan, with the value left as
  // it is.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  // Shows the value as four hexadecimal digits, so the decimal digits can be read off directly:
  // input 1234 appears as 0x1234.
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Binary code (833).
class CBlockBIN : public CBlockObj {
  DECLARE_SERIAL(CBlockBIN)

 public:
  static constexpr BYTE kCaps = 0x39;

  CBlockBIN();
  explicit CBlockBIN(int typeCode, const BlockContext& ctx = {});

  // The reverse of the BCD block: 0x1234, which is 4660 as a plain number, becomes 1234. An
  // unchanged input returns FALSE.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Left rotation (834).
class CBlockROL : public CBlockObj {
  DECLARE_SERIAL(CBlockROL)

 public:
  // The newer series uses all reference slots, the older none. Simulate itself reads slot 0 alone,
  // as the shift count.
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockROL();
  explicit CBlockROL(int typeCode, const BlockContext& ctx = {});

  // Bits leaving at the top come back at the bottom, so none are lost: 0x8001 by 1 gives 0x0003.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Right rotation (835).
class CBlockROR : public CBlockObj {
  DECLARE_SERIAL(CBlockROR)

 public:
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockROR();
  explicit CBlockROR(int typeCode, const BlockContext& ctx = {});

  // Bits leaving at the bottom come back at the top: 0x8001 by 1 gives 0xC000, a negative word in
  // the value box.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Left shift (836).
class CBlockSHL : public CBlockObj {
  DECLARE_SERIAL(CBlockSHL)

 public:
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockSHL();
  explicit CBlockSHL(int typeCode, const BlockContext& ctx = {});

  // Bits pushed out at the top are lost and zeros enter below: 0x4001 by 2 gives 0x0004.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Right shift (837).
class CBlockSHR : public CBlockObj {
  DECLARE_SERIAL(CBlockSHR)

 public:
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockSHR();
  explicit CBlockSHR(int typeCode, const BlockContext& ctx = {});

  // Keeps the sign, so it divides by a power of two and rounds down: -8 by 2 gives -2, and -1
  // stays -1.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// AND mask (838).
class CBlockANDM : public CBlockObj {
  DECLARE_SERIAL(CBlockANDM)

 public:
  // Copies the text of the mask only. The scan works with the number in m_nParam10, so text and
  // number have to be kept in step by whoever changes either.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_strMask = m_strMask; }
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  // Presets the mask text as well, which the default constructors of the other masks leave alone.
  CBlockANDM();
  explicit CBlockANDM(int typeCode, const BlockContext& ctx = {});

  // Keeps the bits set in the mask: 0x1234 with 0x00FF gives 0x0034. The default mask 0 therefore
  // gives 0 for any input.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// OR mask (839).
class CBlockORM : public CBlockObj {
  DECLARE_SERIAL(CBlockORM)

 public:
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_strMask = m_strMask; }
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockORM();
  explicit CBlockORM(int typeCode, const BlockContext& ctx = {});

  // Sets the bits of the mask: 0x1200 with 0x0034 gives 0x1234. With the default mask 0 the input
  // passes unchanged.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// NOT mask (no mask parameter; input pin 1 is not drawn) (840).
class CBlockNOTM : public CBlockObj {
  DECLARE_SERIAL(CBlockNOTM)

 public:
  // The text is carried along although the scan of this block uses no mask.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_strMask = m_strMask; }
  // Slots may be resolved here as for the other masks, but FitToDevice empties them all.
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  // Its record has no mask and no reference: a file's mask, or a block it takes one
  // from, goes.
  void FitToDevice(bool newerSeries, std::vector<CComposedText>* said) override;
  // Lacks the bit 0x02 that the other masks have in their 0x3F.
  static constexpr BYTE kCaps = 0x3D;

  CBlockNOTM();
  explicit CBlockNOTM(int typeCode, const BlockContext& ctx = {});

  // Inverts all 16 bits: 0x00FF gives 0xFF00, shown as -256 because the box prints a signed word.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// NAND mask (841).
class CBlockNANDM : public CBlockObj {
  DECLARE_SERIAL(CBlockNANDM)

 public:
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_strMask = m_strMask; }
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockNANDM();
  explicit CBlockNANDM(int typeCode, const BlockContext& ctx = {});

  // Inverts the result of the AND, so mask 0xFFFF acts as a plain NOT and the default mask 0 gives
  // 0xFFFF, shown as -1.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// NOR mask (842).
class CBlockNORM : public CBlockObj {
  DECLARE_SERIAL(CBlockNORM)

 public:
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_strMask = m_strMask; }
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockNORM();
  explicit CBlockNORM(int typeCode, const BlockContext& ctx = {});

  // Inverts the result of the OR, so the default mask 0 acts as a plain NOT and any bit set in the
  // mask comes out as 0.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// XOR mask (843).
class CBlockXORM : public CBlockObj {
  DECLARE_SERIAL(CBlockXORM)

 public:
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_strMask = m_strMask; }
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockXORM();
  explicit CBlockXORM(int typeCode, const BlockContext& ctx = {});

  // Inverts just the bits set in the mask: 0x00FF with 0x0F0F gives 0x0FF0. Applying the same mask
  // twice restores the word.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Maximum, minimum or average of a range of analog operands (844).
class CBlockARRMXIV : public CBlockObj {
  DECLARE_SERIAL(CBlockARRMXIV)

 public:
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockARRMXIV();
  explicit CBlockARRMXIV(int typeCode, const BlockContext& ctx = {});

  // Reads the word values the operands hold at that moment, so the result depends on whether they
  // were scanned earlier or later in the same cycle.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
  // Has to run before the block is destroyed, since the kept pointers are dereferenced in the next
  // scan if the range still matches.
  void ForgetBlock(const CBlockObj* block) override;
  void ListKeptBlocks(std::vector<const CBlockObj*>& out) const override;

 private:
  // The operands of the range in list order, found once and kept while the
  // view's link generation, the kind and the range stay the same (not owned).
  std::vector<const CBlockObj*> m_rangeBlocks;
  // View generation in which the list was built; 0 marks it as not usable and forces a new search.
  unsigned long long m_nRangeGeneration = 0;
  const CRuntimeClass* m_pRangeKind = nullptr;
  // First and last operand number of the kept range, both included. The last one is taken before
  // the count is cut to the capacity; the initial 0 and -1 describe an empty range.
  int m_nRangeFirst = 0;
  int m_nRangeLast = -1;
};

// Maximum, minimum or average of two words (845).
class CBlockACMXIV : public CBlockObj {
  DECLARE_SERIAL(CBlockACMXIV)

 public:
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockACMXIV();
  explicit CBlockACMXIV(int typeCode, const BlockContext& ctx = {});

  // Reference slot 0 can replace the mode. Equal inputs give the same result in all three modes.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Random number (846).
class CBlockRAND : public CBlockObj {
  DECLARE_SERIAL(CBlockRAND)

 public:
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockRAND();
  explicit CBlockRAND(int typeCode, const BlockContext& ctx = {});

  // Draws anew on each call; reference slot 0 can replace the upper bound, which is raised to 1 if
  // it is lower.
  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};
