// The words a block's Properties page names its fields by: the caption of the field's
// control in the interface's language, without the colon after it. The list of what a
// block's record carries (image/carried_values.h) names each field so, and the opening's
// repairs (CBlockObj::FitToDevice) name the fields they set by the same words.
#pragma once

#include "platform/composed_text.h"
#include "platform/cstring.h"

// The caption text of a control as its page shows it (a text of the caption table), without
// the colon after it.
CComposedText FieldCaption(const CString& text);
// The caption of a control to which the sheet gives the interface's text of textId in the
// Chinese interface (-1: none, the caption table's).
CComposedText FieldCaption(const char16_t* english, int textId);
// A caption of the analog functions' pages: the comparators' (803..807) take the interface's
// text of textId in the Chinese interface, the others the caption table's.
CComposedText AnalogFieldCaption(int type, const char16_t* english, int textId);

// The fields the opening's repairs set, as the list of what a record carries names them.
CComposedText GainFieldName(int type);        // an analog block's "Gain"
CComposedText KcFieldName();                  // the PI controller's "Controller amplification(KC)"
CComposedText AmplificationFieldName();       // the math blocks' "Amplification"
CComposedText IntervalFieldName();            // the hours counter's "Maintenance Interval(MI)"
CComposedText OperatingTimeFieldName();       // the hours counter's "Start time for OT"
CComposedText ShiftRegisterIndexFieldName();  // "Shift register index"
CComposedText ModbusCommandFieldName();       // "Command"
CComposedText ModbusDataAddressFieldName();   // "Data Address" (Auto)
// "Manual (first word)", "Manual (second word)": the data words typed in Manual (word 1 or 2).
CComposedText ModbusManualFieldName(int word);
