// The string class: construction, conversions, comparison, searching and
// editing over the UTF-16 units of its platform string object.
#include "platform/strings/kvo_string.h"

#include "platform/classic/apple_events.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/system_language.h"
#include "platform/strings/text_encoding.h"

#include <utf8proc.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Stands in for the units of a string whose mText is null, the state after Purge or after being
// moved from. Reading methods bind a reference to it and so treat such a string as empty text
// without allocating a platform object.
const std::u16string kNoUnits;

// The buffer GetFileSystemUTF8 answers; shared by every string.
char gFileSystemBuffer[TKvoStringUTF8::kFileSystemBufferSize];

// A failed conversion drops everything, including any units already written, so callers see either
// the whole text or an empty one and never a part of it.
std::u16string FromSystemOrEmpty(const char* bytes, size_t count) {
    std::u16string units;
    if (!KvoSystemToUTF16(bytes, count, units)) units.clear();
    return units;
}

std::u16string FromUTF8OrEmpty(const char* bytes, size_t count) {
    std::u16string units;
    if (!KvoUTF8ToUTF16(bytes, count, units)) units.clear();
    return units;
}

// ASCII text has no composed or decomposed variants, so Equivalent can use this test to skip the
// conversion to UTF-8 and the decomposition.
bool AllASCII(const std::u16string& s) {
    for (char16_t u : s)
        if (u >= 0x80) return false;
    return true;
}

char16_t FoldASCII(char16_t u) { return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u; }

