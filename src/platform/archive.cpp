/*
 * Stores and loads numbers, counts, strings and object graphs in the byte format of MFC archives,
 * held in memory. Storing appends to m_bytes, of which the first m_nStored bytes are content and
 * the rest is prepared room; loading advances m_pos through m_in. Classes and objects share one
 * running index, kept in m_storeMap when storing and in m_loadArray when loading. Both sides must
 * hand out indices in the same order, or references resolve to the wrong entry. Failures are
 * thrown as CArchiveException, often with the offset in the detail.
 */
#include "platform/archive.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

// A 16-bit tag opens each object: 0 is null, 0xFFFF announces a class not met before, a set high
// bit refers to a known class, and other values refer to a known object. 0x7FFF says that a 32-bit
// index follows.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000u;
constexpr WORD kBigObjectTag = 0x7FFF;
// Lies below kBigClassTag, so an index can never run into the bit that marks a class.
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;
// Also sizes the name buffer in ReadClass, which adds one for the final zero.
constexpr size_t kMaxClassNameLength = 63;

// Class names as they appear in messages: printable ASCII, everything else as \xNN.
std::string Printable(const char* p, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // Made unsigned before the shift below, because a negative char would index outside kHex. A
    // byte E9 comes out as \xE9.
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The detail of a badClass for an object of the wrong class.
CComposedText Misplaced(const CRuntimeClass* found, const CRuntimeClass* expected) {
  return TableText(u"found %s where %s belongs", AsIs(found->m_lpszClassName),
                   AsIs(expected->m_lpszClassName));
}

}  // namespace

// ---------------------------------------------------------------------------
// CArchiveException

const char* CArchiveException::CauseText(int cause) {
  switch (cause) {
    case none:
      return "No error.";
    case readOnly:
      return "An attempt was made to write into an archive that is being read.";
    case endOfFile:
      return "The file ends unexpectedly; it may be damaged or cut short.";
    case writeOnly:
      return "An attempt was made to read from an archive that is being written.";
    case badIndex:
      return "The file refers to an object that it does not contain; it may be damaged.";
    case badClass:
      return "The file contains an object of an unknown or unexpected kind.";
    case badSchema:
      return "The file contains an object of a version that this program cannot read.";
    case bufferFull:
      return "The archive is full.";
    case badCount:
      return "The file gives a count larger than the data that follows; it may be damaged.";
    default:
      // Thrown where a record's content is refused: damaged on loading, out of bounds on storing.
      return "The content is not valid.";
  }
}

// m_message is composed by Text() from the other three members, so the class must declare them
// before it: members are initialised in declaration order.
CArchiveException::CArchiveException(int cause, CComposedText detail, std::string fileName)
    : m_cause(cause),
      m_detail(std::move(detail)),
      m_strFileName(std::move(fileName)),
      m_message(Text().English().ToUtf8()) {}

CComposedText CArchiveException::Text() const {
  return Text(TableText(CString::FromUtf8(CauseText(m_cause))));
}

// Wraps the cause step by step, giving "cause (detail) File: name"; an empty detail or file name
// drops its part.
CComposedText CArchiveException::Text(const CComposedText& cause) const {
  CComposedText text = cause;
  if (!m_detail.IsEmpty()) text = TableText(u"%s (%s)", text, m_detail);
  if (!m_strFileName.empty()) text = TableText(u"%s File: %s", text, AsIs(CString::FromUtf8(m_strFileName)));
  return text;
}

// Composed anew on each call, whereas m_message holds the English text fixed at construction.
CString CArchiveException::GetErrorMessage() const {
  return Text().Shown();
}

// ---------------------------------------------------------------------------
// CArchive: construction and raw bytes

CArchive::CArchive() : m_mode(store) {}

// m_in is a view of the archive's own m_bytes, so m_bytes must be declared first and must not be
// reallocated while loading.
CArchive::CArchive(std::vector<BYTE> bytes) : m_mode(load), m_bytes(std::move(bytes)), m_in(m_bytes) {}

// Does not copy: the caller must keep the memory alive as long as the archive reads. A null
// pointer gives an empty input whatever size says.
CArchive::CArchive(const void* data, size_t size)
    : m_mode(load), m_in(static_cast<const BYTE*>(data), data ? size : 0) {}

void CArchive::ReuseBuffer(std::vector<BYTE>&& buffer) {
  CheckStoring();
  if (m_nStored != 0) return;  // something was written already
  m_bytes = std::move(buffer);
  // Clearing drops the old content but keeps the capacity, which MakeRoom uses up before it
  // allocates.
  m_bytes.clear();
}

