// Which values of a diagram the program image carries as they are. Most
// fields of the image keep fewer bits than the diagram's field they come from
// (a byte or a word for an int, a time in 14 bits, a count in 24, a real in
// hundredths): a value outside what such a field keeps would reach the device
// changed, and come back changed from it. PC->Device refuses such a value
// before the port opens, naming where it stands, the field (by the caption
// its page shows it with, in the interface's language) and the value with
// what the device takes (CheckValuesCarried, download_image.h); every value
// that fits goes out as it always did. What a page takes at OK always fits.
//
// The rules here follow the record encoders (param_encoders.cpp) and the
// settings writer (core_rule.cpp) field by field: what a field carries is
// what its decoder gives back unchanged.
#pragma once

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/composed_text.h"

class CBlockObj;
class CZaradDoc;

// A value the image would carry changed: the field and the range it keeps, or
// (a value that fits only with another one) the whole sentence.
struct UncarriedValue {
  CComposedText field;  // the field as its page names it ("On-Delay (minutes)", "Count (Transmit)")
  double value = 0;     // what the diagram holds
  long long low = 0;    // what the image carries: low .. high
  long long high = 0;
  bool hundredths = false;  // a real the image keeps in hundredths: low and high are hundredths
  CComposedText whole;      // a value that fits only with another one: the sentence that says so
};

// How a field's value is said.
enum class FieldForm : unsigned char {
  kNumber,         // a whole number (a real kept in hundredths: as the number it is)
  kHex,            // a word as its page shows it: hexadecimal ("1388")
  kModbusCommand,  // a Modbus function code: its command as the page lists it
  kModbusData,     // a Modbus block's data address: as the area and index it names
  kModbusArea,     // a Modbus block's data area (its place in the page's list) x 0x10000 + index
  kModbusMode,     // a Modbus block's writing mode: "Auto" (0) or "Manual" (1), as its page names them
};

// A field of a record as the check walks it: the value a block holds there, or the block
// a reference gives it from.
struct CarriedField {
  double value = 0;
  bool hundredths = false;  // a real the image keeps in hundredths
  bool flag = false;        // a flag of 0 or 1: its page shows any value but 0 as set
  bool carried = true;      // false: the record keeps no value of it here (a cam switched off,
                            // the month of a monthly timer): not compared
  FieldForm form = FieldForm::kNumber;
  int aux = 0;  // kModbusData, kModbusArea: the function code; kModbusCommand: 1 for a write
  int ref = 0;  // 1..4: the record takes the field from reference ref
  const CBlockObj* refBlock = nullptr;  // its block (ref only)
};

// Walks the fields of one part of the diagram and keeps the first value that
// does not fit; the fields after it are not looked at. A field's name is made
// only for the value kept. A check made to list (ListCarriedBlockValues) keeps every
// field it walks instead, each taken as fitting, and makes the name of one of them
// (its place in the list: named, into *name) or none (named -1).
class CCarriedCheck {
 public:
  CCarriedCheck() = default;
  explicit CCarriedCheck(std::vector<CarriedField>* list, int named = -1, CComposedText* name = nullptr)
      : m_list(list), m_nNamed(named), m_pName(name) {}
  // Whether value lies in low..high (and no value before it failed).
  template <class Name>
  bool In(long long value, long long low, long long high, const Name& name) {
    if (m_list != nullptr) {
      CarriedField f;
      f.value = static_cast<double>(value);
      f.flag = low == 0 && high == 1;
      List(f, name);
      return true;
    }
    if (m_first) return false;
    if (value >= low && value <= high) return true;
    Keep(name(), static_cast<double>(value), low, high, false);
    return false;
  }
  // A real the image keeps as hundredths (times 100, truncated toward zero) in
  // a field of low..high hundredths. Past them (or not a number) it does not fit.
  template <class Name>
  bool InHundredths(double value, long long low, long long high, const Name& name) {
    if (m_list != nullptr) {
      CarriedField f;
      f.value = value;
      f.hundredths = true;
      List(f, name);
      return true;
    }
    if (m_first) return false;
    const double x = value * 100.0;
    if (std::isfinite(x) && x > static_cast<double>(low) - 1.0 && x < static_cast<double>(high) + 1.0)
      return true;
    Keep(name(), value, low, high, true);
    return false;
  }
  // A value whose field keeps whatever the block's member holds (a byte of a byte, a word
  // of a word): listed, never refused. A flag is said set or not, as its page shows it.
  template <class Name>
  void Whole(long long value, const Name& name, FieldForm form = FieldForm::kNumber, int aux = 0) {
    if (m_list == nullptr) return;
    CarriedField f;
    f.value = static_cast<double>(value);
    f.form = form;
    f.aux = aux;
    List(f, name);
  }
  template <class Name>
  void Flag(long long value, const Name& name) {
    if (m_list == nullptr) return;
    CarriedField f;
    f.value = static_cast<double>(value);
    f.flag = true;
    List(f, name);
  }
  // A field the record takes from the block of reference n (1..4) of b.
  template <class Name>
  void FromRef(const CBlockObj* block, int n, const Name& name) {
    if (m_list == nullptr) return;
    CarriedField f;
    f.ref = n;
    f.refBlock = block;
    List(f, name);
  }
  // A field the record keeps no value of where it stands now (a cam switched off).
  template <class Name>
  void NotCarried(const Name& name) {
    if (m_list == nullptr) return;
    CarriedField f;
    f.carried = false;
    List(f, name);
  }
  // A value that does not fit with another one, said whole.
  void Refuse(const CComposedText& sentence) {
    if (m_first || m_list != nullptr) return;
    m_first.emplace();
    m_first->whole = sentence;
  }
  bool Ok() const { return !m_first; }
  // Whether the check lists (every field is taken as fitting).
  bool Lists() const { return m_list != nullptr; }
  // The value kept (none when all fit), taken from the check.
  std::optional<UncarriedValue> Take() { return std::move(m_first); }

