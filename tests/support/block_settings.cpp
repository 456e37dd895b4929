/*
 * Gives a block one of three reproducible sets of settings, and builds the texts and items by
 * which a data log points at operands and blocks. The generic words are filled first on every
 * block; corrections by block type and then by class overwrite some of them, so the order of the
 * steps matters. Data logs get their entries from the same item helpers that are offered to
 * callers. The palette helper stands apart and reads the toolbox lists, building them on first
 * use.
 */
#include "support/block_settings.h"

#include <algorithm>
#include <memory>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/time_blocks.h"
#include "model/block_codes.h"
#include "model/model_table.h"
#include "model/name_tables.h"
#include "model/toolbox_lists.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"

// variant must be 0, 1 or 2, because 1 + variant indexes a four-entry table further down. With a
// null partner the references stay as they were, and the message text's widget and the data log's
// block item are left out. Widgets and log items are appended, so a second call on the same block
// adds entries instead of replacing them.
void SetNonDefaultParameters(CBlockObj& b, CBlockObj* partner, int variant) {
  int* const words[] = {
      &b.m_nParam1,  &b.m_nParam3,  &b.m_nParam4,  &b.m_nParam5,  &b.m_nParam6,  &b.m_nParam7,  &b.m_nParam8,
      &b.m_nParam9,  &b.m_nParam10, &b.m_nParam11, &b.m_nParam12, &b.m_nParam13, &b.m_nParam14, &b.m_nParam15,
      &b.m_nParam16, &b.m_nParam17, &b.m_nParam18, &b.m_nParam19, &b.m_nParam20, &b.m_nParam21, &b.m_nParam22,
      &b.m_nParam23, &b.m_nParam24, &b.m_nParam25, &b.m_nParam26, &b.m_nParam27, &b.m_nParam28};
  int n = 0;
  // m_nParam2 is not in the list and keeps its value, except on a data log, which sets it below.
  // The second word, m_nParam3, becomes 2, 1 and 1 for variants 0, 1 and 2.
  for (int* w : words) {
    *w = variant == 2 ? n % 3 : 1 + ((n + variant) % 2);
    ++n;
  }
  // A flag is set or clear.
  if (b.m_nType == kTypeHCOUNTER) b.m_nParam18 = variant % 2;  // "Output is not 0,If En=0"
  // A pair of choices: R or S first.
  if (b.m_nType == kTypePR) b.m_nParam25 = variant % 2;
  // A frame is received into AM only.
  if (b.m_nType == kTypeUDC) b.m_nParam20 = 0;
  b.m_dParam = variant == 2 ? -12.75 : 2.5 + variant;
  b.m_strName = variant == 1 ? u"PUMP 2" : u"N1";
  // Message texts and data logs point at the partner through a widget or an item further down, so
  // their references are left alone.
  if (b.m_nType != kTypeMessageText && b.m_nType != kTypeDataLog && partner != nullptr) {
    for (int k = 0; k < kRefCount; ++k) {
      // References 1, 3 and 4, or 2 alone; a reference out of use names no block.
      b.m_bUseRef[k] = variant == 1 ? k == 1 : k != 1;
      b.m_pRef[k] = b.m_bUseRef[k] != 0 ? partner : nullptr;
    }
  }
  if (auto* a = dynamic_cast<CBlockAnalog*>(&b)) {
    a->m_nSensor = 1 + variant;
    a->m_dGain = variant == 2 ? 9.99 : 2.5 - variant;
    a->m_nOffset = variant == 2 ? -9999 : -500 + 700 * variant;
    // The two thresholds come in both orders: 300 and 200 for variant 0, 250 and 450 for variant
    // 1, -1234 and 32000 for variant 2.
    a->m_nThreshold1 = variant == 2 ? -1234 : 300 - 50 * variant;
    a->m_nThreshold2 = variant == 2 ? 32000 : 200 + 250 * variant;
    a->m_nPoint = 2 + (variant == 1 ? 1 : 0) - (variant == 2 ? 2 : 0);
    a->m_nOption1 = variant == 1 ? 0 : 1;
    a->m_nOption2 = variant;
    a->m_nOption3 = variant == 1 ? 0 : 1;
    a->m_dKc = 1.25 + variant;
    a->m_nOption4 = variant;
    a->m_nTiMinutes = 2 + 50 * (variant == 2);
    a->m_nTiSeconds = 15 + variant;
    a->m_nSelect = variant == 1 ? 0 : 1;
  }
  if (auto* mr = dynamic_cast<CBlockMR*>(&b)) {
    mr->m_bySlaveAddress = static_cast<BYTE>(7 + variant * 100);
    // The command and its function code, as the page keeps them together.
    static constexpr BYTE kRead[4] = {1, 2, 3, 4}, kWrite[4] = {5, 6, 15, 16};
    mr->m_byCommand = static_cast<BYTE>(1 + variant);
    // The command is an index from zero into the table, so variants 0, 1 and 2 give codes 6, 15
    // and 16 on kTypeMW and 2, 3 and 4 on the other types.
    mr->m_byFunction = (b.m_nType == kTypeMW ? kWrite : kRead)[mr->m_byCommand];
    mr->m_nPort = 1 + (variant == 1);
    mr->m_wRegister = static_cast<WORD>(100 + variant * 999);
    mr->m_wCount = static_cast<WORD>(2 + variant);
    mr->m_wDataAddress = static_cast<WORD>(5 + variant * 40);
    mr->SetShownFromRecord();  // the data area and index the page shows of the address
  }
  if (auto* wifi = dynamic_cast<CBlockWIFI*>(&b)) {
    wifi->m_nWifiSource = variant == 1 ? 2 : 1;
    wifi->m_nWifiId = 2 + variant;
    wifi->m_nWifiBlockType = variant == 1 ? 0 : 1;
    wifi->m_nWifiBlockNumber = 3 + variant * 5;
  }
  if (auto* t = dynamic_cast<CBlockTime*>(&b)) {
    // Variant 1 fills cam 2 instead of cam 0, so a path that carries only the first cam shows up
    // as a difference.
    const int cam = variant == 1 ? 2 : 0;
    t->m_nCamDays[cam][1] = t->m_nCamDays[cam][3] = 1;
    t->m_nCamDays[cam][6] = variant == 2;
    t->m_nCamOn[cam][0] = 6 + variant, t->m_nCamOn[cam][1] = 30 - variant, t->m_bCamOnUnset[cam] = 0;
    t->m_nCamOff[cam][0] = 18 + variant, t->m_nCamOff[cam][1] = 45 + variant, t->m_bCamOffUnset[cam] = 0;
  }
  if (auto* text = dynamic_cast<CBlockMSGTEXT*>(&b)) {
    text->m_nParam1 = 0;  // a message text's pending acknowledgement exists only while simulating
    text->m_strTextSet1[1][1] = u"P";
    text->m_strTextSet1[1][2] = variant == 1 ? u" " : u"1";
    text->m_strTextSet1[1][3] = u"2";
    if (partner != nullptr) {
      // The partner's second display value, as wide as the display shows it.
      const MsgParamRow* row = FindMsgParamRow(partner->m_nType);
      // -1 marks a partner without a table row or with fewer than two display values; the width
      // below is held to at least 1 even then.
      const int param = row != nullptr && row->display.size() > 1 ? row->display[1] : -1;
      auto e = std::make_unique<CWidget>();
      e->m_nRow = 2, e->m_nCol = 1 + variant, e->m_nKind = 1;
      e->m_nParam = param;
      e->m_nWidth = std::max(GetParamDisplayWidth(param), 1);
      e->m_pBlock = partner;
      e->m_nNumber = partner->m_nNumber;
      text->m_ElementsSet1[1].push_back(std::move(e));
    }
  }
  if (auto* log = dynamic_cast<CBlockDataLog*>(&b)) {
    log->m_nParam2 = 1;
    log->m_items.push_back(DataLogItem{DataLogItemText(140 + variant), u"", 140 + variant, 0});
    // The partner's first value the data log records.
    if (partner != nullptr) log->m_items.push_back(DataLogBlockItem(*partner, 0));
  }
}

