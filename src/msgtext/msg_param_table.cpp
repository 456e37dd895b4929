/*
 * Holds a fixed table that ties each block type code to the parameter indexes its message-text
 * elements can show, record or plot, and answers questions about it. Each query by type goes
 * through one linear search, then copies a list out of the row found or reads its first entry. A
 * type without a row gives a null pointer, an empty list or -1, so callers need no check of their
 * own before asking. The preset mapping stands apart from the table and must be kept in step with
 * it by hand, as both use the same parameter indexes. Names come from a global list that is filled
 * when first needed.
 */
#include "msgtext/msg_param_table.h"

#include <algorithm>

#include "model/block_codes.h"
#include "model/name_tables.h"

namespace {

// The static is built on the first call and never changed afterwards, so the row pointers and
// references handed out stay valid for the rest of the program.
const std::vector<MsgParamRow>& Rows() {
  // Each initializer follows the field order of MsgParamRow: type, older count, newer count, then
  // the display, recordable and actual lists. A count may be smaller than its display list, which
  // hides the tail on that series, and 0 hides the whole list. The recordable list need not be a
  // part of the display list: the kTypeENCODER row records 125, which it does not display.
  static const std::vector<MsgParamRow> rows = {
      {kTypeDPR, 2, 3, {0, 4, 50}, {0}, {}},
      {kTypeDDR, 2, 3, {0, 5, 50}, {0}, {}},
      {kTypeMPLR, 3, 4, {0, 6, 7, 50}, {0}, {}},
      {kTypePLR, 2, 3, {0, 4, 50}, {0}, {}},
      {kTypeCPG, 2, 3, {0, 7, 50}, {0}, {}},
      {kTypeRPR, 3, 4, {0, 40, 39, 50}, {0}, {}},
      {kTypeAPG, 3, 4, {0, 40, 39, 50}, {0}, {}},
      {kTypeRG, 2, 3, {10, 11, 50}, {}, {}},
      {kTypeSLS, 4, 5, {0, 5, 12, 13, 50}, {0}, {}},
      {kTypeMFS, 5, 6, {0, 41, 14, 12, 13, 50}, {0}, {}},
      {kTypeWT, 9, 9, {15, 42, 43, 44, 45, 46, 47, 48, 49}, {}, {}},
      {kTypeYT, 2, 2, {35, 36}, {}, {}},
      {kTypeAC, 5, 5, {75, 76, 77, 78, 79}, {78, 79}, {}},
      {kTypeSW, 4, 4, {80, 81, 82, 83}, {81, 82, 83}, {81, 82, 83}},
      {kTypeCOUNTER, 3, 4, {16, 17, 18, 64}, {16}, {16}},
      {kTypeHCOUNTER, 3, 6, {19, 20, 21, 65, 66, 67}, {20, 21, 66, 67}, {20, 21}},
      {kTypeTHTRG, 4, 4, {22, 37, 38, 23}, {22}, {22}},
      {kTypeACOMP, 7, 7, {24, 25, 26, 27, 28, 29, 30}, {28, 29, 30}, {28, 29, 30}},
      {kTypeATHTRG, 5, 5, {24, 25, 26, 27, 28}, {28}, {28}},
      {kTypeAAMP, 3, 3, {26, 27, 28}, {28}, {28}},
      {kTypeAWDOG, 5, 6, {31, 26, 27, 32, 28, 68, 69}, {32, 28}, {32, 28}},
      {kTypeADTRG, 6, 6, {24, 31, 26, 27, 28, 25}, {28, 25}, {28, 25}},
      {kTypeMessageText, 4, 4, {34, 1, 2, 3}, {}, {}},
      {kTypeAMATH, 5, 5, {70, 71, 72, 73, 74}, {70}, {70}},
      {kTypeAMUX, 5, 5, {70, 84, 85, 86, 87}, {70}, {70}},
      {kTypeAnalogFilter, 3, 3, {88, 89, 98}, {89, 98}, {89, 98}},
      {kTypeAVGVAL, 4, 4, {91, 92, 93, 94}, {93, 94}, {93, 94}},
      {kTypeMAXMIN, 5, 5, {95, 89, 96, 97, 98}, {89, 96, 97, 98}, {89, 96, 97}},
      {kTypeMATHERR, 3, 3, {99, 100, 101}, {100, 101}, {100, 101}},
      {kTypeARAMP, 8, 8, {26, 27, 102, 103, 104, 105, 106, 107}, {102}, {102}},
      {kTypePI, 10, 10, {26, 27, 108, 109, 110, 111, 112, 113, 114, 115}, {114, 115}, {114, 115}},
      {kTypePWM, 4, 4, {116, 26, 27, 117}, {117}, {117}},
      {kTypeBCD, 0, 2, {89, 114}, {114}, {114}},
      {kTypeBIN, 0, 2, {89, 114}, {114}, {114}},
      {kTypeROL, 0, 3, {89, 118, 114}, {118, 114}, {114}},
      {kTypeROR, 0, 3, {89, 118, 114}, {118, 114}, {114}},
      {kTypeSHL, 0, 3, {89, 119, 114}, {119, 114}, {114}},
      {kTypeSHR, 0, 3, {89, 119, 114}, {119, 114}, {114}},
      {kTypeANDM, 0, 3, {89, 120, 114}, {120, 114}, {114}},
      {kTypeORM, 0, 3, {89, 120, 114}, {120, 114}, {114}},
      {kTypeNOTM, 0, 2, {89, 114}, {114}, {114}},
      {kTypeNANDM, 0, 3, {89, 120, 114}, {120, 114}, {114}},
      {kTypeNORM, 0, 3, {89, 120, 114}, {120, 114}, {114}},
      {kTypeXORM, 0, 3, {89, 120, 114}, {120, 114}, {114}},
      {kTypeARRMXIV, 0, 3, {95, 121, 114}, {95, 121, 114}, {114}},
      {kTypeACMXIV, 0, 4, {89, 90, 95, 114}, {95, 114}, {114}},
      {kTypeRAND, 0, 2, {122, 114}, {122, 114}, {114}},
      {kTypeENCODER, 0, 5, {144, 140, 130, 141, 142}, {144, 140, 141, 142, 125}, {}},
      {kTypeSMC, 0, 1, {126}, {126}, {}},
      {kTypeSMCE, 0, 2, {126, 127}, {126, 127}, {}},
      {kTypePTO, 0, 1, {138}, {138}, {}},
      {kTypePTOE, 0, 2, {138, 143}, {138, 143}, {}},
      {kTypeSEG, 0, 1, {114}, {114}, {114}},
      {kTypeWORD2BIT, 0, 1, {124}, {124}, {}},
      {kTypeUDC, 0, 1, {128}, {128}, {}},
      {kTypeCRC16, 0, 1, {129}, {129}, {}},
      {kTypeODD, 0, 1, {89}, {}, {}},
      {kTypeEVEN, 0, 1, {89}, {}, {}},
      {kTypeMOD, 0, 3, {89, 122, 114}, {122, 114}, {114}},
      {kTypeREM, 0, 3, {89, 122, 114}, {122, 114}, {114}},
      {kTypeLOG, 0, 4, {89, 122, 123, 114}, {122, 123, 114}, {114}},
      {kTypeSQRT, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeABS, 0, 2, {89, 114}, {114}, {114}},
      {kTypeGCD, 0, 3, {89, 90, 114}, {114}, {114}},
      {kTypeLCM, 0, 3, {89, 90, 114}, {114}, {114}},
      {kTypePOW2, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeEXP, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeFIX, 0, 3, {89, 122, 114}, {122, 114}, {114}},
      {kTypeROUND, 0, 3, {89, 122, 114}, {122, 114}, {114}},
      {kTypeSIN, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeCOS, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeTAN, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeCOT, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeSEC, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeCSC, 0, 3, {89, 123, 114}, {123, 114}, {114}},
      {kTypeQUAD, 0, 2, {123, 114}, {123, 114}, {114}},
      {kTypeAnalogInput, 0, 1, {131}, {}, {}},
      {kTypeInput, 0, 1, {132}, {}, {}},
      {kTypeOutput, 0, 1, {133}, {}, {}},
      {kTypeFlag, 0, 1, {134}, {}, {}},
      {kTypeFunctionKey, 0, 1, {135}, {}, {}},
      {kTypeShiftBit, 0, 1, {136}, {}, {}},
      {kTypeAnalogFlag, 0, 1, {137}, {}, {}},
  };
  return rows;
}

}  // namespace