 private:
  template <class Name>
  void List(const CarriedField& f, const Name& name) {
    if (m_pName != nullptr && static_cast<int>(m_list->size()) == m_nNamed) *m_pName = name();
    m_list->push_back(f);
  }
  void Keep(const CComposedText& field, double value, long long low, long long high, bool hundredths);
  std::optional<UncarriedValue> m_first;
  std::vector<CarriedField>* m_list = nullptr;
  int m_nNamed = -1;
  CComposedText* m_pName = nullptr;
};

// The first value of a function block's record (its parameters) that the
// image of a series would carry changed; none when all fit.
std::optional<UncarriedValue> FindUncarriedBlockValue(const CBlockObj& block, bool newerSeries);

// The one list of a function block's fields, in the order its record keeps them: every
// value its record carries (whole, in hundredths, as a flag, or taken from a reference's
// block), each named as its page names it (blocks/page_fields.h, whose names the opening's
// repairs take too); every field its page shows that the record gives through another (a
// Modbus block's command, data area and index, the texts of its Manual words) beside it;
// every value its parameter text shows that its record keeps no place for (the older
// series' hours counter's minutes, its shift register's index, a NOT mask's mask); then its
// retentivity and protection where its record keeps them. Two blocks of one type laid out
// alike whose lists hold the same values come back alike, their parameter texts too (which
// read nothing else; the tests tie them). The read-back compares a block with what comes
// back of it field by field through it. The list is made into *list (its room kept for the
// next block).
void ListCarriedBlockValues(const CBlockObj& block, bool newerSeries, std::vector<CarriedField>* list);
// The name of field k of that list, as its page names it in the interface's language.
CComposedText CarriedBlockValueName(const CBlockObj& block, bool newerSeries, size_t k);

// An operand block's own value the image would carry changed (an input's high
// speed, a byte the image keeps for each input); none when it fits.
std::optional<UncarriedValue> FindUncarriedOperandValue(const CBlockObj& block);

// The data log's own value the image would carry changed (its protection, whose word
// 0xFFFF says the image holds no data log); none when it fits.
std::optional<UncarriedValue> FindUncarriedDataLogValue(const CBlockObj& log);

// The first value of the program's settings the image would carry changed:
// the serial ports, copy protection, redundancy and the temperature points,
// and on the newer series the message-text settings record, the outputs'
// settings and the display settings; none when all fit. *messageTextSettings
// says whether the value is one of the message-text settings (the analog
// input filter, the ticker, the character sets), edited apart from the
// program properties.
std::optional<UncarriedValue> FindUncarriedSettingsValue(const CZaradDoc& doc, bool* messageTextSettings);
// The same values in the order the check walks them: the message-text settings from
// *firstMessageTextSetting on. Two documents of one series give lists of the same fields,
// to be compared field by field; the name of field k as its page names it.
std::vector<CarriedField> ListCarriedSettingsValues(const CZaradDoc& doc, size_t* firstMessageTextSetting);
CComposedText CarriedSettingsValueName(const CZaradDoc& doc, size_t k);

// "owner: field is value; the device takes low to high only." (or the sentence said whole).
CComposedText UncarriedValueText(const CComposedText& owner, const UncarriedValue& value);