// The tests run from the highest range down and the first match wins, so a new range must keep
// that order. For example, 140 gives 40 / 32 = 1 and 40 % 32 = 8, hence I108-I115, and 605 gives
// row 0, place 5, hence Q005-Q012.
CString DataLogItemText(int n) {
  // Inputs in rows of 32, outputs of 16, each shown with the seven after it; the analog
  // inputs in rows of 8, outputs of 4, each followed by its kind's name.
  if (n >= kFirstFunctionBlockNumber) return FormatString(u"B%d", n - kFirstFunctionBlockNumber);
  if (n >= 4288) return FormatString(u"AM%d", n - 4288) + BlockTypeName(kTypeAnalogFlag);
  if (n >= 4230)
    return FormatString(u"AQ%d%02d", (n - 4230) / 4, (n - 4230) % 4) + BlockTypeName(kTypeAnalogOutput);
  if (n >= 4000)
    return FormatString(u"AI%d%02d", (n - 4000) / 8, (n - 4000) % 8) + BlockTypeName(kTypeAnalogInput);
  if (n >= 1316) return FormatString(u"M%d-M%d", n - 1316, n - 1316 + 7);
  if (n >= 600)
    return FormatString(u"Q%d%02d-Q%d%02d", (n - 600) / 16, (n - 600) % 16, (n - 600) / 16,
                        (n - 600) % 16 + 7);
  return FormatString(u"I%d%02d-I%d%02d", (n - 100) / 32, (n - 100) % 32, (n - 100) / 32, (n - 100) % 32 + 7);
}

// position counts from zero among the type's recordable values. One out of range is kept in the
// item with an empty name and raises no error. The item holds the block's address, so the block
// has to outlive it.
DataLogItem DataLogBlockItem(CBlockObj& block, int position) {
  const std::vector<int> recordable = GetMsgRecordableParams(block.m_nType);
  const CString parameter = position >= 0 && static_cast<size_t>(position) < recordable.size()
                                ? GetMsgParamName(recordable[static_cast<size_t>(position)])
                                : CString();
  return DataLogItem{DataLogItemText(block.m_nNumber) + LookupBlockName(g_BlockCaptionMap, block.m_nType),
                     parameter, block.m_nNumber, position, &block};
}

std::vector<int> PaletteFunctionTypes(WORD model, bool ladder) {
  if (g_ToolboxLists.basic.empty()) BuildToolboxLists();
  std::vector<int> types;
  for (int category :
       {PALETTE_BASIC, PALETTE_TIME, PALETTE_SPECIAL, PALETTE_DATA, PALETTE_MATH, PALETTE_DATALOG})
    for (UINT t : PaletteEntries(category, ModelSeries(model), ladder)) {
      // Entries of any other type class are dropped. The result follows the order of the
      // categories above.
      const int typeClass = CZaradDoc::GetTypeClass(t);
      if (typeClass == 2 || typeClass == 4) types.push_back(static_cast<int>(t));
    }
  return types;
}