// Maps every code point through fn; unpaired surrogates stay as they are.
template <class Fn>
std::u16string MapCodePoints(const std::u16string& s, Fn fn) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A valid surrogate pair is joined into one code point before mapping. For example 0xD83D
        // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step of i passes
        // over the low half.
        uint32_t c = s[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
                          s[i + 1] <= 0xDFFF;
        if (pair) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(char16_t(c));
            continue;
        }
        // One code point maps to one code point, but the result is encoded by its own size. A
        // mapping that crosses 0x10000 would change the number of units, which is why the output
        // is built separately and not written over the input.
        const auto m = uint32_t(fn(utf8proc_int32_t(c)));
        if (m < 0x10000) {
            out.push_back(char16_t(m));
        } else {
            out.push_back(char16_t(0xD800 + ((m - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((m - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

// Equality under canonical equivalence, optionally ignoring case.
bool Equivalent(const std::u16string& a, const std::u16string& b, bool ignoreCase) {
    // Identical units are equal even when the text is malformed, so the later steps only decide
    // between texts that differ.
    if (a == b) return true;
    // Differing ASCII texts can match only by case, and folding keeps the length, so a
    // case-sensitive comparison or unequal lengths settle the answer here.
    if (AllASCII(a) && AllASCII(b)) {
        if (!ignoreCase || a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (FoldASCII(a[i]) != FoldASCII(b[i])) return false;
        return true;
    }
    // Both sides are decomposed before comparing, so U+00E9 equals "e" followed by U+0301 although
    // one text has one unit and the other two.
    std::string ua, ub, da, db;
    if (KvoUTF16ToUTF8(a.data(), a.size(), ua) && KvoUTF16ToUTF8(b.data(), b.size(), ub) &&
        KvoDecomposeUTF8(ua, ignoreCase, da) && KvoDecomposeUTF8(ub, ignoreCase, db))
        return da == db;
    // Text with an unpaired surrogate has no normal form: compare unit by unit.
    if (!ignoreCase) return false;
    return MapCodePoints(a, utf8proc_tolower) == MapCodePoints(b, utf8proc_tolower);
}

// One 16-bit character code as text of the system encoding: one byte below
// 256, otherwise two bytes, the high byte first.
TKvoStringUTF8 SystemCharText(unsigned short code) {
    // Code 0x41 becomes the single byte 41, while 0x8140 becomes the bytes 81 40. Bytes that
    // cannot be converted give an empty text.
    char bytes[2];
    size_t n;
    if (code < 256) {
        bytes[0] = char(code);
        n = 1;
    } else {
        bytes[0] = char(code >> 8);
        bytes[1] = char(code & 0xFF);
        n = 2;
    }
    TKvoStringUTF8 text;
    const std::u16string units = FromSystemOrEmpty(bytes, n);
    // The cast selects the overload that appends a UTF-16 unit unchanged. The char overload would
    // convert it from the system encoding a second time.
    for (char16_t u : units) text += (unsigned short)u;
    return text;
}

} // namespace

// ---- construction and whole-text replacement ----

TKvoStringUTF8::TKvoStringUTF8() : mText(KvoPlatformStringCreate(nullptr, 0)) {}

TKvoStringUTF8::TKvoStringUTF8(char c) : TKvoStringUTF8() {
    if (c != 0) {
        const std::u16string units = FromSystemOrEmpty(&c, 1);
        SetUnits(units.data(), units.size());
    }
}

// Copies the units into a platform object of its own, so later edits to either string leave the
// other alone. The UTF-8 and wide forms are not copied, since they are rebuilt on request. Copying
// a purged string gives an ordinary empty one.
TKvoStringUTF8::TKvoStringUTF8(const TKvoStringUTF8& other)
    : mText(other.mText ? KvoPlatformStringCreate(other.mText->units.data(), other.mText->units.size())
                        : KvoPlatformStringCreate(nullptr, 0)) {}

// Takes over the platform object and the UTF-8 buffer, so a pointer that StrGet gave for the
// source now belongs to this string. The source is left with null pointers, which the reading
// methods accept as empty text and which assignment fills again.
TKvoStringUTF8::TKvoStringUTF8(TKvoStringUTF8&& other) noexcept
    : mUTF8(other.mUTF8), mWide(std::move(other.mWide)), mText(other.mText) {
    other.mUTF8 = nullptr;
    other.mText = nullptr;
}

TKvoStringUTF8::TKvoStringUTF8(const std::string& s) : TKvoStringUTF8() {
    *this = s;
}

TKvoStringUTF8::TKvoStringUTF8(const std::wstring& w) : TKvoStringUTF8() {
    *this = w;
}

// The first byte holds the length, at most 255, and the text follows it without needing a
// terminating zero. The bytes are in the system encoding, and a null pointer gives empty text.
TKvoStringUTF8::TKvoStringUTF8(const unsigned char* pstr) : TKvoStringUTF8() {
    if (pstr) {
        const std::u16string units = FromSystemOrEmpty(reinterpret_cast<const char*>(pstr + 1), pstr[0]);
        SetUnits(units.data(), units.size());
    }
}

// Reads the bytes in the system encoding. Text known to be UTF-8 has to go through FromUTF8 or
// FromCPtr instead.
TKvoStringUTF8::TKvoStringUTF8(const char* s) : TKvoStringUTF8() {
    Initialize(s, false);
}

TKvoStringUTF8::~TKvoStringUTF8() {
    CFRelease(mText);
    delete[] mUTF8;
}

// Takes ownership of the object passed in and releases the old one. Passing the current mText
// keeps it and only discards the UTF-8 buffer. Either way, a pointer obtained earlier from StrGet
// or GetUTF8 is dead afterwards.
void TKvoStringUTF8::ReplaceText(CFMutableStringRef text) {
    if (text != mText) {
        CFRelease(mText);
        mText = text;
    }
    delete[] mUTF8;
    mUTF8 = nullptr;
}

// Every assignment of units ends here. An existing platform object is refilled in place, so its
// address survives the change; a purged string gets a new object. Null units mean empty text
// whatever the count, and running out of memory while refilling leaves the text empty.
void TKvoStringUTF8::SetUnits(const char16_t* units, size_t count) {
    if (mText) {
        try {
            mText->units.assign(units ? units : u"", units ? count : 0);
        } catch (const std::bad_alloc&) {
            mText->units.clear();
        }
        ReplaceText(mText);
    } else {
        ReplaceText(KvoPlatformStringCreate(units, count));
    }
}

// Brings a purged or moved-from string back to life before an append. Creation can fail and leave
// mText null, so callers test it again.
void TKvoStringUTF8::EnsureText() {
    if (!mText) mText = KvoPlatformStringCreate(nullptr, 0);
}

TKvoStringUTF8& TKvoStringUTF8::operator=(const TKvoStringUTF8& other) {
    if (&other == this) return *this;
    if (other.mText) {
        const std::u16string units = other.mText->units;
        SetUnits(units.data(), units.size());
    } else {
        SetUnits(nullptr, 0);
    }
    return *this;
}

TKvoStringUTF8& TKvoStringUTF8::operator=(const std::string& s) {
    // The text ends at the first zero byte, as it would for a C string: five bytes "ab", zero,
    // "cd" give "ab". The wide overload passes its full length to the conversion.
    const size_t nul = s.find('\0');
    const std::u16string units = FromSystemOrEmpty(s.data(), nul == std::string::npos ? s.size() : nul);
    SetUnits(units.data(), units.size());
    return *this;
}

TKvoStringUTF8& TKvoStringUTF8::operator=(const std::wstring& w) {
    std::u16string units;
    if (!KvoUTF32ToUTF16(w.data(), w.size(), units)) units.clear();
    SetUnits(units.data(), units.size());
    return *this;
}

void TKvoStringUTF8::FromCPtr(const char* utf8) {
    Initialize(utf8, true);
}

void TKvoStringUTF8::FromUTF8(const char* utf8) {
    Initialize(utf8, true);
}

void TKvoStringUTF8::Initialize(const char* bytes, bool isUTF8) {
    const size_t n = bytes ? std::strlen(bytes) : 0;
    const std::u16string units = isUTF8 ? FromUTF8OrEmpty(bytes, n) : FromSystemOrEmpty(bytes, n);
    SetUnits(units.data(), units.size());
}

// Unlike the constructor from the same kind of string, a null pointer or a failed conversion
// leaves the current text in place.
void TKvoStringUTF8::FromPPtr(const unsigned char* pstr) {
    if (!pstr) return;
    std::u16string units;
    if (KvoSystemToUTF16(reinterpret_cast<const char*>(pstr + 1), pstr[0], units))
        SetUnits(units.data(), units.size());
}

void TKvoStringUTF8::FromFSSpec(const unsigned char* pstr) {
    FromPPtr(pstr);
}

// Copies the units and takes no ownership of the argument. Passing this string's own object
// changes nothing, and null empties the text.
void TKvoStringUTF8::FromCFStringRef(CFStringRef s) {
    if (s && s == mText) return;
    if (!s) {
        SetUnits(nullptr, 0);
        return;
    }
    const std::u16string units = s->units;
    SetUnits(units.data(), units.size());
}

bool TKvoStringUTF8::FromUnicode(const HFSUniStr255* name) {
    // A count beyond the record's 255 units would read past it.
    if (!name || name->length > 255) return false;
    // The new object is made before the old one is released, so a failure keeps the old text. On
    // success the string has a different platform object, unlike after SetUnits.
    CFMutableStringRef text =
        KvoPlatformStringCreate(reinterpret_cast<const char16_t*>(name->unicode), name->length);
    if (!text) return false;
    ReplaceText(text);
    return true;
}

void TKvoStringUTF8::FromInt(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    Initialize(buf, true);
}

void TKvoStringUTF8::FromInt(long long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", value);
    Initialize(buf, true);
}

// Codes above the limit are shown as four characters and smaller ones as decimal digits:
// 0x54455854 gives "TEXT" and 128 gives "128". With asCharacters the bytes are used whatever the
// value, but the text ends at the first zero byte, so 0x00414243 gives an empty string.
void TKvoStringUTF8::FromFourCharT(unsigned int code, bool asCharacters) {
    if (asCharacters || code > 0x21212121u) {
        const char bytes[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        FromCPtr(bytes);
    } else {
        FromInt((long long)code);
    }
}

// Writes two lower-case digits for each byte, the high half first: the bytes 0A FF give "0aff".
// Null gives empty text.
void TKvoStringUTF8::FromBinary(unsigned char* bytes, unsigned long count) {
    std::string hex;
    if (bytes) {
        static const char kDigits[] = "0123456789abcdef";
        hex.reserve(count * 2);
        for (unsigned long i = 0; i < count; ++i) {
            hex.push_back(kDigits[bytes[i] >> 4]);
            hex.push_back(kDigits[bytes[i] & 15]);
        }
    }
    Initialize(hex.c_str(), true);
}

// Frees the platform object as well as the UTF-8 buffer, where Empty only clears the units.
// Assignment and the += operators make a new object when needed, while InsertStr does nothing on a
// purged string.
void TKvoStringUTF8::Purge() {
    CFRelease(mText);
    mText = nullptr;
    delete[] mUTF8;
    mUTF8 = nullptr;
}

// ---- conversions out ----

const char* TKvoStringUTF8::RefillUTF8() const {
    // The buffer is rebuilt on every call because the editing methods change the units without
    // touching it. The answer therefore lasts only until the next StrGet, GetUTF8 or ToUTF8 on the
    // same string, or until the text is replaced.
    delete[] mUTF8;
    mUTF8 = nullptr;
    const std::u16string& units = mText ? mText->units : kNoUnits;
    // At most three bytes per unit (a surrogate pair gives four for two).
    mUTF8 = new (std::nothrow) char[units.size() * 3 + 1];
    if (!mUTF8) return "";
    // Text that has no UTF-8 form, such as one with an unpaired surrogate, answers as an empty
    // string and not as a partial one.
    std::string bytes;
    if (KvoUTF16ToUTF8(units.data(), units.size(), bytes))
        std::memcpy(mUTF8, bytes.c_str(), bytes.size() + 1);
    else
        mUTF8[0] = '\0';
    return mUTF8;
}

const char* TKvoStringUTF8::StrGet() const {
    return RefillUTF8();
}

const char* TKvoStringUTF8::GetUTF8() const {
    return RefillUTF8();
}

const wchar_t* TKvoStringUTF8::GetWide() const {
    // Converted anew on each call into a member, so the pointer holds until the next GetWide on
    // this string or its destruction.
    mWide = CFStringGetWideString(mText);
    return mWide.c_str();
}

// Callers must copy the answer before asking any other string for its file-system form, since that
// overwrites the same buffer.
const char* TKvoStringUTF8::GetFileSystemUTF8() const {
    if (mText) GetFileSystemRepresentation(mText, gFileSystemBuffer, sizeof gFileSystemBuffer);
    return gFileSystemBuffer;
}

void TKvoStringUTF8::ToCPtr(char* buffer, unsigned long size) const {
    if (!buffer || size == 0) return;
    if (!GetFileSystemRepresentation(mText, buffer, int64_t(size))) buffer[0] = '\0';
}

void TKvoStringUTF8::ToFileSystemUTF8(char* buffer, unsigned long size) const {
    ToCPtr(buffer, size);
}

void TKvoStringUTF8::ToUTF8(char* buffer, unsigned long size) const {
    const char* utf8 = RefillUTF8();
    if (buffer && size) std::strncpy(buffer, utf8, size);
}

// The buffer needs room for 256 bytes: the length byte and up to 255 more. The limit applies to
// bytes of the system encoding, not to units. Text that is too long or cannot be converted stores
// length zero and answers false.
bool TKvoStringUTF8::ToPPtr(unsigned char* buffer) const {
    if (!buffer) return false;
    const std::u16string& units = mText ? mText->units : kNoUnits;
    std::string bytes;
    if (!KvoUTF16ToSystem(units.data(), units.size(), bytes) || bytes.size() > 255) {
        buffer[0] = 0;
        return false;
    }
    buffer[0] = (unsigned char)bytes.size();
    std::memcpy(buffer + 1, bytes.data(), bytes.size());
    return true;
}

bool TKvoStringUTF8::ToFSSpec(unsigned char* buffer) const {
    return ToPPtr(buffer);
}

TKvoStringUTF8::operator std::string() const {
    const std::u16string& units = mText ? mText->units : kNoUnits;
    std::string bytes;
    if (!KvoUTF16ToSystem(units.data(), units.size(), bytes)) return {};
    return bytes;
}

TKvoStringUTF8::operator std::wstring() const {
    return CFStringGetWideString(mText);
}

bool TKvoStringUTF8::ToUnicode(HFSUniStr255* name) const {
    if (!name) return false;
    const unsigned long n = Length();
    if (n > 254) return false;
    // Length is 0 for a purged string, so testing n also keeps mText from being read when it is
    // null.
    if (n) std::memcpy(name->unicode, mText->units.data(), n * sizeof(char16_t));
    name->length = UInt16(n);
    return true;
}

bool TKvoStringUTF8::ToAEDesc(AEDesc* desc) const {
    if (!mText || !desc) return false;
    try {
        // UTF-16 units, two bytes each in host byte order.
        *desc = AEMakeDesc(FourCC("utxt"), mText->units.data(), mText->units.size() * sizeof(char16_t));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Reads leading white space, one optional sign and then digits up to the first other character: "
// -42px" gives -42. Text without digits at that place gives 0.
SInt32 TKvoStringUTF8::ToInt32() const {
    const std::u16string& u = mText ? mText->units : kNoUnits;
    size_t i = 0;
    while (i < u.size() && (u[i] == ' ' || (u[i] >= '\t' && u[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < u.size() && (u[i] == '+' || u[i] == '-')) negative = u[i++] == '-';
    long long value = 0;
    for (; i < u.size() && u[i] >= '0' && u[i] <= '9'; ++i) {
        value = value * 10 + (u[i] - '0');
        // The cap is one above INT32_MAX so that -2147483648 still comes out exactly. It also
        // keeps the next multiplication by ten within long long. "99999999999" stops at 2147483648
        // and is then brought down to 2147483647 below.
        if (value > (long long)INT32_MAX + 1) value = (long long)INT32_MAX + 1; // saturated
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return SInt32(value);
}

// ---- comparison ----

bool TKvoStringUTF8::operator==(const TKvoStringUTF8& other) const {
    return Equivalent(mText ? mText->units : kNoUnits, other.mText ? other.mText->units : kNoUnits, false);
}

bool TKvoStringUTF8::operator!=(const TKvoStringUTF8& other) const {
    return !(*this == other);
}

bool TKvoStringUTF8::IsEqualNotCaseSensitive(const TKvoStringUTF8& other) const {
    return Equivalent(mText ? mText->units : kNoUnits, other.mText ? other.mText->units : kNoUnits, true);
}

namespace {

// True when every unit is above zero and below the surrogates: each is its
// own code point, and the text's UTF-8 form has no zero byte.
bool PlainUnits(const std::u16string& units) {
    // A zero unit would end strcmp early. Units from 0xD800 up are excluded because surrogates
    // break the match between unit order and code point order: the pair 0xD83D 0xDE00 has a
    // smaller first unit than 0xFF21 but is the larger code point, 0x1F600.
    const char16_t* u = units.data();
    for (size_t i = 0, n = units.size(); i < n; ++i)
        if (u[i] == 0 || u[i] >= 0xD800) return false;
    return true;
}

} // namespace

bool operator<(const TKvoStringUTF8& a, const TKvoStringUTF8& b) {
    if (&a == &b) return false; // refilling one cache twice would free the first answer
    // UTF-8 keeps the order of code points: texts of plain units compare unit
    // by unit, without making their UTF-8 forms (maps keyed by strings
    // compare often).
    const CFStringRef ta = a.GetCFStringRef(), tb = b.GetCFStringRef();
    const std::u16string& ua = ta ? ta->units : kNoUnits;
    const std::u16string& ub = tb ? tb->units : kNoUnits;
    if (PlainUnits(ua) && PlainUnits(ub)) return ua < ub;
    // Each pointer lives in its own string's buffer, so the second call does not disturb the
    // first. Both operands lose any UTF-8 pointer handed out earlier.
    const char* pa = a.StrGet();
    const char* pb = b.StrGet();
    return std::strcmp(pa, pb) < 0;
}

// ---- query and search ----

unsigned long TKvoStringUTF8::Length() const {
    return mText ? mText->units.size() : 0;
}

// An index past the end answers 0, which is also what a zero unit inside the text answers.
unsigned short TKvoStringUTF8::GetChar(unsigned long index) const {
    return index < Length() ? mText->units[index] : 0;
}

bool TKvoStringUTF8::IsCharAt(unsigned long index, const TKvoStringUTF8& other) const {
    if (index >= Length()) return false;
    const unsigned short u = mText->units[index];
    // Only the first unit of the other string counts. The zero test keeps an empty one, whose
    // GetChar(0) is 0, from matching a zero unit in this text.
    return u != 0 && u == other.GetChar(0);
}

unsigned long TKvoStringUTF8::Find(const TKvoStringUTF8& other, unsigned long start) const {
    return SearchStr(other, start);
}

unsigned long TKvoStringUTF8::SearchStr(const TKvoStringUTF8& other, unsigned long start) const {
    // An empty search text is never found, unlike with the standard find. Replace depends on this,
    // since it would otherwise match at every position without end.
    if (!mText || other.Length() == 0 || start > Length()) return kNotFound;
    const size_t pos = mText->units.find(other.mText->units, start);
    return pos == std::u16string::npos ? kNotFound : pos;
}

unsigned long TKvoStringUTF8::FindPosFromRight(const TKvoStringUTF8& other) const {
    if (other.Length() == 0 || Length() == 0) return kNotFound;
    const size_t pos = mText->units.rfind(other.mText->units);
    return pos == std::u16string::npos ? kNotFound : pos;
}

unsigned long TKvoStringUTF8::FindPosFromRight(const TKvoStringUTF8& other, unsigned long pos) const {
    const unsigned long len = Length(), n = other.Length();
    if (n == 0 || len == 0) return kNotFound;
    // The whole match must lie within units 0 to pos. Searching "abcabc" for "bc" with pos 4 gives
    // a limit of 5 and a last allowed start of 3, so the answer is 1; with pos 5 it is 4. Testing
    // pos against the length first keeps pos + 1 from wrapping around.
    const unsigned long limit = pos >= len ? len : pos + 1; // the first pos + 1 units
    if (n > limit) return kNotFound;
    const size_t found = mText->units.rfind(other.mText->units, limit - n);
    return found == std::u16string::npos ? kNotFound : found;
}

unsigned long TKvoStringUTF8::FindFirstOf(const char* set) const {
    if (!set || Length() == 0) return kNotFound;
    // Each byte of the set is converted and searched for on its own, and the smallest position
    // wins: "a:b/c" with the set "/:" finds 3, then 1, and answers 1. This relies on kNotFound
    // being greater than any position.
    unsigned long best = kNotFound;
    for (const char* p = set; *p; ++p) {
        const char16_t u = KvoSystemByteToUnit((unsigned char)*p);
        const size_t pos = mText->units.find(u);
        if (pos != std::u16string::npos && pos < best) best = pos;
    }
    return best;
}

unsigned long TKvoStringUTF8::FindFirstNot(char c) const {
    const unsigned long len = Length();
    if (len == 0) return kNotFound;
    if (c == 0) return 0; // every unit differs from the empty text
    // The byte is converted once to the unit it stands for in the system encoding. A zero unit in
    // the text counts as different whatever that unit is.
    const char16_t u = KvoSystemByteToUnit((unsigned char)c);
    for (unsigned long i = 0; i < len; ++i)
        if (mText->units[i] != u || mText->units[i] == 0) return i;
    return kNotFound;
}

// ---- editing ----

void TKvoStringUTF8::Empty() {
    // Keeps the platform object for reuse. Like the other edits below, it works on the units
    // directly and leaves the UTF-8 buffer to be rebuilt by the next request.
    if (mText) mText->units.clear();
}

bool TKvoStringUTF8::EraseStr(unsigned long start, unsigned long count) {
    const unsigned long len = Length();
    // Comparing count with the units left, rather than adding it to start, avoids overflow, so a
    // very large count simply erases to the end. The answer is true even when start lies past the
    // end and nothing is erased.
    if (start < len) mText->units.erase(start, count < len - start ? count : len - start);
    return true;
}

// Only shortens: a length at or above the current one changes nothing and adds no padding.
void TKvoStringUTF8::SetLength(unsigned long length) {
    if (length < Length()) mText->units.resize(length);
}

void TKvoStringUTF8::InsertStr(const TKvoStringUTF8& other, unsigned long pos) {
    if (!mText || !other.mText) return;
    const std::u16string units = other.mText->units; // other may be this string
    // A position past the end appends.
    mText->units.insert(pos < mText->units.size() ? pos : mText->units.size(), units);
}

TKvoStringUTF8& TKvoStringUTF8::operator+=(char c) {
    EnsureText();
    // The char is one byte of the system encoding, and zero adds nothing. The overload for
    // unsigned short appends its unit as it is, zero included.
    if (c != 0 && mText) mText->units.push_back(KvoSystemByteToUnit((unsigned char)c));
    return *this;
}

TKvoStringUTF8& TKvoStringUTF8::operator+=(unsigned short unit) {
    EnsureText();
    if (mText) mText->units.push_back(char16_t(unit));
    return *this;
}

TKvoStringUTF8& TKvoStringUTF8::operator+=(const TKvoStringUTF8& other) {
    EnsureText();
    if (mText && other.mText) {
        const std::u16string units = other.mText->units; // other may be this string
        mText->units += units;
    }
    return *this;
}

TKvoStringUTF8 operator+(const TKvoStringUTF8& a, const TKvoStringUTF8& b) {
    TKvoStringUTF8 result;
    result += a;
    result += b;
    return result;
}

void TKvoStringUTF8::Replace(const TKvoStringUTF8& find, const TKvoStringUTF8& with, unsigned long start) {
    // Work on copies when an argument is this string: erasing would change it.
    if (&find == this || &with == this) {
        // The copies are separate objects, so the inner call takes the ordinary path and does not
        // come back here.
        const TKvoStringUTF8 findCopy(find), withCopy(with);
        Replace(findCopy, withCopy, start);
        return;
    }
    const unsigned long findLength = find.Length(), withLength = with.Length();
    // Replacing "a" with "aa" in "aaa" visits positions 0, 2 and 4 and ends with six letters,
    // because each step jumps over what it inserted. An empty replacement deletes every match.
    unsigned long pos = SearchStr(find, start);
    while (pos != kNotFound) {
        EraseStr(pos, findLength);
        InsertStr(with, pos);
        pos += withLength; // the inserted text is never searched again
        pos = SearchStr(find, pos);
    }
}

// Both codes are characters of the system encoding, not UTF-16 units. A from code that cannot be
// converted matches nothing, and such a to code deletes the matches.
void TKvoStringUTF8::Replace(unsigned short from, unsigned short to, unsigned long start) {
    Replace(SystemCharText(from), SystemCharText(to), start);
}

TKvoStringUTF8 TKvoStringUTF8::SubString(unsigned long start, unsigned long count) const {
    TKvoStringUTF8 result;
    const unsigned long len = Length();
    if (start < len) {
        // The count is cut to what remains, so units 3 onward of "hello" with a count of 10 give
        // "lo". A start at or past the end gives empty text.
        const unsigned long n = count < len - start ? count : len - start;
        result.SetUnits(mText->units.data() + start, n);
    }
    return result;
}

void TKvoStringUTF8::ToUpper() {
    // The mapping finishes in a new string before it is assigned, so the units being read are not
    // changed underway. It uses Unicode's own case data and does not depend on the user's locale.
    if (mText) mText->units = MapCodePoints(mText->units, utf8proc_toupper);
}

void TKvoStringUTF8::ToLower() {
    if (mText) mText->units = MapCodePoints(mText->units, utf8proc_tolower);
}

// ---- system language ----

bool TKvoStringUTF8::KvoIsJapanSystem() {
    // Worked out on the first call and kept for the life of the process, so a later change of the
    // user's language is not noticed.
    static const bool answer = KvoLanguageCodeIsCJK(KvoUserLanguageCode());
    return answer;
}
