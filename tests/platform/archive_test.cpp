/*
 * Checks the archive's binary format from both sides: tables of cases store values and objects,
 * compare the result with bytes written out by hand, and load those same bytes back. Small helpers
 * assemble the expected bytes, and a few test classes supply plain, derived, versionable and
 * unstorable objects. Loaded gathers the raw pointers that loading returns and deletes each
 * distinct object once. Error cases feed damaged bytes and expect a CArchiveException with a given
 * cause. Order matters in the object cases: classes and objects draw their indexes from one
 * sequence starting at 1, so inserting an object shifts the later references.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/object.h"

namespace {

using Bytes = std::vector<BYTE>;

// Joins the pieces in the order given, so an expected stream can be laid out record by record.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Leaves out the terminating zero, because class names are stored with a length in front instead.
Bytes Ascii(const char* s) {
  return Bytes(s, s + std::strlen(s));
}

// Builds the bytes by shifting, least significant first, so the expectation does not depend on the
// byte order of the machine. 0x80007FFF becomes FF 7F 00 80.
Bytes Le32(DWORD v) {
  return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
          static_cast<BYTE>(v >> 24)};
}

// Class record: new-class tag, schema word, name length word, name.
Bytes ClassRecord(WORD schema, const char* name) {
  // The length counts characters without a terminator: ClassRecord(1, "CTestPoint") gives FF FF 01
  // 00 0A 00 and then the ten letters.
  const auto len = static_cast<WORD>(std::strlen(name));
  return Cat({{0xFF, 0xFF, static_cast<BYTE>(schema), static_cast<BYTE>(schema >> 8), static_cast<BYTE>(len),
               static_cast<BYTE>(len >> 8)},
              Ascii(name)});
}

// Every byte ends with a blank, the last one too, so a literal compared with the result needs a
// trailing blank.
std::string Hex(const Bytes& b) {
  std::string s;
  // Room for two digits, the blank and the terminating zero.
  char buf[4];
  for (BYTE x : b) {
    std::snprintf(buf, sizeof buf, "%02X ", x);
    s += buf;
  }
  return s;
}

}  // namespace

// Test classes: a fixed-schema point, a class derived from it, a versionable
// class with an owned child and a non-owning peer, and a class that cannot be stored.
class CTestPoint : public CObject {
  DECLARE_SERIAL(CTestPoint)
 public:
  // Loading makes the object without arguments first and lets Serialize fill it in.
  CTestPoint() = default;
  CTestPoint(int px, int py) : x(px), y(py) {}
  // Both branches must name the fields in the same order, as the record holds just two dwords and
  // nothing that tells them apart.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << x << y;
    } else {
      ar >> x >> y;
    }
  }
  int x = 0;
  int y = 0;
};
// The 1 is the schema word in the class record. Without the versionable flag, a record with
// another number is refused with badSchema.
IMPLEMENT_SERIAL(CTestPoint, CObject, 1)

class CTestPoint3 : public CTestPoint {
  DECLARE_SERIAL(CTestPoint3)
 public:
  CTestPoint3() = default;
  CTestPoint3(int px, int py, int pz) : CTestPoint(px, py), z(pz) {}
  // The base part goes first, so a record is x, y, z. Swapping the two steps in one direction only
  // would mix up the values.
  void Serialize(CArchive& ar) override {
    CTestPoint::Serialize(ar);
    if (ar.IsStoring()) {
      ar << z;
    } else {
      ar >> z;
    }
  }
  int z = 0;
};
// Schema 0 differs from the base class's 1, so the error case that gives this class a 1 proves
// that the derived class's own number is compared.
IMPLEMENT_SERIAL(CTestPoint3, CTestPoint, 0)

// Record: int a, child object (owned), [schema 2: int b], peer object (not owned).
// The schema is asked for after the child has been read.
class CTestVersioned : public CObject {
  DECLARE_SERIAL(CTestVersioned)
 public:
  // Deletes the child only. The peer may be this very object, as in the nested case, and deleting
  // it here would free it twice.
  ~CTestVersioned() override { delete m_pChild; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      // The peer is written like any object pointer; if the archive has already met that object,
      // just its index goes out.
      ar << a << m_pChild << b << m_pPeer;
      return;
    }
    ar >> a;
    // ReadNewObject refuses a back reference, so the child cannot be an object that somebody else
    // already owns. A null child is accepted.
    m_pChild = ar.ReadNewObject(nullptr);
    // Asking after the child's load shows that the nested object has not disturbed this object's
    // schema.
    m_nSchema = ar.GetObjectSchema();
    // The schema is handed out once per object, so this second call gets 0xFFFFFFFF.
    m_nSecondAsk = ar.GetObjectSchema();
    // Schema 1 records have no such field; reading it anyway would swallow the peer's tag and
    // bytes beyond it.
    if (m_nSchema >= 2) ar >> b;
    // ReadObject allows a back reference, even to the object now being read, since that object has
    // its index before its fields are loaded.
    m_pPeer = ar.ReadObject(nullptr);
  }
  int a = 0;
  // Stays -1 when the record is of schema 1, which is how a test sees that the field was skipped.
  int b = -1;
  CObject* m_pChild = nullptr;
  CObject* m_pPeer = nullptr;
  // Results of the two GetObjectSchema calls made while loading, kept for the tests to look at.
  UINT m_nSchema = 0;
  UINT m_nSecondAsk = 0;
};
// The flag lets older schema numbers load. It is not part of the number: GetSchemaNumber gives 2
// and the class record holds 02 00.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

class CTestDynamic : public CObject {
  // Has run-time type information but no creation or storing, so CreateObject gives null and an
  // archive refuses it with badClass.
  DECLARE_DYNAMIC(CTestDynamic)
};
IMPLEMENT_DYNAMIC(CTestDynamic, CObject)

namespace {

// Owns what a load returned; back references appear once.
struct Loaded {
  // Everything in reading order, with nulls and repeats, so a checker can compare by position.
  std::vector<CObject*> objects;
  // A set, because a back reference returns the same pointer again and deleting it twice would
  // corrupt the heap.
  std::set<CObject*> owned;
  ~Loaded() {
    for (CObject* p : owned) delete p;
  }
};

// ---------------------------------------------------------------------------
// Numbers, raw blocks, counts and strings: each case stores to exactly these
// bytes and loads them back.

struct ValueCase {
  const char* name;
  // The archive passed in must be a storing one; the case writes exactly one value to it.
  std::function<void(CArchive&)> store;  // null: a load-only case
  Bytes bytes;
  std::function<void(CArchive&)> loadAndCheck;
};

CString Repeat(char16_t ch, size_t n) {
  return CString(std::u16string(n, ch));
}

Bytes RepeatBytes(Bytes unit, size_t n) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// The callers name T themselves, which picks the stream operator: 0xAB as BYTE takes one byte, as
// int it would take four. The value is captured by copy because the lambdas outlive this call.
template <typename T>
ValueCase Scalar(const char* name, T value, Bytes bytes) {
  return {name, [value](CArchive& ar) { ar << value; }, std::move(bytes),
          [value](CArchive& ar) {
            // For false the zeroed start already equals the expected value; the caller's check
            // that no bytes are left shows that it was really read.
            T got{};
            ar >> got;
            EXPECT_EQ(got, value);
          }};
}

ValueCase Str(const char* name, const CString& value, Bytes bytes) {
  return {name, [value](CArchive& ar) { ar << value; }, std::move(bytes),
          [value](CArchive& ar) {
            // Starts with other text, so loading an empty string must clear what was there.
            CString got(u"junk");
            ar >> got;
            EXPECT_TRUE(got == value) << got.ToUtf8();
          }};
}

ValueCase LoadStr(const char* name, Bytes bytes, const CString& value) {
  ValueCase c = Str(name, value, std::move(bytes));
  // The archive writes strings in the tagged form, so these bytes can be read but would not be
  // produced by a store.
  c.store = nullptr;
  return c;
}

ValueCase Count(const char* name, size_t value, Bytes bytes) {
  // An item size of 0 turns off the comparison with the bytes left; no items follow the count
  // here, so the usual check would refuse every count but 0.
  return {name, [value](CArchive& ar) { ar.WriteCount(value); }, std::move(bytes),
          [value](CArchive& ar) { EXPECT_EQ(ar.ReadCount(0), value); }};
}

TEST(ArchiveValues, StoreAndLoadByteForByte) {
  // The string cases sit on the borders between length forms. 254 fits the single byte FE; 255
  // needs FF and the word 00FF; 0xFFFD is the last length given as a word; 0xFFFE moves on to FF,
  // FFFF and a dword, because FF followed by the word FFFE is the string tag itself. The surrogate
  // case counts two units for one character.
  const std::vector<ValueCase> cases = {
      Scalar<BYTE>("byte", 0xAB, {0xAB}),
      Scalar<char>("char", 'A', {0x41}),
      Scalar<WORD>("word", 0x1234, {0x34, 0x12}),
      Scalar<short>("short", -2, {0xFE, 0xFF}),
      Scalar<char16_t>("char16", u'\u4E2D', {0x2D, 0x4E}),
      Scalar<int>("int", -2, {0xFE, 0xFF, 0xFF, 0xFF}),
      Scalar<LONG>("LONG", 0x12345678, {0x78, 0x56, 0x34, 0x12}),
      Scalar<DWORD>("DWORD", 0xDEADBEEF, {0xEF, 0xBE, 0xAD, 0xDE}),
      Scalar<UINT>("UINT", 7u, {7, 0, 0, 0}),
      Scalar<float>("float", 1.5f, {0x00, 0x00, 0xC0, 0x3F}),
      Scalar<double>("double", -2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}),
      Scalar<bool>("bool true", true, {0x01}),
      Scalar<bool>("bool false", false, {0x00}),
      {"raw block",
       [](CArchive& ar) { ar.Write("abc", 3); },
       {0x61, 0x62, 0x63},
       [](CArchive& ar) {
         char buf[3];
         EXPECT_EQ(ar.Read(buf, 3), 3u);
         EXPECT_EQ(std::string(buf, 3), "abc");
       }},
      // counts: a word below FFFF, else FFFF and a dword
      Count("count 0", 0, {0x00, 0x00}),
      Count("count FFFE", 0xFFFE, {0xFE, 0xFF}),
      Count("count FFFF", 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}),
      Count("count 12345", 0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}),
      // strings: FF FE FF, the length in UTF-16 units, the units
      Str("empty string", CString(), {0xFF, 0xFE, 0xFF, 0x00}),
      Str("string AB", CString(u"AB"), {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42, 0x00}),
      Str("string CJK", CString(u"\u4E2D\u6587"), {0xFF, 0xFE, 0xFF, 0x02, 0x2D, 0x4E, 0x87, 0x65}),
      Str("string surrogates", CString(u"\U0001F600"), {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}),
      Str("string 254", Repeat(u'x', 254), Cat({{0xFF, 0xFE, 0xFF, 0xFE}, RepeatBytes({0x78, 0}, 254)})),
      Str("string 255", Repeat(u'x', 255),
          Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, RepeatBytes({0x78, 0}, 255)})),
      Str("string FFFD", Repeat(u'y', 0xFFFD),
          Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}, RepeatBytes({0x79, 0}, 0xFFFD)})),
      Str("string FFFE", Repeat(u'z', 0xFFFE),
          Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00},
               RepeatBytes({0x7A, 0}, 0xFFFE)})),
      // the old form: no tag, 8-bit characters
      LoadStr("old empty", {0x00}, CString()),
      LoadStr("old abc", {0x03, 0x61, 0x62, 0x63}, CString(u"abc")),
      LoadStr("old 8-bit", {0x02, 0xE9, 0xFE}, CString(u"\u00E9\u00FE")),
      LoadStr("old word length", {0xFF, 0x03, 0x00, 0x78, 0x79, 0x7A}, CString(u"xyz")),
      LoadStr("old dword length", {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69}, CString(u"hi")),
      LoadStr("long form of a short length",
              {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00}, CString(u"A")),
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.store) {
      CArchive out;
      c.store(out);
      // Compares the first 40 bytes as text to keep a failure message readable; the next line
      // compares everything without printing it.
      EXPECT_EQ(Hex(out.GetBytes()).substr(0, 120), Hex(c.bytes).substr(0, 120));
      EXPECT_TRUE(out.GetBytes() == c.bytes);
    }
    // Loads the written-out bytes, not the ones just stored, so matching mistakes in storing and
    // loading cannot hide each other.
    CArchive in(c.bytes);
    c.loadAndCheck(in);
    // A loader that reads too little would still give the right value, but would leave bytes
    // behind.
    EXPECT_TRUE(in.IsBufferEmpty()) << in.GetBytesLeft() << " bytes left";
  }
}

TEST(ArchiveValues, SequenceKeepsOrderAndModes) {
  CArchive out;
  EXPECT_TRUE(out.IsStoring());
  EXPECT_FALSE(out.IsLoading());
  out << BYTE{1} << WORD{2} << 3 << CString(u"s") << 4.0f;
  const Bytes bytes = out.TakeBytes();
  // Byte, word, int, string and float take 1 + 2 + 4 + 6 + 4 = 17 bytes, with no padding or type
  // marks between them.
  EXPECT_EQ(Hex(bytes), "01 02 00 03 00 00 00 FF FE FF 01 73 00 00 00 80 40 ");

  CArchive in(bytes.data(), bytes.size());
  EXPECT_TRUE(in.IsLoading());
  BYTE b;
  WORD w;
  int i;
  CString s;
  float f;
  in >> b >> w >> i >> s >> f;
  EXPECT_EQ(b, 1);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(i, 3);
  EXPECT_TRUE(s == u"s");
  EXPECT_EQ(f, 4.0f);
  EXPECT_EQ(in.GetPosition(), bytes.size());
}

// A storing archive writes into room it keeps ahead: what it gives back is
// exactly what was written, whether it is looked at halfway, grows past its
// room, or writes into a reused buffer that held other bytes.
TEST(ArchiveValues, StoredBytesAreExactlyWhatWasWritten) {
  // Each number gives 7 bytes: its low byte, its low word and the whole int. 300 is stored as 2C,
  // 2C 01, 2C 01 00 00.
  auto write = [](CArchive& out, int from, int count) {
    for (int i = from; i < from + count; ++i) out << static_cast<BYTE>(i) << static_cast<WORD>(i) << i;
  };
  Bytes expected;
  // Builds the same 21000 bytes by shifting, without the archive, so the comparison is independent
  // of it.
  for (int i = 0; i < 3000; ++i) {
    expected.push_back(static_cast<BYTE>(i));
    for (int k = 0; k < 2; ++k) expected.push_back(static_cast<BYTE>(i >> (8 * k)));
    for (int k = 0; k < 4; ++k) expected.push_back(static_cast<BYTE>(i >> (8 * k)));
  }

  CArchive out;
  write(out, 0, 10);
  // Ten numbers of 7 bytes make 70. Looking at the bytes here must not disturb the writing that
  // goes on afterwards.
  EXPECT_EQ(out.GetBytes(), Bytes(expected.begin(), expected.begin() + 70));  // halfway
  write(out, 10, 2990);
  EXPECT_EQ(out.GetBytes(), expected);
  Bytes taken = out.TakeBytes();
  EXPECT_EQ(taken, expected);

  // A buffer with other content and more room than needed, and one with too little.
  for (size_t room : {size_t{50000}, size_t{10}}) {
    // The filler EE would show up in the result if old content or unused room were handed back.
    // 50000 is more than the 21000 bytes needed, 10 forces the buffer to grow.
    Bytes buffer(room, 0xEE);
    CArchive again;
    again.ReuseBuffer(std::move(buffer));
    write(again, 0, 3000);
    EXPECT_EQ(again.TakeBytes(), expected) << room;
  }

  // Long runs between short values, into fresh and reused buffers.
  Bytes run(20000);
  // The step of 7 makes the pattern repeat only after 256 bytes, so a run copied to a slightly
  // wrong place does not match.
  for (size_t i = 0; i < run.size(); ++i) run[i] = static_cast<BYTE>(i * 7 + 1);
  Bytes mixed;
  auto writeMixed = [&](CArchive& out) {
    for (int k = 0; k < 3; ++k) {
      write(out, 0, 100);
      // Each run is one byte shorter than the one before, so the short values that follow start at
      // differently aligned positions.
      out.Write(run.data(), run.size() - static_cast<size_t>(k));
    }
    write(out, 0, 3);
  };
  // Repeats the order of writeMixed by hand: 100 numbers are 700 bytes, and k bytes are cut from
  // the end of the run.
  for (int k = 0; k < 3; ++k) {
    mixed.insert(mixed.end(), expected.begin(), expected.begin() + 700);
    mixed.insert(mixed.end(), run.begin(), run.end() - k);
  }
  mixed.insert(mixed.end(), expected.begin(), expected.begin() + 21);
  for (size_t room : {size_t{0}, size_t{100000}, size_t{30}}) {
    CArchive again;
    // A room of 0 stands for an archive left with its own fresh buffer.
    if (room != 0) again.ReuseBuffer(Bytes(room, 0xEE));
    writeMixed(again);
    // GetBytes leaves the content in place, so TakeBytes on the next line must still return all of
    // it.
    EXPECT_EQ(again.GetBytes(), mixed) << room;
    EXPECT_EQ(again.TakeBytes(), mixed) << room;
  }
}

// Noting the fields: the same bytes as a plain store, and an end after each value
// written, a string (whatever form its length takes) and a double being one value each.
TEST(ArchiveValues, NotedFieldsEndAfterEachValue) {
  const CString shortText(u"abc");
  // 300 units are too many for the one-byte length, so this string has a 6-byte head and 600 bytes
  // of text, yet must be noted as one field.
  const CString longText(CString(std::u16string(300, u'x')));
  const BYTE raw[5] = {1, 2, 3, 4, 5};
  auto write = [&](CArchive& out) {
    out << static_cast<BYTE>(7) << static_cast<WORD>(8) << 9 << shortText << 2.5 << longText;
    // 70000 does not fit the word form and is written as FFFF and a dword; the two parts must give
    // a single end.
    out.WriteCount(70000);
    out.Write(raw, sizeof raw);
    out << static_cast<short>(-1);
  };
  CArchive plain;
  write(plain);
  std::vector<size_t> ends;
  CArchive noted;
  // The archive reports into this vector, which therefore has to exist for as long as values are
  // written.
  noted.NoteFieldEnds(&ends);
  EXPECT_TRUE(noted.IsStoring());
  write(noted);
  const Bytes bytes = noted.TakeBytes();
  // Noting must not change the stream in any way, since both archives ran the same lambda.
  EXPECT_EQ(bytes, plain.TakeBytes());
  // byte 1, word 2, int 4, "abc" 4 + 6, double 8, 300 characters 6 + 600, the count 6,
  // the raw bytes 5, a short 2.
  const std::vector<size_t> expected = {1, 3, 7, 17, 25, 631, 637, 642, 644};
  EXPECT_EQ(ends, expected);
  // The ends are running totals, so the last one equals the size of the whole stream.
  EXPECT_EQ(ends.back(), bytes.size());
  CArchive in(bytes);
  // Noting works on a storing archive only; a loading one throws.
  EXPECT_THROW(in.NoteFieldEnds(&ends), CArchiveException);
}

// ---------------------------------------------------------------------------
// Objects

TEST(ArchiveObjects, RunTimeClasses) {
  EXPECT_EQ(CRuntimeClass::FromName("CTestPoint3"), RUNTIME_CLASS(CTestPoint3));
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
  // The trailing blank makes the name unknown: names have to match exactly.
  EXPECT_EQ(CRuntimeClass::FromName("CTestPoint "), nullptr);
  const auto all = CRuntimeClass::GetRegisteredClasses();
  EXPECT_NE(std::find(all.begin(), all.end(), RUNTIME_CLASS(CTestVersioned)), all.end());

  CTestPoint3 p3;
  // Goes through a reference to the base, so the answer has to come from the object and not from
  // the declared type.
  const CObject& ob = p3;
  EXPECT_EQ(ob.GetRuntimeClass(), RUNTIME_CLASS(CTestPoint3));
  EXPECT_TRUE(ob.IsKindOf(RUNTIME_CLASS(CTestPoint3)));
  EXPECT_TRUE(ob.IsKindOf(RUNTIME_CLASS(CTestPoint)));
  EXPECT_TRUE(ob.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(ob.IsKindOf(RUNTIME_CLASS(CTestVersioned)));
  CObject* pOb = &p3;
  // Succeeds because the object's class derives from the one asked for; an unrelated class gives
  // null instead of an exception.
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestPoint, pOb), &p3);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestVersioned, pOb), nullptr);

  EXPECT_STREQ(RUNTIME_CLASS(CTestVersioned)->m_lpszClassName, "CTestVersioned");
  EXPECT_TRUE(RUNTIME_CLASS(CTestVersioned)->IsVersionable());
  EXPECT_EQ(RUNTIME_CLASS(CTestVersioned)->GetSchemaNumber(), 2u);
  EXPECT_FALSE(RUNTIME_CLASS(CTestPoint)->IsVersionable());
  EXPECT_TRUE(RUNTIME_CLASS(CTestPoint)->IsSerializable());
  EXPECT_FALSE(RUNTIME_CLASS(CTestDynamic)->IsSerializable());
  EXPECT_EQ(RUNTIME_CLASS(CTestDynamic)->CreateObject(), nullptr);
  // CreateObject hands over ownership, hence the unique_ptr.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestPoint3)->CreateObject());
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CTestPoint3));
}

// The numbers repeat those given to IMPLEMENT_SERIAL, and have to change along with them.
const Bytes kPointClass = ClassRecord(1, "CTestPoint");
const Bytes kPoint3Class = ClassRecord(0, "CTestPoint3");
const Bytes kVersionedClass = ClassRecord(2, "CTestVersioned");

// A sequence of objects written with WriteObject; the builder returns the
// objects to write (owned by the case) and the checker looks at what was read.
struct ObjectCase {
  const char* name;
  // Returns what to write, in order; the list may hold nulls and repeats, so ownership is kept
  // apart in the vector passed in.
  std::function<std::vector<const CObject*>(std::vector<std::unique_ptr<CObject>>&)> build;
  Bytes bytes;
  std::function<void(const std::vector<CObject*>&)> check;
};

TEST(ArchiveObjects, StoreAndLoadByteForByte) {
  // A class record uses up one index and the object after it the next, so the first object is 2.
  // The word 8001 means another object of class 1, while 0002 alone refers back to object 2, and
  // 0000 is null.
  const std::vector<ObjectCase> cases = {
      {"null",
       [](auto&) { return std::vector<const CObject*>{nullptr}; },
       {0x00, 0x00},
       [](const auto& got) { EXPECT_EQ(got[0], nullptr); }},
      {"one object: class record, then the record",
       [](auto& own) {
         own.push_back(std::make_unique<CTestPoint>(1, 2));
         return std::vector<const CObject*>{own[0].get()};
       },
       Cat({kPointClass, Le32(1), Le32(2)}),
       [](const auto& got) {
         auto* p = DYNAMIC_DOWNCAST(CTestPoint, got[0]);
         ASSERT_NE(p, nullptr);
         EXPECT_EQ(p->GetRuntimeClass(), RUNTIME_CLASS(CTestPoint));
         EXPECT_EQ(p->x, 1);
         EXPECT_EQ(p->y, 2);
       }},
      {"second object of a class: 8000|class index",
       [](auto& own) {
         own.push_back(std::make_unique<CTestPoint>(1, 2));
         own.push_back(std::make_unique<CTestPoint>(3, 4));
         return std::vector<const CObject*>{own[0].get(), own[1].get()};
       },
       Cat({kPointClass, Le32(1), Le32(2), {0x01, 0x80}, Le32(3), Le32(4)}),
       [](const auto& got) {
         ASSERT_NE(got[0], got[1]);
         EXPECT_EQ(static_cast<CTestPoint*>(got[1])->x, 3);
       }},
      {"an object written again: its index",
       [](auto& own) {
         own.push_back(std::make_unique<CTestPoint>(1, 2));
         return std::vector<const CObject*>{own[0].get(), nullptr, own[0].get()};
       },
       Cat({kPointClass, Le32(1), Le32(2), {0x00, 0x00}, {0x02, 0x00}}),
       [](const auto& got) {
         EXPECT_EQ(got[1], nullptr);
         EXPECT_EQ(got[2], got[0]);
       }},
      {"a copy is another object, written whole; an object assigned to stays itself",
       [](auto& own) {
         own.push_back(std::make_unique<CTestPoint>(1, 2));
         // Equal content does not make a back reference: the archive tells objects apart by
         // address, so the copy gets a record of its own.
         own.push_back(std::make_unique<CTestPoint>(*static_cast<CTestPoint*>(own[0].get())));
         own.push_back(std::make_unique<CTestPoint>(3, 4));
         *static_cast<CTestPoint*>(own[2].get()) = *static_cast<CTestPoint*>(own[0].get());
         return std::vector<const CObject*>{own[0].get(), own[1].get(), own[2].get(), own[1].get()};
       },
       // CTestPoint 1, object 2, object 3, object 4, object 3 again
       Cat({kPointClass,
            Le32(1),
            Le32(2),
            {0x01, 0x80},
            Le32(1),
            Le32(2),
            {0x01, 0x80},
            Le32(1),
            Le32(2),
            {0x03, 0x00}}),
       [](const auto& got) {
         EXPECT_NE(got[1], got[0]);
         EXPECT_NE(got[2], got[1]);
         EXPECT_EQ(got[3], got[1]);
       }},
      {"classes and objects share one index sequence",
       [](auto& own) {
         own.push_back(std::make_unique<CTestPoint>(1, 2));
         own.push_back(std::make_unique<CTestPoint3>(5, 6, 7));
         own.push_back(std::make_unique<CTestPoint>(8, 9));
         own.push_back(std::make_unique<CTestPoint3>(0, 0, 1));
         // The last entry repeats the second object, which is index 4 since its class took 3;
         // hence the closing 04 00.
         return std::vector<const CObject*>{own[0].get(), own[1].get(), own[2].get(), own[3].get(),
                                            own[1].get()};
       },
       // CTestPoint 1, object 2, CTestPoint3 3, object 4, object 5, object 6
       Cat({kPointClass,
            Le32(1),
            Le32(2),
            kPoint3Class,
            Le32(5),
            Le32(6),
            Le32(7),
            {0x01, 0x80},
            Le32(8),
            Le32(9),
            {0x03, 0x80},
            Le32(0),
            Le32(0),
            Le32(1),
            {0x04, 0x00}}),
       [](const auto& got) {
         auto* p3 = DYNAMIC_DOWNCAST(CTestPoint3, got[1]);
         ASSERT_NE(p3, nullptr);
         EXPECT_EQ(p3->z, 7);
         EXPECT_EQ(got[4], got[1]);
         EXPECT_EQ(got[3]->GetRuntimeClass(), RUNTIME_CLASS(CTestPoint3));
       }},
      {"nested objects and a reference to the object being read",
       [](auto& own) {
         auto v = std::make_unique<CTestVersioned>();
         v->a = 10;
         v->b = 20;
         v->m_pChild = new CTestPoint(3, 4);
         // The object points to itself. Moving the unique_ptr below leaves the object at its
         // address, so the pointer stays valid.
         v->m_pPeer = v.get();
         own.push_back(std::move(v));
         return std::vector<const CObject*>{own[0].get()};
       },
       // CTestVersioned 1, object 2, CTestPoint 3, child 4; the peer is object 2
       Cat({kVersionedClass, Le32(10), kPointClass, Le32(3), Le32(4), Le32(20), {0x02, 0x00}}),
       [](const auto& got) {
         auto* v = DYNAMIC_DOWNCAST(CTestVersioned, got[0]);
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->a, 10);
         EXPECT_EQ(v->b, 20);
         EXPECT_EQ(v->m_pPeer, v);
         auto* child = DYNAMIC_DOWNCAST(CTestPoint, v->m_pChild);
         ASSERT_NE(child, nullptr);
         EXPECT_EQ(child->y, 4);
         EXPECT_EQ(v->m_nSchema, 2u) << "the schema survives the child's load";
         EXPECT_EQ(v->m_nSecondAsk, 0xFFFFFFFFu) << "the schema is given once per object";
       }},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the objects alive until all are written. A freed address could be used again and be
    // mistaken for an object already stored.
    std::vector<std::unique_ptr<CObject>> own;
    CArchive out;
    for (const CObject* p : c.build(own)) out << p;
    EXPECT_EQ(Hex(out.GetBytes()), Hex(c.bytes));

    CArchive in(c.bytes);
    Loaded loaded;
    while (!in.IsBufferEmpty()) {
      CObject* p = in.ReadObject(nullptr);
      loaded.objects.push_back(p);
      // Nulls are kept in the list for the checker but need no owner.
      if (p) loaded.owned.insert(p);
    }
    // Has to run while loaded still exists, as its destructor deletes the objects being checked.
    c.check(loaded.objects);
  }
}

TEST(ArchiveObjects, OlderSchemaOfVersionableClass) {
  // Two CTestVersioned records of schema 1 (no field b), the second by class index.
  const Bytes bytes = Cat({ClassRecord(1, "CTestVersioned"),
                           Le32(5),
                           {0, 0},
                           {0, 0},
                           {0x01, 0x80},
                           Le32(6),
                           {0, 0},
                           {0x02, 0x00}});
  // The class is index 1 and the first object 2, so the second record's peer, 02 00, is the first
  // object.
  CArchive in(bytes);
  std::unique_ptr<CTestVersioned> first;
  std::unique_ptr<CTestVersioned> second;
  CTestVersioned* p = nullptr;
  in >> p;
  // Takes ownership before the next read, so an exception there would not leak this object.
  first.reset(p);
  in >> p;
  second.reset(p);
  EXPECT_TRUE(in.IsBufferEmpty());
  for (const auto* v : {first.get(), second.get()}) {
    // The second record names its class by index only, so the schema 1 must have been remembered
    // with the class.
    EXPECT_EQ(v->m_nSchema, 1u);
    EXPECT_EQ(v->b, -1);
  }
  EXPECT_EQ(second->a, 6);
  EXPECT_EQ(second->m_pPeer, first.get());
  EXPECT_EQ(in.GetObjectSchema(), 0xFFFFFFFFu) << "outside an object there is no schema";
  // A schema set by hand is given back by the next call, even outside an object.
  in.SetObjectSchema(4);
  EXPECT_EQ(in.GetObjectSchema(), 4u);
}

TEST(ArchiveObjects, LongIndexForms) {
  // Fill the index sequence: CTestPoint is 1, its objects 2 .. 0x7FFE; the
  // next class gets 0x7FFF and its first object 0x8000.
  std::vector<std::unique_ptr<CObject>> own;
  CArchive out;
  // 0x7FFD objects after class index 1 end at index 0x7FFE, the last one before 0x7FFF.
  for (int i = 0; i < 0x7FFD; ++i) {
    own.push_back(std::make_unique<CTestPoint>(i, 0));
    out << own.back().get();
  }
  // Only the bytes after this point are compared; those before it are ordinary short records.
  const size_t head = out.GetBytes().size();
  CTestPoint3 a(1, 1, 1);
  CTestPoint3 b(2, 2, 2);
  // Five writes, one per form: new class, object of a known class, and references to a high, the
  // lowest and the highest short object index.
  out << &a << &b << &a << own.front().get() << own.back().get();
  const Bytes tail(out.GetBytes().begin() + static_cast<long>(head), out.GetBytes().end());
  // Class 0x7FFF cannot use the short tag, as 8000|7FFF would be FFFF, the mark of a new class.
  // The long form is the word 7FFF followed by a dword whose top bit marks a class: 80000000|7FFF
  // gives 80007FFF.
  const Bytes want = Cat({kPoint3Class,
                          Le32(1),
                          Le32(1),
                          Le32(1),  // class 0x7FFF, object 0x8000
                          {0xFF, 0x7F},
                          Le32(0x80007FFF),
                          Le32(2),
                          Le32(2),
                          Le32(2),  // long class tag
                          {0xFF, 0x7F},
                          Le32(0x8000),  // long object index
                          {0x02, 0x00},
                          {0xFE, 0x7F}});  // short object indices
  EXPECT_EQ(Hex(tail), Hex(want));

  CArchive in(out.GetBytes());
  Loaded loaded;
  for (int i = 0; i < 0x7FFD + 5; ++i) {
    // Accepts the CTestPoint3 objects as well, since the expected class may be a base of the one
    // read.
    CObject* p = in.ReadObject(RUNTIME_CLASS(CTestPoint));
    loaded.objects.push_back(p);
    loaded.owned.insert(p);
  }
  EXPECT_TRUE(in.IsBufferEmpty());
  const auto& got = loaded.objects;
  const size_t n = got.size();
  // The last five entries follow the five writes, so n - 5 and n - 4 are the two new objects and
  // the rest are references.
  EXPECT_EQ(static_cast<CTestPoint3*>(got[n - 4])->z, 2);
  EXPECT_EQ(got[n - 3], got[n - 5]);
  EXPECT_EQ(got[n - 2], got[0]);
  EXPECT_EQ(got[n - 1], got[0x7FFC]);
  // The three references add nothing to the set, which leaves the first 0x7FFD objects and two
  // more.
  EXPECT_EQ(loaded.owned.size(), 0x7FFDu + 2);
}

// ---------------------------------------------------------------------------
// Errors

struct ErrorCase {
  const char* name;
  Bytes bytes;
  int cause;
  // Puts objects it has read into Loaded, so they are freed although the case ends in an
  // exception.
  std::function<void(CArchive&, Loaded&)> read;  // null: read objects until the end
};

// Stores each pointer before reading on; when a later object throws, the earlier ones already have
// an owner.
void ReadAllObjects(CArchive& ar, Loaded& loaded) {
  while (!ar.IsBufferEmpty()) {
    CObject* p = ar.ReadObject(nullptr);
    loaded.objects.push_back(p);
    if (p) loaded.owned.insert(p);
  }
}

// The depth counts the outermost object too and must be at least 1, because the first record is
// always written.
Bytes DeepChain(int depth) {
  // Each CTestVersioned holds the next as its child.
  Bytes b = Cat({kVersionedClass, Le32(0)});
  // Stops inside each record right after its first field, where the child belongs, and opens the
  // child there by class index 1.
  for (int i = 1; i < depth; ++i) b = Cat({b, {0x01, 0x80}, Le32(0)});
  b = Cat({b, {0, 0}});  // the innermost child is null
  // Closes the records from the inside out, each with its second field and a null peer. All are
  // alike, so the order does not show.
  for (int i = 0; i < depth; ++i) b = Cat({b, Le32(0), {0, 0}});
  return b;
}

TEST(ArchiveErrors, BadInputThrowsWithCause) {
  // Class index 1 and object index 2. The cases built on it swap these roles, such as 8002 for a
  // class or 0001 for an object, and expect badIndex.
  const Bytes point = Cat({kPointClass, Le32(1), Le32(2)});
  // A count is refused when count times item size exceeds the bytes left: 3 items of 2 bytes need
  // 6, and 5 are there. That gives badCount, whereas a value that is itself cut short gives
  // endOfFile.
  const std::vector<ErrorCase> cases = {
      {"empty input",
       {},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         int i;
         ar >> i;
       }},
      {"int cut short",
       {1, 2, 3},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         int i;
         ar >> i;
       }},
      {"raw block cut short",
       {1, 2, 3},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         char buf[4];
         ar.Read(buf, 4);
       }},
      {"string longer than the bytes",
       {0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         CString s;
         ar >> s;
       }},
      {"string of a huge dword length",
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         // The length reads 0x7FFFFFFE units with no text behind it; the shortage has to be
         // reported as an ordinary end of file.
         CString s;
         ar >> s;
       }},
      {"string of a huge quad-word length",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x01},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         CString s;
         ar >> s;
       }},
      {"string tag cut short",
       {0xFF, 0xFE},
       CArchiveException::endOfFile,
       [](CArchive& ar, Loaded&) {
         CString s;
         ar >> s;
       }},
      {"count larger than the bytes left",
       {0x05, 0x00, 1, 2, 3, 4},
       CArchiveException::badCount,
       [](CArchive& ar, Loaded&) { ar.ReadCount(); }},
      {"long count larger than the bytes left",
       {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00},
       CArchiveException::badCount,
       [](CArchive& ar, Loaded&) { ar.ReadCount(); }},
      {"count of items larger than the bytes left",
       {0x03, 0x00, 1, 2, 3, 4, 5},
       CArchiveException::badCount,
       [](CArchive& ar, Loaded&) { ar.ReadCount(2); }},
      {"class record cut short", {0xFF, 0xFF, 0x01, 0x00}, CArchiveException::endOfFile, nullptr},
      {"class name cut short",
       {0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, 0x43, 0x54},
       CArchiveException::endOfFile,
       nullptr},
      {"object record cut short", Cat({kPointClass, Le32(1), {0x02}}), CArchiveException::endOfFile, nullptr},
      {"unknown class", ClassRecord(1, "CNoSuchClass"), CArchiveException::badClass, nullptr},
      {"class name of 64 characters", ClassRecord(1, std::string(64, 'C').c_str()),
       CArchiveException::badClass, nullptr},
      {"class that cannot be loaded", ClassRecord(0xFFFF, "CTestDynamic"), CArchiveException::badClass,
       nullptr},
      {"class other than the expected one", point, CArchiveException::badClass,
       [](CArchive& ar, Loaded&) { ar.ReadObject(RUNTIME_CLASS(CTestVersioned)); }},
      {"back reference to an object of another class", Cat({point, {0x02, 0x00}}),
       CArchiveException::badClass,
       [](CArchive& ar, Loaded& l) {
         // The first read is valid and must be given an owner, because the next line throws.
         l.owned.insert(ar.ReadObject(nullptr));
         ar.ReadObject(RUNTIME_CLASS(CTestPoint3));
       }},
      {"schema of a fixed-schema class", Cat({ClassRecord(2, "CTestPoint"), Le32(1), Le32(2)}),
       CArchiveException::badSchema, nullptr},
      {"schema of a derived fixed-schema class",
       Cat({ClassRecord(1, "CTestPoint3"), Le32(1), Le32(2), Le32(3)}), CArchiveException::badSchema,
       nullptr},
      {"object index not read yet", {0x05, 0x00}, CArchiveException::badIndex, nullptr},
      {"class index not read yet", {0x01, 0x80}, CArchiveException::badIndex, nullptr},
      {"class index 0", {0x00, 0x80}, CArchiveException::badIndex, nullptr},
      {"class index naming an object", Cat({point, {0x02, 0x80}}), CArchiveException::badIndex, nullptr},
      {"object index naming a class", Cat({point, {0x01, 0x00}}), CArchiveException::badIndex, nullptr},
      {"long class index not read yet", Cat({point, {0xFF, 0x7F}, Le32(0x80000009)}),
       CArchiveException::badIndex, nullptr},
      {"long object index not read yet", Cat({point, {0xFF, 0x7F}, Le32(0x00010000)}),
       CArchiveException::badIndex, nullptr},
      {"long form cut short", {0xFF, 0x7F, 0x01}, CArchiveException::endOfFile, nullptr},
      {"back reference where a new object is owned", Cat({point, {0x02, 0x00}}), CArchiveException::badIndex,
       [](CArchive& ar, Loaded& l) {
         l.owned.insert(ar.ReadNewObject(nullptr));
         // The index is known, but a new object is demanded here; returning the old one would give
         // it two owners.
         ar.ReadNewObject(nullptr);
       }},
      {"child cut short inside a parent (the parent is deleted)",
       Cat({kVersionedClass, Le32(1), kPointClass, Le32(3)}), CArchiveException::endOfFile, nullptr},
      {"reference to an object whose load failed", Cat({kVersionedClass, Le32(1), {0x02, 0x00}}),
       CArchiveException::badIndex, nullptr},
      {"objects nested too deeply", DeepChain(CArchive::kMaxObjectDepth + 1), CArchiveException::badClass,
       nullptr},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    CArchive in(c.bytes);
    in.SetFileName("/tmp/x.bfb");
    // Declared outside the try block, so objects loaded before the exception are still freed
    // afterwards.
    Loaded loaded;
    try {
      if (c.read) {
        c.read(in, loaded);
      } else {
        ReadAllObjects(in, loaded);
      }
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << e.what();
      EXPECT_EQ(e.m_strFileName, "/tmp/x.bfb");
      EXPECT_NE(std::string(e.what()).find(CArchiveException::CauseText(c.cause)), std::string::npos);
      // A failed read must not leave the position beyond the end of the input.
      EXPECT_LE(in.GetPosition(), c.bytes.size());
    }
  }
}

// The counterpart of the error case one level deeper: exactly kMaxObjectDepth levels still load.
TEST(ArchiveErrors, DeepButAllowedNestingLoads) {
  const Bytes bytes = DeepChain(CArchive::kMaxObjectDepth);
  CArchive in(bytes);
  // Owning the top is enough, since each object deletes its child and so frees the whole chain.
  std::unique_ptr<CObject> top(in.ReadObject(RUNTIME_CLASS(CTestVersioned)));
  EXPECT_TRUE(in.IsBufferEmpty());
}

TEST(ArchiveErrors, MessagesAreReadable) {
  // Puts a control character into the class name; the message must show it as the visible text
  // \x01 and not as the raw byte.
  CArchive in(ClassRecord(1, "CBad\x01Name"));
  in.SetFileName("/home/u/plan.bfb");
  try {
    in.ReadObject(nullptr);
    FAIL() << "no exception";
  } catch (const CArchiveException& e) {
    EXPECT_STREQ(e.what(),
                 "The file contains an object of an unknown or unexpected kind. (class \"CBad\\x01Name\") "
                 "File: /home/u/plan.bfb");
    // The text for the user is the same message converted from UTF-8, with nothing added.
    EXPECT_TRUE(e.GetErrorMessage() == CString::FromUtf8(e.what()));
  }
}

TEST(ArchiveErrors, WrongDirectionAndUnstorableClass) {
  CArchive in(Bytes{1, 2, 3, 4});
  try {
    in << 5;
    FAIL();
  } catch (const CArchiveException& e) {
    // The cause names what the archive is: a loading one is readOnly when written to, a storing
    // one writeOnly when read from.
    EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
  }
  CArchive out;
  try {
    int i;
    out >> i;
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }
  CTestDynamic dyn;
  try {
    // The class has no serial support, so storing must fail here and not later, when the bytes
    // could not be loaded.
    out << &dyn;
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
  }
}

}  // namespace