// Only the pointer is kept, so the vector must outlive the writes that follow.
void CArchive::NoteFieldEnds(std::vector<size_t>* ends) {
  CheckStoring();
  m_mode = storeFields;
  m_pFieldEnds = ends;
}

CArchive& CArchive::WriteNotedLE(DWORD v, int n) {
  if (m_mode == load) ThrowException(CArchiveException::readOnly);
  BYTE* out = Grow(static_cast<size_t>(n));
  // Low byte first on any host: 0x1234 with n = 2 is stored as 34 12.
  for (int i = 0; i < n; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
  EndField();
  return *this;
}

void CArchive::ThrowException(int cause) const {
  throw CArchiveException(cause, {}, m_strFileName);
}

void CArchive::ThrowException(int cause, CComposedText detail) const {
  throw CArchiveException(cause, std::move(detail), m_strFileName);
}

void CArchive::CheckStoring() const {
  if (!IsStoring()) ThrowException(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const {
  if (!IsLoading()) ThrowException(CArchiveException::writeOnly);
}

void CArchive::NeedFailed(size_t n) const {
  // Comes first so that reading from a storing archive is reported as writeOnly and not as a file
  // that ends too early.
  CheckLoading();
  ThrowException(CArchiveException::endOfFile,
                 TableText(u"needed %d bytes at offset %d, %d left", n, m_pos, GetBytesLeft()));
}

void CArchive::Write(const void* p, size_t n) {
  CheckStoring();
  if (n == 0) return;
  if (n >= kRoomStep) {
    // A long run is copied to the end directly, without zeroed room made for it first.
    const BYTE* from = static_cast<const BYTE*>(p);
    // Cuts off the prepared room, so that the insert below lands right behind the last stored
    // byte.
    m_bytes.resize(m_nStored);
    if (m_bytes.capacity() - m_nStored < n) m_bytes.reserve(std::max(m_nStored + n, 2 * m_bytes.capacity()));
    m_bytes.insert(m_bytes.end(), from, from + n);
    m_nStored += n;
    EndField();
    return;
  }
  std::memcpy(Grow(n), p, n);
  EndField();
}

// The n bytes count as stored at once, so the caller must fill all of them. The pointer holds only
// until the next write, which may move the buffer.
BYTE* CArchive::Grow(size_t n) {
  if (m_bytes.size() - m_nStored < n) MakeRoom(n);
  BYTE* out = m_bytes.data() + m_nStored;
  m_nStored += n;
  return out;
}

void CArchive::MakeRoom(size_t n) {
  // The memory the buffer holds first (a reused buffer), then twice as much; the
  // room is zeroed a step at a time ahead of the writes, while it is in the cache.
  const size_t needed = m_nStored + n;
  // At least doubling keeps many small writes from reallocating each time: 300 bytes needed at a
  // capacity of 256 reserve 512.
  if (needed > m_bytes.capacity()) m_bytes.reserve(std::max({needed, 2 * m_bytes.capacity(), size_t{256}}));
  // Capping at the capacity means this resize never reallocates; needed is within the capacity
  // after the line above, so the room always suffices.
  m_bytes.resize(std::min(m_bytes.capacity(), std::max(needed, m_nStored + kRoomStep)));
}

UINT CArchive::Read(void* p, size_t n) {
  // Throws before anything is copied or moved, so a read delivers all n bytes or none.
  Need(n);
  if (n != 0) std::memcpy(p, m_in.data() + m_pos, n);
  m_pos += n;
  return static_cast<UINT>(n);
}

CArchive& CArchive::operator<<(float v) {
  return WriteLE(std::bit_cast<DWORD>(v), 4);
}

CArchive& CArchive::operator<<(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  // The raised depth marks the two halves as parts of one field, which ends only at the EndField
  // below.
  ++m_nFieldDepth;
  WriteLE(static_cast<DWORD>(bits), 4);
  WriteLE(static_cast<DWORD>(bits >> 32), 4);
  --m_nFieldDepth;
  EndField();
  return *this;
}

CArchive& CArchive::operator>>(float& v) {
  v = std::bit_cast<float>(ReadLE(4));
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  // Asks for all 8 bytes first, so a short input fails with m_pos still at the start of the value
  // instead of between its halves.
  Need(8);
  // Two statements fix the order, low half first; within one expression the order of the two reads
  // would be unspecified.
  const std::uint64_t lo = ReadLE(4);
  const std::uint64_t hi = ReadLE(4);
  v = std::bit_cast<double>(lo | (hi << 32));
  return *this;
}

// ---------------------------------------------------------------------------
// Counts and strings

void CArchive::WriteCount(size_t count) {
  // Refused before a byte is written, as the dword form below is limited to smaller counts.
  if (count >= 0xFFFFFFFFu)
    ThrowComposed(CArchiveException::bufferFull, [count] { return TableText(u"count %d", count); });
  ++m_nFieldDepth;
  // The word 0xFFFF is the sign that a dword follows, so 65534 takes 2 bytes and 65535 takes 6.
  if (count < 0xFFFF) {
    *this << static_cast<WORD>(count);
  } else {
    *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(count);
  }
  --m_nFieldDepth;
  EndField();
}

size_t CArchive::ReadCount(size_t minItemBytes) {
  const size_t at = m_pos;
  size_t count = ReadLE(2);
  if (count == 0xFFFF) count = ReadLE(4);
  // Keeps a damaged count from making the caller reserve or loop far beyond the data: with 100
  // bytes left and items of at least 4, a count of 26 is refused. Dividing avoids the overflow a
  // product could have. A minItemBytes of 0 turns the check off.
  if (minItemBytes != 0 && count > GetBytesLeft() / minItemBytes) [[unlikely]] {
    ThrowComposed(CArchiveException::badCount, [this, count, at] {
      return TableText(u"count %d at offset %d, %d bytes left", count, at, GetBytesLeft());
    });
  }
  return count;
}

CArchive& CArchive::operator<<(const CString& s) {
  const std::u16string& text = s.str();
  const size_t n = text.size();
  ++m_nFieldDepth;  // one field, however its length is written
  *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
  // The length counts UTF-16 units, not bytes, so "Hi" becomes FF FE FF 02 48 00 69 00. The word
  // form stops below 0xFFFE because that value is the tag, and 0xFFFF announces the dword.
  if (n < 0xFF) {
    *this << static_cast<BYTE>(n);
  } else if (n < 0xFFFE) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
  } else {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
  }
  BYTE* out = Grow(2 * n);
  for (char16_t c : text) {
    *out++ = static_cast<BYTE>(c & 0xFF);
    *out++ = static_cast<BYTE>(c >> 8);
  }
  --m_nFieldDepth;
  EndField();
  return *this;
}

CArchive& CArchive::operator>>(CString& s) {
  if (m_bUnicodeStringsOnly && !AtUnicodeString()) [[unlikely]] {
    ThrowComposed(CArchiveException::genericException, [this] {
      return TableText(u"the text at offset %d is damaged (it is not in the UTF-16 form)", m_pos);
    });
  }
  ReadString(s);
  return *this;
}

void CArchive::ReadString(CString& s) {
  const size_t at = m_pos;
  size_t charSize = 1;
  // The length: a byte below FF; else a word below FFFF; else a dword below
  // FFFFFFFF; else a quad word. A word FFFE after the first FF byte is the tag
  // of the UTF-16 form, after which the length follows again.
  std::uint64_t length = ReadLE(1);
  if (length == 0xFF) {
    length = ReadLE(2);
    if (length == 0xFFFE) {
      charSize = 2;
      length = ReadLE(1);
      // The bytes FF FE FF FF 00 01 thus give a length of 0x0100, 256 characters.
      if (length == 0xFF) length = ReadLE(2);
    }
    // Both the single-byte and the UTF-16 form come through here for their longer lengths.
    if (length == 0xFFFF) {
      length = ReadLE(4);
      if (length == 0xFFFFFFFFu) {
        const std::uint64_t lo = ReadLE(4);
        const std::uint64_t hi = ReadLE(4);
        length = lo | (hi << 32);
      }
    }
  }
  // Checked before the text is allocated, so a damaged length cannot ask for huge memory. Nine
  // bytes left hold at most four UTF-16 units.
  if (length > GetBytesLeft() / charSize) [[unlikely]] {
    ThrowComposed(CArchiveException::endOfFile, [this, length, at] {
      return TableText(u"string of %d characters at offset %d, %d bytes left", length, at, GetBytesLeft());
    });
  }
  std::u16string text(static_cast<size_t>(length), u'\0');
  const BYTE* p = m_in.data() + m_pos;
  for (size_t i = 0; i < text.size(); ++i) {
    // Single-byte text is widened byte by byte, with no code page applied: E9 becomes U+00E9.
    text[i] =
        charSize == 2 ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)) : static_cast<char16_t>(p[i]);
  }
  m_pos += text.size() * charSize;
  s = CString(std::move(text));
}