const MsgParamRow* FindMsgParamRow(int typeCode) {
  // Type 0 is turned away before the search, so it can match no row whatever the table holds.
  if (typeCode == 0) return nullptr;
  for (const MsgParamRow& row : Rows())
    if (row.nType == typeCode) return &row;
  return nullptr;
}

const MsgParamRow* GetMsgParamRow(int row) {
  const auto& rows = Rows();
  // The sign is tested before the cast, as a negative row would turn into a huge size_t. The bound
  // is the table's real size, not a constant.
  return row >= 0 && static_cast<size_t>(row) < rows.size() ? &rows[static_cast<size_t>(row)] : nullptr;
}

// The result is a prefix of the row's display list, cut by the count for the series. For kTypeRG,
// with {10, 11, 50} and counts 2 and 3, the older series gets 10, 11 and the newer one 10, 11, 50.
std::vector<int> GetMsgDisplayParams(int typeCode, bool newerSeries) {
  const MsgParamRow* row = FindMsgParamRow(typeCode);
  if (row == nullptr) return {};
  const int count = newerSeries ? row->nCount : row->nCountOld;
  // For kTypeAWDOG the list is {31, 26, 27, 32, 28, 68, 69} with counts 5 and 6. The older series
  // gets 31, 26, 27, 32, 28; the newer one skips 31 and gets 26, 27, 32, 28, 68, 69. A position
  // therefore means a different parameter on each series for this type.
  const size_t first = newerSeries && typeCode == kTypeAWDOG ? 1 : 0;
  std::vector<int> out;
  // The limit is on the entries collected, not on i, so starting at slot 1 does not cost an entry.
  // A negative count is raised to 0 before the cast and gives an empty list.
  for (size_t i = first; i < row->display.size() && out.size() < static_cast<size_t>(std::max(count, 0));
       ++i) {
    if (row->display[i] < 0) break;  // the row's unused entries
    out.push_back(row->display[i]);
  }
  return out;
}

