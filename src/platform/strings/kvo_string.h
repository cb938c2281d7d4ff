// The program-wide string: text kept as UTF-16 units in a platform string
// object, converted on demand to UTF-8, the system 8-bit encoding (Mac Roman),
// wide strings, length-prefixed strings and file-system paths. Lengths and
// positions count UTF-16 units; searches answer kNotFound when nothing matches.
#pragma once

#include "platform/classic/hfs_unistr.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/platform_string.h"

#include <string>

struct AEDesc;

class TKvoStringUTF8 {
public:
    // Answer of every search that finds nothing (32-bit all-ones).
    static constexpr unsigned long kNotFound = 0xFFFFFFFFul;
    // Size of the process-wide buffer of GetFileSystemUTF8.
    static constexpr unsigned long kFileSystemBufferSize = 2048;

    TKvoStringUTF8();
    TKvoStringUTF8(char c);                       // system encoding; 0 gives empty
    TKvoStringUTF8(const TKvoStringUTF8& other);  // caches start empty
    TKvoStringUTF8(TKvoStringUTF8&& other) noexcept; // other is left without text
    TKvoStringUTF8(const std::string& s);         // system encoding, up to the first NUL
    TKvoStringUTF8(const std::wstring& w);        // UTF-32
    TKvoStringUTF8(const unsigned char* pstr);    // length-prefixed, system encoding
    TKvoStringUTF8(const char* s);                // system encoding; null gives empty
    virtual ~TKvoStringUTF8();

    virtual TKvoStringUTF8& operator=(const TKvoStringUTF8& other);
    virtual TKvoStringUTF8& operator=(const std::string& s);
    virtual TKvoStringUTF8& operator=(const std::wstring& w);
    virtual TKvoStringUTF8& operator+=(char c);               // one character, system encoding
    virtual TKvoStringUTF8& operator+=(unsigned short unit);  // one UTF-16 unit
    virtual TKvoStringUTF8& operator+=(const TKvoStringUTF8& other);
    // Canonically equivalent texts are equal; case-sensitive.
    virtual bool operator==(const TKvoStringUTF8& other) const;
    virtual bool operator!=(const TKvoStringUTF8& other) const;
    // Inserts at pos, or at the end when pos lies beyond it.
    virtual void InsertStr(const TKvoStringUTF8& other, unsigned long pos);

    TKvoStringUTF8& operator+=(char16_t unit) { return *this += (unsigned short)unit; }

    // Setters (each replaces the whole text).
    void FromCPtr(const char* utf8);
    void FromUTF8(const char* utf8);
    void Initialize(const char* bytes, bool isUTF8);
    void FromPPtr(const unsigned char* pstr);   // unchanged when not convertible
    void FromFSSpec(const unsigned char* pstr); // as FromPPtr
    void FromCFStringRef(CFStringRef s);
    bool FromUnicode(const HFSUniStr255* name);
    void FromInt(int value);
    void FromInt(long long value);
    void FromFourCharT(unsigned int code, bool asCharacters);
    void FromBinary(unsigned char* bytes, unsigned long count);
    void Purge();

    // Conversions out.
    const char* StrGet() const;  // UTF-8, owned by the string (see GetUTF8)
    const char* GetUTF8() const; // valid until the next refill or replacement
    const wchar_t* GetWide() const;
    const char* GetFileSystemUTF8() const; // one process-wide buffer
    void ToCPtr(char* buffer, unsigned long size) const;
    void ToFileSystemUTF8(char* buffer, unsigned long size) const;
    void ToUTF8(char* buffer, unsigned long size) const; // bounded copy, zero-padded
    bool ToPPtr(unsigned char* buffer) const;            // 256-byte buffer
    bool ToFSSpec(unsigned char* buffer) const;
    operator std::string() const;
    operator std::wstring() const;
    bool ToUnicode(HFSUniStr255* name) const;
    bool ToAEDesc(AEDesc* desc) const;
    SInt32 ToInt32() const;
    // The platform string object holding the text (null after Purge); the
    // string keeps its reference.
    CFStringRef GetCFStringRef() const { return mText; }

    // Comparison.
    bool IsEqualNotCaseSensitive(const TKvoStringUTF8& other) const;
    bool IsEmpty() const { return Length() == 0; }

    // Query and search.
    unsigned long Length() const;
    unsigned short GetChar(unsigned long index) const;
    bool IsCharAt(unsigned long index, const TKvoStringUTF8& other) const;
    unsigned long Find(const TKvoStringUTF8& other, unsigned long start) const;
    unsigned long SearchStr(const TKvoStringUTF8& other, unsigned long start) const;
    unsigned long FindPosFromRight(const TKvoStringUTF8& other) const;
    unsigned long FindPosFromRight(const TKvoStringUTF8& other, unsigned long pos) const;
    unsigned long FindFirstOf(const char* set) const;
    unsigned long FindFirstNot(char c) const;

    // Editing.
    void Empty();
    bool EraseStr(unsigned long start, unsigned long count);
    void SetLength(unsigned long length);
    void Replace(const TKvoStringUTF8& find, const TKvoStringUTF8& with, unsigned long start);
    void Replace(unsigned short from, unsigned short to, unsigned long start);
    TKvoStringUTF8 SubString(unsigned long start, unsigned long count) const;
    void ToUpper();
    void ToLower();

    // True when the user's language is Chinese, Japanese or Korean.
    static bool KvoIsJapanSystem();

    // Paths ("/"-separated POSIX form).
    TKvoStringUTF8 GetFileNameFromPathName() const;
    TKvoStringUTF8 GetPathFromPathName() const;
    TKvoStringUTF8 GetExtension() const;
    void RemoveExtension();
    void EnsureEndsWithSeparator();
    void EnsureDirEndsWithSeparator();
    void TrimSeparators();
    bool IsDirectory() const;
    bool IsValidDirectory() const;
    bool IsFolderNameCompliant();
    void MakeFolderNameCompliant();

private:
    void ReplaceText(CFMutableStringRef text); // adopts text, drops the UTF-8 cache
    void SetUnits(const char16_t* units, size_t count);
    void EnsureText();
    const char* RefillUTF8() const;

    mutable char* mUTF8 = nullptr;
    mutable std::wstring mWide;
    CFMutableStringRef mText = nullptr;
};

// Byte order of the UTF-8 forms (texts with surrogates or zero units refill
// both strings' UTF-8 caches to compare).
bool operator<(const TKvoStringUTF8& a, const TKvoStringUTF8& b);
TKvoStringUTF8 operator+(const TKvoStringUTF8& a, const TKvoStringUTF8& b);