// Only looks ahead; m_pos stays where it is. The shortest string of this form is the empty one, FF
// FE FF 00, so fewer than 4 bytes left throws endOfFile instead of returning false.
bool CArchive::AtUnicodeString() const {
  Need(4);
  const BYTE* p = m_in.data() + m_pos;
  if (p[0] != 0xFF || p[1] != 0xFE || p[2] != 0xFF) return false;
  // The length after the tag: a byte below FF, or FF and a word below FFFE, or FF, the
  // word FFFF and a dword below FFFFFFFF. A word FFFE (a second tag) or a dword
  // FFFFFFFF is no length of this form.
  if (p[3] != 0xFF) return true;
  Need(6);
  const unsigned word = p[4] | p[5] << 8;
  if (word == 0xFFFE) return false;
  if (word != 0xFFFF) return true;
  Need(10);
  return !(p[6] == 0xFF && p[7] == 0xFF && p[8] == 0xFF && p[9] == 0xFF);
}

bool CArchive::ReadUnicodeString(CString& s) {
  // On false nothing has been consumed, so the caller can still read the same bytes in another
  // way.
  if (!AtUnicodeString()) return false;
  ReadString(s);
  return true;
}

// ---------------------------------------------------------------------------
// Objects

UINT CArchive::GetObjectSchema() {
  // Hands the version out once: a second call during the same Serialize gets 0xFFFFFFFF.
  // ReadObjectImpl sets it before each Serialize.
  const UINT schema = m_nObjectSchema;
  m_nObjectSchema = 0xFFFFFFFFu;
  return schema;
}

