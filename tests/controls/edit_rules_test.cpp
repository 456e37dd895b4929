// The rules of the validating edit fields, as tables over (text, selection, key).
#include <gtest/gtest.h>

#include "controls/masked_behavior.h"
#include "controls/numeric_behavior.h"

namespace {

// Checks the numeric and masked edit rules on plain EditState values, so no window is needed. S
// turns marked text into a state, Type feeds keys to OnChar one after another, and Show writes the
// state back in the same notation, so a failed comparison prints the caret along with the text.
// The table tests set up behaviours from digit limits, flags or a mask and compare the resulting
// text, while parsing, range messages and configuration results are checked directly.
const NumericSymbols kC{u'-', u'.', u','};

// A state written with '|' for the caret or [..] for a selection: "12|.5", "[12].5".
EditState S(const char* marked) {
  CString t(marked);
  // A bar is looked for before brackets, and text with neither leaves the caret to the
  // one-argument constructor. The mark characters therefore cannot be part of the tested text.
  const int caret = t.Find(u'|');
  if (caret >= 0) {
    t.Delete(caret);
    return EditState(t, caret, caret);
  }
  const int open = t.Find(u'[');
  if (open >= 0) {
    // The opening bracket goes first so that the closing one is found at its index in the unmarked
    // text: "[12].5" becomes "12].5", which gives start 0 and end 2.
    t.Delete(open);
    const int close = t.Find(u']');
    t.Delete(close);
    return EditState(t, open, close);
  }
  return EditState(t);
}

std::string Show(const EditState& s) {
  CString t = s.text;
  if (s.start == s.end) {
    t.Insert(s.start, u'|');
  } else {
    // The later mark goes in first, because inserting at the start would shift the end index by
    // one.
    t.Insert(s.end, u']');
    t.Insert(s.start, u'[');
  }
  return t.ToUtf8();
}

std::string Type(const CEditBehavior& b, const char* marked, const char* keys) {
  EditState s = S(marked);
  // The state carries over, so each key meets the text and caret left by the one before. The
  // outcome of OnChar is dropped here, and the plain cast keeps the tables to ASCII keys, control
  // characters such as \b included.
  for (const char* k = keys; *k; ++k) b.OnChar(s, static_cast<char16_t>(*k));
  return Show(s);
}

// Surplus digits are dropped without rounding: with two decimals 1.239 gives 1.23, and with three
// whole digits 12345 keeps its leading 123. Letters, spaces and group commas are skipped, and so
// is a second point, although the digits after it still count. Padding needs a number to work on,
// so empty text stays empty.
TEST(NumericEditRules, CorrectedTextCutsAtTheLimits) {
  struct Case {
    int whole, decimals;
    UINT flags;
    const char* text;
    const char* corrected;
  } cases[] = {
      {3, 2, 0, "1.239", "1.23"},
      {3, 2, 0, "12345", "123"},
      {3, 2, 0, "-5", "-5"},
      {3, 2, EDIT_NO_NEGATIVE, "-5", "5"},
      {3, 2, 0, "5-", "-5"},  // a sign anywhere makes the number negative
      {3, 2, 0, "a1 2,3x", "123"},
      {3, 2, 0, "1.2.3", "1.23"},
      {3, 0, 0, "12.5", "12"},  // no decimals: the point ends the number
      {3, 2, 0, "-", "-"},
      {3, 2, 0, "", ""},
      {3, 2, EDIT_ALWAYS_PAD_DECIMALS, "3", "3.00"},
      {3, 2, EDIT_ALWAYS_PAD_DECIMALS, "-1.5", "-1.50"},
      {3, 2, EDIT_ALWAYS_PAD_DECIMALS, "", ""},
      {3, 2, EDIT_PAD_DECIMALS_EXCEPT_TYPING, "7", "7.00"},
  };
  for (const Case& c : cases) {
    CNumericBehavior b(c.whole, c.decimals, kC);
    b.ModifyFlags(c.flags, 0);
    EXPECT_EQ(b.GetCorrectedText(c.text).ToUtf8(), c.corrected) << c.text;
  }
  // Passing true marks the correction as one made during typing. This flag then adds no zeros,
  // whereas the table above expects 7.00 for the same text from the plain call.
  CNumericBehavior typing(3, 2, kC);
  typing.ModifyFlags(EDIT_PAD_DECIMALS_EXCEPT_TYPING, 0);
  EXPECT_EQ(typing.CorrectedText(u"7", true).ToUtf8(), "7");
}

// The second argument of ValueText drops trailing decimal zeros. The number goes through the same
// digit limits as typed text, so what is shown can differ from what was set: 12345 appears as 123.
TEST(NumericEditRules, SetValueShowsTheCorrectedNumber) {
  CNumericBehavior two(3, 2, kC);
  EXPECT_EQ(two.ValueText(1.239, true).ToUtf8(), "1.23");
  EXPECT_EQ(two.ValueText(3, true).ToUtf8(), "3");
  EXPECT_EQ(two.ValueText(3, false).ToUtf8(), "3.00");
  EXPECT_EQ(two.ValueText(12345, true).ToUtf8(), "123");
  EXPECT_EQ(two.ValueText(0, true).ToUtf8(), "0");
  // A negative digit count sets the limit to its absolute value and also forbids negatives, so -4
  // loses its sign and appears as 4.
  CNumericBehavior positive(-3, 2, kC);
  EXPECT_TRUE(positive.GetFlags() & EDIT_NO_NEGATIVE);
  EXPECT_EQ(positive.ValueText(-4, true).ToUtf8(), "4");
  // FormatNumber ignores the two-decimal limit: untrimmed, 2.5 has six decimals. Trimming stops at
  // the point, so 10 keeps its zero.
  EXPECT_EQ(two.FormatNumber(2.5, true).ToUtf8(), "2.5");
  EXPECT_EQ(two.FormatNumber(10, true).ToUtf8(), "10");
  EXPECT_EQ(two.FormatNumber(2.5, false).ToUtf8(), "2.500000");
}

TEST(NumericEditRules, ReadsWhatItShows) {
  CNumericBehavior b(5, 2, kC);
  // The fraction is cut towards zero, so -12.5 reads as -12 and not -13.
  EXPECT_EQ(b.ParseInt(u"12.5"), 12);
  EXPECT_EQ(b.ParseInt(u"-12.5"), -12);
  EXPECT_DOUBLE_EQ(b.ParseDouble(u"-12.5"), -12.5);
  EXPECT_DOUBLE_EQ(b.ParseDouble(u"-"), 0);
  EXPECT_DOUBLE_EQ(b.ParseDouble(u""), 0);
  EXPECT_DOUBLE_EQ(b.ParseDouble(u"."), 0);
  EXPECT_DOUBLE_EQ(b.ParseDouble(u".5"), 0.5);
  // Values beyond the int range stop at its ends instead of wrapping. The minimum is written as a
  // subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(b.ParseInt(u"99999999999"), 2147483647);
  EXPECT_EQ(b.ParseInt(u"-99999999999"), -2147483647 - 1);
  EXPECT_EQ(b.ExtractNumber(u"x-1.2.3", true).ToUtf8(), "-1.23");
  // A locale with a decimal comma: the locale's symbols on screen, '.' when reading.
  CNumericBehavior comma(5, 2, MakeNumericSymbols(u'-', u',', u','));
  // The comma was given for both the decimal and the group symbol; the group one gives way, so the
  // two can be told apart.
  EXPECT_EQ(comma.Symbols().group, u'.');
  EXPECT_EQ(comma.ValueText(2.75, true).ToUtf8(), "2,75");
  EXPECT_DOUBLE_EQ(comma.ParseDouble(u"2,75"), 2.75);
  EXPECT_EQ(comma.ExtractNumber(u"-2,75", false).ToUtf8(), "-2,75");
}

// A sign does not use up a whole digit, so -12 fits a limit of two but refuses a third digit. A
// second minus takes the first away again. Typing a point when one already exists moves the caret
// behind it. With EDIT_DIGIT_ENTERS_POINT a digit after a full whole part goes on into the
// decimals: 123 becomes 12.3, where without the flag the 3 is dropped.
TEST(NumericEditRules, Typing) {
  struct Case {
    int whole, decimals;
    UINT flags;
    const char* before;
    const char* keys;
    const char* after;
  } cases[] = {
      {2, 2, EDIT_DIGIT_ENTERS_POINT, "|", "123", "12.3|"},
      {2, 2, 0, "|", "123", "12|"},
      {2, 2, EDIT_DIGIT_ENTERS_POINT, "12|", "7", "12.7|"},
      {2, 2, EDIT_DIGIT_ENTERS_POINT, "12|.5", "7", "12.7|"},
      {2, 2, 0, "2|5", "-", "-2|5"},
      {2, 2, 0, "2|5", "--", "2|5"},
      {2, 2, 0, "|25", "-", "-|25"},
      {2, 2, 0, "|-25", "-", "-|25"},  // at position 0 a sign overwrites the sign
      {2, 2, EDIT_NO_NEGATIVE, "2|5", "-", "2|5"},
      {3, 2, 0, "|1.5", ".", "1.|5"},
      {3, 2, 0, "1|", ".", "1.|"},
      {3, 2, 0, "1[.]5", ".", "1.|5"},
      {3, 0, 0, "1|", ".", "1|"},  // an integer edit has no decimal point
      {3, 2, 0, "1.2|", "34", "1.23|"},
      {3, 2, 0, "1.|23", "9", "1.9|3"},  // a full decimal part is overwritten
      {3, 2, 0, "1.23|", "9", "1.23|"},
      {3, 2, 0, "12|3", "4", "124|"},  // a full whole part is overwritten
      {3, 2, 0, "|1", "x ", "|1"},
      {3, 2, 0, "12|", "\b", "1|"},
      {2, 2, 0, "1|2.34", "\b", "|2.34"},
      {3, 2, 0, "-|", "5", "-5|"},
      {2, 2, 0, "-12|", "3", "-12|"},
  };
  for (const Case& c : cases) {
    CNumericBehavior b(c.whole, c.decimals, kC);
    b.ModifyFlags(c.flags, 0);
    EXPECT_EQ(Type(b, c.before, c.keys), c.after) << c.before << " + " << c.keys;
  }
  CNumericBehavior b(3, 2, kC);
  EditState s = S("1|2");
  EXPECT_EQ(b.OnChar(s, 0x16), CharOutcome::kDefaultRevalidate);  // Ctrl+V: the edit pastes
}

TEST(NumericEditRules, DeleteAndPaste) {
  CNumericBehavior b(2, 2, kC);
  EditState s = S("12|.34");
  b.OnDelete(s);  // the point goes, the joined digits are cut at two whole digits
  EXPECT_EQ(Show(s), "12|");
  s = S("1[2.34]");
  b.OnDelete(s);
  EXPECT_EQ(Show(s), "1|");

  // The caret tells the two pastes apart: 12.5 must lose its fraction in an integer edit, while 2
  // fits as it is.
  CNumericBehavior integer(3, 0, kC);
  s = S("|");
  integer.OnPaste(s, u"12.5");
  EXPECT_EQ(Show(s), "|12");  // corrected: the caret returns where it stood
  s = S("1|");
  integer.OnPaste(s, u"2");
  EXPECT_EQ(Show(s), "12|");  // nothing to correct: the caret after the pasted text
}

// The range is 1 to 10, yet it has an effect only through flags: 12 stays with unrelated ones and
// becomes 10 with EDIT_CLAMP_OUT_OF_RANGE. Empty text is clamped to the minimum unless
// EDIT_EMPTY_STAYS is also set. The third outcome member is the refocus request, as the row with
// that flag alone shows. Trimming keeps one zero before a point, so 00.5 becomes 0.5.
TEST(NumericEditRules, KillFocus) {
  struct Case {
    UINT flags;
    const char* text;
    const char* after;
    KillFocusOutcome outcome;
  } cases[] = {
      {EDIT_NO_NEGATIVE | EDIT_DIGIT_ENTERS_POINT, "12", "12", {}},
      {EDIT_NO_NEGATIVE | EDIT_DIGIT_ENTERS_POINT, "", "", {}},
      {EDIT_CLAMP_OUT_OF_RANGE, "12", "10", {}},
      {EDIT_CLAMP_OUT_OF_RANGE, "5", "5", {}},
      {EDIT_CLAMP_EMPTY, "", "1", {}},
      {EDIT_CLAMP_EMPTY | EDIT_EMPTY_STAYS, "", "", {}},
      {EDIT_BEEP_OUT_OF_RANGE | EDIT_REFOCUS_OUT_OF_RANGE | EDIT_MESSAGE_OUT_OF_RANGE,
       "0.5",
       "0.5",
       {true, true, true}},
      {EDIT_REFOCUS_OUT_OF_RANGE, "0.5", "0.5", {false, false, true}},
      {EDIT_BEEP_EMPTY | EDIT_REFOCUS_EMPTY | EDIT_MESSAGE_EMPTY, "", "", {true, true, true}},
      {EDIT_PAD_WHOLE_ZEROS, "5", "05", {}},
      {EDIT_PAD_DECIMAL_ZEROS, "5", "5.00", {}},
      {EDIT_PAD_DECIMAL_ZEROS, "5.1", "5.10", {}},
      {EDIT_PAD_DECIMAL_ZEROS | EDIT_PAD_WHOLE_ZEROS, "-", "00.00", {false, false, false}},
      {EDIT_TRIM_LEADING_ZEROS, "05", "5", {}},
      {EDIT_TRIM_LEADING_ZEROS, "00.5", "0.5", {false, false, false}},
      {EDIT_TRIM_LEADING_ZEROS, "-0", "-0", {}},
  };
  for (const Case& c : cases) {
    CNumericBehavior b(2, 2, kC);
    b.SetRange(1, 10);
    b.ModifyFlags(c.flags, 0);
    EditState s(c.text);
    EXPECT_EQ(b.OnKillFocus(s), c.outcome) << c.flags << " " << c.text;
    EXPECT_EQ(s.text.ToUtf8(), c.after) << c.flags << " " << c.text;
  }
}

TEST(NumericEditRules, ClampAndMessages) {
  CNumericBehavior b(2, 2, kC);
  b.SetRange(2.5, 10);
  EditState s("1");
  b.ClampToRange(s);
  EXPECT_EQ(s.text.ToUtf8(), "2.5");
  EXPECT_EQ(b.ErrorMessageText().English().ToUtf8(), "Please specify a numeric value between 2.5 and 10.");
  // An open side is given by its constant and drops out of the message; with both sides open no
  // limit is named.
  b.SetRange(CNumericBehavior::kNoMinimum, 10);
  EXPECT_EQ(b.ErrorMessageText().English().ToUtf8(),
            "Please specify a numeric value less than or equal to 10.");
  b.SetRange(-3, CNumericBehavior::kNoMaximum);
  EXPECT_EQ(b.ErrorMessageText().English().ToUtf8(),
            "Please specify a numeric value greater than or equal to -3.");
  b.SetRange(CNumericBehavior::kNoMinimum, CNumericBehavior::kNoMaximum);
  EXPECT_EQ(b.ErrorMessageText().English().ToUtf8(), "Please specify a valid numeric value.");
}

// Each call returns whether it changed anything, so the order matters: AllowNegative(false)
// reports no change only because the -3 before it already forbade negatives.
TEST(NumericEditRules, ConfigurationReportsChanges) {
  CNumericBehavior b(3, 2, kC);
  EXPECT_FALSE(b.ModifyFlags(0, EDIT_NO_NEGATIVE));
  EXPECT_TRUE(b.ModifyFlags(EDIT_DIGIT_ENTERS_POINT, 0));
  EXPECT_FALSE(b.SetMaxWholeDigits(3));
  EXPECT_TRUE(b.SetMaxWholeDigits(-3));  // same count, negatives now forbidden
  EXPECT_FALSE(b.NegativesAllowed());
  EXPECT_FALSE(b.AllowNegative(false));
  EXPECT_TRUE(b.AllowNegative(true));
  EXPECT_FALSE(b.SetMaxDecimalPlaces(2));
  EXPECT_TRUE(b.SetMaxDecimalPlaces(0));
}

// Text is kept up to the first character that does not fit the mask. Correction adds no
// separators, so 1230 stops at 12, where the mask wants a colon. An empty mask lets everything
// through.
TEST(MaskedEditRules, CorrectedText) {
  CMaskedBehavior b(u"##:##");
  struct Case {
    const char* text;
    const char* corrected;
  } cases[] = {{"12:345", "12:34"}, {"1a:00", "1"}, {"01:30", "01:30"}, {"1230", "12"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(b.GetCorrectedText(c.text).ToUtf8(), c.corrected) << c.text;
  EXPECT_EQ(CMaskedBehavior().GetCorrectedText(u"anything").ToUtf8(), "anything");
  EXPECT_EQ(CMaskedBehavior::GetNumericText(u"01:30").ToUtf8(), "0130");
}

// Typing, unlike correction, fills in the colon, so 1234 becomes 12:34. Inside existing text a
// digit overwrites. Backspace puts a 0 in place of a digit and only steps over a colon, which
// keeps the later characters in their mask positions.
TEST(MaskedEditRules, Typing) {
  struct Case {
    const char* before;
    const char* keys;
    const char* after;
  } cases[] = {
      {"|", "1234", "12:34|"},    {"|", "12:34", "12:34|"},   {"12|", "5", "12:5|"},
      {"|", "1x", "1|"},          {"|12:34", "9", "9|2:34"},  {"12:34|", "5", "12:34|"},
      {"01:25|", "\b", "01:2|0"}, {"01:|25", "\b", "01|:25"}, {"01:2|5", "\b", "01:|05"},
      {"|01:25", "\b", "|01:25"},
  };
  CMaskedBehavior b(u"##:##");
  for (const Case& c : cases) EXPECT_EQ(Type(b, c.before, c.keys), c.after) << c.before << " + " << c.keys;
}

// A deletion works only if it reaches the end of the text: removing characters further left would
// slide the rest onto other mask positions.
TEST(MaskedEditRules, DeleteOnlyAtTheEnd) {
  CMaskedBehavior b(u"##:##");
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {{"01:|25", "01:|25"}, {"01:2|5", "01:2|"}, {"01[:25]", "01|"}, {"[01]:25", "[01]:25"}};
  for (const Case& c : cases) {
    EditState s = S(c.before);
    b.OnDelete(s);
    EXPECT_EQ(Show(s), c.after) << c.before;
  }
}

}  // namespace
