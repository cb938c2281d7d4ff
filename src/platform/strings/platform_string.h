// The platform string object: a counted, mutable sequence of UTF-16 code units
// that the string class keeps its text in and that modules hand to each other
// as a string reference (create, retain, release).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct KvoPlatformString {
    std::u16string units;
    mutable int32_t refCount = 1;
};

typedef const KvoPlatformString* CFStringRef;
typedef KvoPlatformString* CFMutableStringRef;

// A new string holding a copy of the units (one reference, owned by the
// caller); null when memory runs out.
CFMutableStringRef KvoPlatformStringCreate(const char16_t* units, size_t count);
// A new string read from UTF-8 bytes; null when they are not valid UTF-8.
CFMutableStringRef KvoPlatformStringCreateWithUTF8(const char* bytes, size_t count);

// Reference counting; both accept null.
CFStringRef CFRetain(CFStringRef s);
void CFRelease(CFStringRef s);

// Number of UTF-16 units; 0 for null.
long CFStringGetLength(CFStringRef s);