void CArchive::CheckMapCount() const {
  if (m_nMapCount >= kMaxMapCount) [[unlikely]]
    ThrowComposed(CArchiveException::badIndex, [] { return TableText(u"too many objects"); });
}

// The mask works only for a power of two, which Insert ensures by starting at 256 slots and
// doubling. The table must not be empty.
size_t CArchive::StoreMap::Home(std::uint64_t key) const {
  // Serials of objects made one after another follow each other: the multiplier spreads them
  // over the slots.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
}

// The result points into the table and is invalid after the next Insert, so callers copy the index
// at once.
const DWORD* CArchive::StoreMap::Find(const CObject* object) const {
  if (m_slots.empty()) return nullptr;
  const std::uint64_t key = object->ObjectSerial();
  // Probes slot after slot, wrapping at the end. Key 0 marks a free slot, so no object may have
  // serial 0, and the loop ends because Insert keeps at least half of the slots free.
  for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
    const Slot& slot = m_slots[i];
    if (slot.key == key) return &slot.index;
    if (slot.key == 0) return nullptr;
  }
}

// Does not look for an existing entry: call Find first, or the object takes a second slot.
void CArchive::StoreMap::Insert(const CObject* object, DWORD index) {
  // At most half full, so that a search meets an empty slot soon.
  if (2 * (m_count + 1) > m_slots.size()) {
    // The first insert makes 256 slots and the 129th makes 512, as 2 * 129 exceeds 256. Home
    // depends on the table size, so every entry is placed anew.
    std::vector<Slot> old =
        std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(256, 2 * m_slots.size())));
    for (const Slot& slot : old) {
      if (slot.key == 0) continue;
      size_t i = Home(slot.key);
      while (m_slots[i].key != 0) i = (i + 1) & (m_slots.size() - 1);
      m_slots[i] = slot;
    }
  }
  const std::uint64_t key = object->ObjectSerial();
  size_t i = Home(key);
  while (m_slots[i].key != 0) i = (i + 1) & (m_slots.size() - 1);
  m_slots[i] = {key, index};
  ++m_count;
}

const DWORD* CArchive::StoreMap::Find(const CRuntimeClass* cls) const {
  // A negative order has no place in the vector indexed by order, so such classes are kept in a
  // list that is searched linearly.
  if (cls->m_nOrder < 0) {
    for (const auto& [c, index] : m_unregistered)
      if (c == cls) return &index;
    return nullptr;
  }
  const auto at = static_cast<size_t>(cls->m_nOrder);
  // A zero entry means the class has no index yet, which works because 0 stands for null in the
  // stream.
  return at < m_byClassOrder.size() && m_byClassOrder[at] != 0 ? &m_byClassOrder[at] : nullptr;
}

