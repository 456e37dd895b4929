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

// A field of a record as the check walks it: its name and the value a block holds there.
struct CarriedField {
  CComposedText name;
  double value = 0;
  bool hundredths = false;  // a real the image keeps in hundredths
  bool flag = false;        // a flag of 0 or 1: its page shows any value but 0 as set
};

// Walks the fields of one part of the diagram and keeps the first value that
// does not fit; the fields after it are not looked at. A field's name is made
// only for the value kept. A check made to list (ListCarriedBlockValues) keeps every
// field it walks instead, each taken as fitting (named, or unnamed where only the values
// are compared).
class CCarriedCheck {
 public:
  CCarriedCheck() = default;
  explicit CCarriedCheck(std::vector<CarriedField>* list, bool named = true)
      : m_list(list), m_bNamed(named) {}
  // Whether value lies in low..high (and no value before it failed).
  template <class Name>
  bool In(long long value, long long low, long long high, const Name& name) {
    if (m_list != nullptr) {
      m_list->push_back(
          {m_bNamed ? name() : CComposedText(), static_cast<double>(value), false, low == 0 && high == 1});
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
      m_list->push_back({m_bNamed ? name() : CComposedText(), value, true});
      return true;
    }
    if (m_first) return false;
    const double x = value * 100.0;
    if (std::isfinite(x) && x > static_cast<double>(low) - 1.0 && x < static_cast<double>(high) + 1.0)
      return true;
    Keep(name(), value, low, high, true);
    return false;
  }
  // A value that does not fit with another one, said whole.
  void Refuse(const CComposedText& sentence) {
    if (m_first || m_list != nullptr) return;
    m_first.emplace();
    m_first->whole = sentence;
  }
  bool Ok() const { return !m_first; }
  // The value kept (none when all fit), taken from the check.
  std::optional<UncarriedValue> Take() { return std::move(m_first); }

 private:
  void Keep(const CComposedText& field, double value, long long low, long long high, bool hundredths);
  std::optional<UncarriedValue> m_first;
  std::vector<CarriedField>* m_list = nullptr;
  bool m_bNamed = true;
};

// The first value of a function block's record (its parameters) that the
// image of a series would carry changed; none when all fit.
std::optional<UncarriedValue> FindUncarriedBlockValue(const CBlockObj& block, bool newerSeries);

// The values of a function block's record in the order the check walks them, each
// named as its page names it (the retentivity and protection of a block whose record
// keeps them after them): two blocks of one type laid out alike give lists of the same
// fields, to be compared field by field. Unnamed, the fields' names are left empty.
std::vector<CarriedField> ListCarriedBlockValues(const CBlockObj& block, bool newerSeries, bool named = true);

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
// The same values in the order the check walks them, each named as its page names it:
// the message-text settings from *firstMessageTextSetting on. Two documents of one series
// give lists of the same fields, to be compared field by field.
std::vector<CarriedField> ListCarriedSettingsValues(const CZaradDoc& doc, size_t* firstMessageTextSetting,
                                                    bool named = true);

// "owner: field is value; the device takes low to high only." (or the sentence said whole).
CComposedText UncarriedValueText(const CComposedText& owner, const UncarriedValue& value);
