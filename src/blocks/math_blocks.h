// Math function blocks (860-879).
#pragma once

#include "blocks/device_fit.h"
#include "blocks/page_fields.h"
#include "model/block_obj.h"

// Odd number test (860).
class CBlockODD : public CBlockObj {
  // DECLARE_SERIAL declares the run-time class data by which an archive creates a block from its
  // class name. It needs a matching IMPLEMENT_SERIAL in one source file, and the default
  // constructor below must stay, since reading makes an empty object first and fills it
  // afterwards.
  DECLARE_SERIAL(CBlockODD)

 public:
  // The one bit set here, 0x04, is also set in the masks of the calculating blocks below (0x3D and
  // 0x3F). Unlike those, this class overrides neither DrawSimulated nor DrawValueBox, so the
  // versions of CBlockObj apply.
  static constexpr BYTE kCaps = 0x04;

  CBlockODD();
  // The empty default for ctx lets a block be built from its type code alone, and explicit keeps a
  // plain int from turning into a block unnoticed.
  explicit CBlockODD(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
};

// Even number test (861).
class CBlockEVEN : public CBlockObj {
  DECLARE_SERIAL(CBlockEVEN)

 public:
  // Each class has its own static kCaps, so a change here does not reach CBlockODD although the
  // values agree.
  static constexpr BYTE kCaps = 0x04;

  CBlockEVEN();
  explicit CBlockEVEN(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
};

// Modulo (862).
class CBlockMOD : public CBlockObj {
  DECLARE_SERIAL(CBlockMOD)

 public:
  // All or nothing: true for newerSeries yields kRefCount, false yields 0, whatever this block
  // holds. MOD, REM, LOG, FIX and ROUND answer this way; the other math blocks leave the question
  // to CBlockObj.
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  // 0x3F sets the six low bits. The mask is static and never consulted through a virtual call, so
  // a class derived from this one would have to bring its own value.
  static constexpr BYTE kCaps = 0x3F;