void CArchive::StoreMap::Insert(const CRuntimeClass* cls, DWORD index) {
  if (cls->m_nOrder < 0) {
    m_unregistered.emplace_back(cls, index);
    return;
  }
  const auto at = static_cast<size_t>(cls->m_nOrder);
  if (at >= m_byClassOrder.size()) m_byClassOrder.resize(at + 1, 0);
  m_byClassOrder[at] = index;
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  if (!cls->IsSerializable()) [[unlikely]] {
    ThrowComposed(CArchiveException::badClass,
                  [cls] { return TableText(u"class %s cannot be stored", AsIs(cls->m_lpszClassName)); });
  }
  if (const DWORD* found = m_storeMap.Find(cls)) {
    const DWORD index = *found;
    // Class index 5 is written as the word 0x8005; from 0x7FFF on, the word 0x7FFF comes first and
    // then a dword with the top bit set.
    if (index < kBigObjectTag) {
      *this << static_cast<WORD>(kClassTag | index);
    } else {
      *this << kBigObjectTag << static_cast<DWORD>(kBigClassTag | index);
    }
    return;
  }
  const size_t len = std::strlen(cls->m_lpszClassName);
  *this << kNewClassTag << static_cast<WORD>(cls->GetSchemaNumber()) << static_cast<WORD>(len);
  Write(cls->m_lpszClassName, len);
  CheckMapCount();
  // The class takes its index before the object that follows it, the order in which ReadClass and
  // ReadObjectImpl fill m_loadArray.
  m_storeMap.Insert(cls, m_nMapCount++);
}

void CArchive::WriteObject(const CObject* pOb) {
  // Serialize of a stored object does not change it; MFC's signature is not const.
  if (WriteObjectHead(pOb)) const_cast<CObject*>(pOb)->Serialize(*this);
}

// Returns true only for an object met for the first time; the caller must then write its fields at
// once, since the reader expects them right after the head.
bool CArchive::WriteObjectHead(const CObject* pOb) {
  CheckStoring();
  if (pOb == nullptr) {
    *this << kNullTag;
    return false;
  }
  if (const DWORD* found = m_storeMap.Find(pOb)) {
    const DWORD index = *found;
    if (index < kBigObjectTag) {
      *this << static_cast<WORD>(index);
    } else {
      *this << kBigObjectTag << index;
    }
    return false;
  }
  WriteClass(pOb->GetRuntimeClass());
  CheckMapCount();
  // Entered before the fields are written, so an object that refers back to itself is stored as an
  // index and the recursion ends.
  m_storeMap.Insert(pOb, m_nMapCount++);
  return true;
}

// Returns the class when a new object follows. For null or an object read before it returns
// nullptr and leaves the index in obTag, 0 meaning null.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema, DWORD* obTag) {
  CheckLoading();
  if (m_loadArray.empty()) m_loadArray.push_back({EntryKind::Null, nullptr, nullptr});

  const size_t at = m_pos;
  const WORD tag = static_cast<WORD>(ReadLE(2));
  DWORD index;
  if (tag == kBigObjectTag) {
    index = ReadLE(4);
  } else {
    // Moves the class bit from 15 to 31, so short and long tags look alike from here on: 0x8005
    // becomes 0x80000005.
    index = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
  }
  if ((index & kBigClassTag) == 0) {
    *obTag = index;  // null or an object read before
    return nullptr;
  }

  const CRuntimeClass* cls = nullptr;
  UINT storedSchema = 0;
  // Compares the raw tag, not index: a long reference to class index 0x7FFF has the same index
  // value, 0x80007FFF, as the new-class tag.
  if (tag == kNewClassTag) {
    storedSchema = ReadLE(2);
    const size_t len = ReadLE(2);
    // Must precede the Read below, which copies len bytes into a buffer of fixed size.
    if (len > kMaxClassNameLength) [[unlikely]] {
      ThrowComposed(CArchiveException::badClass,
                    [len, at] { return TableText(u"class name of %d characters at offset %d", len, at); });
    }
    char name[kMaxClassNameLength + 1] = {};
    Read(name, len);
    cls = CRuntimeClass::FromName(std::string_view(name, len));
    if (cls == nullptr || !cls->IsSerializable()) [[unlikely]] {
      ThrowComposed(CArchiveException::badClass,
                    [&name, len] { return TableText(u"class \"%s\"", AsIs(Printable(name, len))); });
    }
    if (cls->GetSchemaNumber() != storedSchema) {
      if (!cls->IsVersionable()) [[unlikely]] {
        ThrowComposed(CArchiveException::badSchema, [cls, storedSchema] {
          return TableText(u"class %s, version %d instead of %d", AsIs(cls->m_lpszClassName), storedSchema,
                           cls->GetSchemaNumber());
        });
      }
      // Later objects of this class carry only its index, so the differing version is remembered
      // for them; a class not in the map has its current version.
      m_schemaMap[cls] = storedSchema;
    }
    CheckMapCount();
    // Entry 0 is null, so the first class gets index 1 and its object index 2.
    m_loadArray.push_back({EntryKind::Class, cls, nullptr});
    ++m_nMapCount;
  } else {
    const DWORD classIndex = index & ~kBigClassTag;
    // Rejects 0, an index beyond the entries read so far, and one that belongs to an object.
    if (classIndex == 0 || classIndex >= m_loadArray.size() ||
        m_loadArray[classIndex].kind != EntryKind::Class) [[unlikely]] {
      ThrowComposed(CArchiveException::badIndex,
                    [classIndex, at] { return TableText(u"class index %d at offset %d", classIndex, at); });
    }
    cls = m_loadArray[classIndex].cls;
    auto it = m_schemaMap.find(cls);
    storedSchema = it != m_schemaMap.end() ? it->second : cls->GetSchemaNumber();
  }

  // Tested before an object is created, so one of the wrong kind is never built.
  if (expected != nullptr && !cls->IsDerivedFrom(expected)) [[unlikely]] {
    ThrowComposed(CArchiveException::badClass, [cls, expected] { return Misplaced(cls, expected); });
  }
  *schema = storedSchema;
  *obTag = index;
  return cls;
}

