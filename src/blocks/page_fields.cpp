/*
 * Builds the captions by which the fields of a block's page are named. The named functions supply
 * an English text and a text number, and FieldCaption looks the text up and strips the colon.
 */
#include "blocks/page_fields.h"

#include "model/block_codes.h"
#include "platform/string_table.h"

CComposedText FieldCaption(const CString& text) {
  CString shown = CaptionText(text);
  // Trimmed before and after, as blanks may stand on either side of the colon: "Gain : " becomes
  // "Gain :", then "Gain ", then "Gain". One colon is removed, plain or full-width.
  shown.TrimRight();
  if (shown.Right(1) == CString(u":") || shown.Right(1) == CString(u"\uFF1A"))
    shown = shown.Left(shown.GetLength() - 1);
  shown.TrimRight();
  return AsIs(shown);
}

CComposedText FieldCaption(const char16_t* english, int textId) {
  return FieldCaption(UiText(textId, english));
}

CComposedText AnalogFieldCaption(int type, const char16_t* english, int textId) {
  // Outside the analog range the number is replaced by -1.
  return FieldCaption(english, type >= kFirstAnalogType && type <= kLastAnalogType ? textId : -1);
}

CComposedText GainFieldName(int type) {
  return AnalogFieldCaption(type, u"Gain", 1106);
}

CComposedText KcFieldName() {
  return FieldCaption(u"Controller amplification(KC)", -1);
}

CComposedText AmplificationFieldName() {
  return FieldCaption(u"Amplification", -1);
}

CComposedText IntervalFieldName() {
  return FieldCaption(u"Maintenance Interval(MI)", 1346);
}

CComposedText OperatingTimeFieldName() {
  return FieldCaption(u"Start time for OT", 1347);
}

CComposedText ShiftRegisterIndexFieldName() {
  return FieldCaption(u"Shift register index", -1);
}

CComposedText ModbusCommandFieldName() {
  return FieldCaption(u"Command", 1357);
}

CComposedText ModbusDataAddressFieldName() {
  return FieldCaption(u"Data Address", 1361);
}

CComposedText ModbusManualFieldName(int word) {
  // Any word other than 1 gives "second word".
  return TableText(u"%s (%s)", FieldCaption(u"Manual", 1181),
                   word == 1 ? TableText(u"first word") : TableText(u"second word"));
}