  // Used when a block is created without a type code, as on reading from an archive.
  CBlockMOD();
  explicit CBlockMOD(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Remainder (863).
class CBlockREM : public CBlockObj {
  DECLARE_SERIAL(CBlockREM)

 public:
  // The same rule as in CBlockMOD, repeated because the two classes are siblings and share no base
  // below CBlockObj.
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockREM();
  explicit CBlockREM(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Logarithm; base m_nParam11: 0 e, 1 2, 2 10 (the default) (864).
class CBlockLOG : public CBlockObj {
  DECLARE_SERIAL(CBlockLOG)

 public:
  // m_dParam is a member of CBlockObj, so the target needs no cast and no check of its kind. The
  // override does not call the base version, and it leaves m_nParam11, the choice of base, to
  // other code.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  // The unnamed bool is ignored, so the amplification is fitted the same way for either value.
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    // The address of m_dParam is handed over so that the helper can change the field in place. The
    // caption names the field in what is added to said; said itself is passed on without a null
    // test.
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  // LOG combines both habits of this header: it answers for its references by series, like MOD,
  // and it carries an amplification, like SQRT.
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockLOG();
  explicit CBlockLOG(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Square root (865).
class CBlockSQRT : public CBlockObj {
  DECLARE_SERIAL(CBlockSQRT)

 public:
  // The value is copied as it stands, without going through FitToHundredths, so an amplification
  // that has not been fitted yet stays unfitted in the copy.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  // Works on this block's own m_dParam; a copy made earlier by CopyKindFieldsTo keeps its value
  // and has to be fitted by a call of its own.
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockSQRT();
  explicit CBlockSQRT(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Absolute value (866).
class CBlockABS : public CBlockObj {
  DECLARE_SERIAL(CBlockABS)

 public:
  // 0x3D is 0x3F without bit 0x02. ABS, GCD and LCM share this value, and none of the three copies
  // or fits m_dParam here.
  static constexpr BYTE kCaps = 0x3D;

  CBlockABS();
  explicit CBlockABS(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Greatest common divisor (867).
class CBlockGCD : public CBlockObj {
  DECLARE_SERIAL(CBlockGCD)

 public:
  // As for CBlockABS, bit 0x02 is clear; the drawing overrides below are nevertheless the same
  // pair as in the 0x3F blocks.
  static constexpr BYTE kCaps = 0x3D;

  CBlockGCD();
  explicit CBlockGCD(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Least common multiple (868).
class CBlockLCM : public CBlockObj {
  DECLARE_SERIAL(CBlockLCM)

 public:
  // Kept equal to the GCD block's mask by hand, since neither class derives from the other.
  static constexpr BYTE kCaps = 0x3D;

  CBlockLCM();
  explicit CBlockLCM(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// 2's nth power (869).
class CBlockPOW2 : public CBlockObj {
  DECLARE_SERIAL(CBlockPOW2)

 public:
  // Overwrites the target's m_dParam without a condition; with 2.5 here the target holds 2.5
  // afterwards, whatever it held before.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    // The field name is built on every call, before the helper looks at the value, so it costs a
    // caption lookup even when nothing has to change.
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockPOW2();
  explicit CBlockPOW2(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// e's nth power (870).
class CBlockEXP : public CBlockObj {
  DECLARE_SERIAL(CBlockEXP)

 public:
  // const on this side and a plain reference on the other: the source block is never altered by a
  // copy.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    // The words come from AmplificationFieldName so that a message about this field uses the same
    // caption as the other math blocks.
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockEXP();
  explicit CBlockEXP(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Fixed-point truncation (871).
class CBlockFIX : public CBlockObj {
  DECLARE_SERIAL(CBlockFIX)

 public:
  // FIX copies the amplification like its neighbours but has no FitToDevice override, so what
  // happens to the value on fitting is decided by CBlockObj.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  // For false the result is 0 and not a smaller count, so no reference of an older series counts
  // as resolved.
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockFIX();
  explicit CBlockFIX(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Round-off (872).
class CBlockROUND : public CBlockObj {
  DECLARE_SERIAL(CBlockROUND)

 public:
  // As with FIX, m_dParam is carried to the copy while FitToDevice stays the one inherited from
  // CBlockObj.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  int ReferencesResolvedOnLoad(bool newerSeries) const override { return newerSeries ? kRefCount : 0; }
  static constexpr BYTE kCaps = 0x3F;

  CBlockROUND();
  explicit CBlockROUND(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Sine (873).
class CBlockSIN : public CBlockObj {
  DECLARE_SERIAL(CBlockSIN)

 public:
  // From here to the cosecant the six trigonometric classes have the same members and values; a
  // change to the handling of the amplification in one has to be repeated in the other five.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    // The fitted field is the amplification, not the angle, which is not a member handled in this
    // header.
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockSIN();
  explicit CBlockSIN(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Cosine (874).
class CBlockCOS : public CBlockObj {
  DECLARE_SERIAL(CBlockCOS)

 public:
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  // Same six bits as the sine block.
  static constexpr BYTE kCaps = 0x3F;

  CBlockCOS();
  explicit CBlockCOS(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Tangent (875).
class CBlockTAN : public CBlockObj {
  DECLARE_SERIAL(CBlockTAN)

 public:
  // Copies the amplification alone; other settings of the block are not touched by this override.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockTAN();
  explicit CBlockTAN(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Cotangent (876).
class CBlockCOT : public CBlockObj {
  DECLARE_SERIAL(CBlockCOT)

 public:
  // Needed in each class because the copy is made through a virtual call on the source block;
  // without the override CBlockObj's version would run.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockCOT();
  explicit CBlockCOT(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Secant (877).
class CBlockSEC : public CBlockObj {
  DECLARE_SERIAL(CBlockSEC)

 public:
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    // Changes the block in place, so the old amplification is gone after the call unless the
    // caller kept it.
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockSEC();
  explicit CBlockSEC(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Cosecant (878).
class CBlockCSC : public CBlockObj {
  DECLARE_SERIAL(CBlockCSC)

 public:
  // The target is taken as a CBlockObj, so nothing here ensures that it is a cosecant block; the
  // caller chooses the pair.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockCSC();
  explicit CBlockCSC(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};

// Quadratic equation a*x^2 + b*x + c = y (879).
class CBlockQUAD : public CBlockObj {
  DECLARE_SERIAL(CBlockQUAD)

 public:
  // Carries the amplification; the coefficients a, b and c are not handled in this override.
  void CopyKindFieldsTo(CBlockObj& target) const override { target.m_dParam = m_dParam; }
  void FitToDevice(bool, std::vector<CComposedText>* said) override {
    // Fits the amplification alone, and the coefficients are left as they are.
    FitToHundredths(*this, &m_dParam, AmplificationFieldName(), said);  // as a device keeps it
  }
  static constexpr BYTE kCaps = 0x3F;

  CBlockQUAD();
  explicit CBlockQUAD(int typeCode, const BlockContext& ctx = {});

  BOOL Simulate(CViewContext* view) override;
  void DrawSimulated(CViewContext* view, CDC* dc) override;
  void DrawValueBox(CDC* dc, CViewContext* view) override;
};