CObject* CArchive::ReadObjectImpl(const CRuntimeClass* expected, bool allowBackReference) {
  const size_t at = m_pos;
  UINT schema = 0;
  DWORD obTag = 0;
  const CRuntimeClass* cls = ReadClass(expected, &schema, &obTag);
  if (cls == nullptr) {
    if (obTag == 0) return nullptr;
    // Entries marked Dead by a failed read are refused here as well, because their kind is no
    // longer Object.
    if (obTag >= m_loadArray.size() || m_loadArray[obTag].kind != EntryKind::Object || !allowBackReference)
        [[unlikely]] {
      ThrowComposed(CArchiveException::badIndex,
                    [obTag, at] { return TableText(u"object index %d at offset %d", obTag, at); });
    }
    CObject* pOb = m_loadArray[obTag].obj;
    if (expected != nullptr && !pOb->IsKindOf(expected)) [[unlikely]] {
      ThrowComposed(CArchiveException::badClass,
                    [pOb, expected] { return Misplaced(pOb->GetRuntimeClass(), expected); });
    }
    return pOb;
  }

  // Serialize may read further objects and so come back here; the limit keeps deeply nested input
  // from exhausting the stack.
  if (m_depth >= kMaxObjectDepth) [[unlikely]]
    ThrowComposed(CArchiveException::badClass, [] { return TableText(u"objects nested too deeply"); });
  CObject* pOb = cls->CreateObject();
  CheckMapCount();
  // Entered before its fields are read, so that the object's own fields may refer to it.
  const size_t slot = m_loadArray.size();
  m_loadArray.push_back({EntryKind::Object, cls, pOb});
  ++m_nMapCount;

  // Objects read inside Serialize overwrite m_nObjectSchema, so the outer value is put back
  // afterwards, on failure too.
  const UINT savedSchema = m_nObjectSchema;
  m_nObjectSchema = schema;
  ++m_depth;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    --m_depth;
    m_nObjectSchema = savedSchema;
    // The object and whatever it read are gone: later references to them are bad indices.
    for (size_t i = slot; i < m_loadArray.size(); ++i) {
      // Entries are marked, not removed, and classes stay usable, so the indices of everything
      // else keep their meaning.
      if (m_loadArray[i].kind == EntryKind::Object)
        m_loadArray[i] = {EntryKind::Dead, m_loadArray[i].cls, nullptr};
    }
    delete pOb;
    throw;
  }
  --m_depth;
  m_nObjectSchema = savedSchema;
  return pOb;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
  return ReadObjectImpl(expected, true);
}

// Refuses back references, so a result other than null is an object created by this call and not
// one already held elsewhere.
CObject* CArchive::ReadNewObject(const CRuntimeClass* expected) {
  return ReadObjectImpl(expected, false);
}