std::vector<int> GetMsgRecordableParams(int typeCode) {
  const MsgParamRow* row = FindMsgParamRow(typeCode);
  return row ? row->recordable : std::vector<int>();
}

std::vector<int> GetMsgActualParams(int typeCode) {
  const MsgParamRow* row = FindMsgParamRow(typeCode);
  return row ? row->actual : std::vector<int>();
}

int GetMsgFirstParam(int typeCode) {
  const MsgParamRow* row = FindMsgParamRow(typeCode);
  // Reads slot 0 whatever the series and its count: kTypeAWDOG gives 31 although the newer list
  // starts after it, and kTypeBCD gives 89 although its older count is 0.
  return row && !row->display.empty() ? row->display[0] : -1;
}

int MsgPresetSlot(int typeCode, int param) {
  switch (typeCode) {
    case kTypeDPR:
    case kTypeDDR:
    case kTypePLR:
      // The three types share one test, so 4 and 5 both give slot 1 for each of them, though a row
      // lists only one of the two.
      return param == 4 || param == 5 ? 1 : 0;
    case kTypeMPLR:
      return param == 6 ? 1 : param == 7 ? 2 : 0;
    case kTypeCPG:
      return param == 7 ? 1 : 0;
    case kTypeRPR:
    case kTypeAPG:
      return param == 40 ? 1 : param == 39 ? 2 : 0;
    case kTypeRG:
      return param == 10 ? 1 : param == 11 ? 2 : 0;
    case kTypeSLS:
      return param == 5 ? 2 : param == 12 ? 3 : param == 13 ? 4 : 0;
    case kTypeMFS:
      // The slots do not follow the order of the display list {0, 41, 14, 12, 13, 50}: 41 comes
      // first there but is the second preset, and 14 is the first.
      return param == 41 ? 2 : param == 14 ? 1 : param == 12 ? 3 : param == 13 ? 4 : 0;
    default:
      return 0;
  }
}

CString GetMsgParamName(int paramIndex) {
  // The size doubles as the sign that the names are built. It must equal the number of names
  // BuildParameterNames produces, or the list would be built again on each call.
  if (g_ParameterNames.size() != 145) BuildParameterNames();
  if (paramIndex < 0 || static_cast<size_t>(paramIndex) >= g_ParameterNames.size()) return CString();
  return g_ParameterNames[static_cast<size_t>(paramIndex)];
}
