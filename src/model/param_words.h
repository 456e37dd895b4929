// The generic parameter words of a block under their short names: P0 .. P12 are
// m_nParam1 .. m_nParam13 and P13 .. P16 the reference flags m_bUseRef[0..3]; X0 is
// the link-slot count m_nLinkSlots and X1 .. X15 are m_nParam14 .. m_nParam28. The
// record encoders and decoders, the checks of what the program image carries, the
// Block Properties copying and the clipboard all find a word by its name here.
#pragma once

#include "model/block_obj.h"

// Word Pn (0..16) of a block, const when the block is; null for any other n.
template <class Block>
auto ParamWordP(Block& b, int n) -> decltype(&b.m_nParam1) {
  static constexpr int CBlockObj::*kWords[] = {
      &CBlockObj::m_nParam1,  &CBlockObj::m_nParam2,  &CBlockObj::m_nParam3,  &CBlockObj::m_nParam4,
      &CBlockObj::m_nParam5,  &CBlockObj::m_nParam6,  &CBlockObj::m_nParam7,  &CBlockObj::m_nParam8,
      &CBlockObj::m_nParam9,  &CBlockObj::m_nParam10, &CBlockObj::m_nParam11, &CBlockObj::m_nParam12,
      &CBlockObj::m_nParam13,
  };
  if (n >= 0 && n <= 12) return &(b.*kWords[n]);
  if (n >= 13 && n <= 16) return &b.m_bUseRef[n - 13];
  return nullptr;
}

// Word Xn (0..15) of a block, const when the block is; null for any other n.
template <class Block>
auto ParamWordX(Block& b, int n) -> decltype(&b.m_nParam1) {
  static constexpr int CBlockObj::*kWords[] = {
      &CBlockObj::m_nLinkSlots, &CBlockObj::m_nParam14, &CBlockObj::m_nParam15, &CBlockObj::m_nParam16,
      &CBlockObj::m_nParam17,   &CBlockObj::m_nParam18, &CBlockObj::m_nParam19, &CBlockObj::m_nParam20,
      &CBlockObj::m_nParam21,   &CBlockObj::m_nParam22, &CBlockObj::m_nParam23, &CBlockObj::m_nParam24,
      &CBlockObj::m_nParam25,   &CBlockObj::m_nParam26, &CBlockObj::m_nParam27, &CBlockObj::m_nParam28,
  };
  return n >= 0 && n <= 15 ? &(b.*kWords[n]) : nullptr;
}

// A word outside P0 .. P16 or X0 .. X15 is a fault of the caller, stated where it
// happens: std::out_of_range naming the word and the block's type (no word stands in
// for it, so nothing written to it is lost unsaid).
[[noreturn]] void ThrowParamWordOutOfRange(char family, int n, int type);
inline int& ParamP(CBlockObj& b, int n) {
  if (int* word = ParamWordP(b, n)) return *word;
  ThrowParamWordOutOfRange('P', n, b.m_nType);
}
inline int& ParamX(CBlockObj& b, int n) {
  if (int* word = ParamWordX(b, n)) return *word;
  ThrowParamWordOutOfRange('X', n, b.m_nType);
}
inline int ParamP(const CBlockObj& b, int n) {
  if (const int* word = ParamWordP(b, n)) return *word;
  ThrowParamWordOutOfRange('P', n, b.m_nType);
}
inline int ParamX(const CBlockObj& b, int n) {
  if (const int* word = ParamWordX(b, n)) return *word;
  ThrowParamWordOutOfRange('X', n, b.m_nType);
}
