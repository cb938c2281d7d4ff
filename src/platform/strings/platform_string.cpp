// Creation and counting of platform string objects.
#include "platform/strings/platform_string.h"

#include "platform/strings/text_encoding.h"

#include <new>

CFMutableStringRef KvoPlatformStringCreate(const char16_t* units, size_t count) {
    try {
        auto* s = new KvoPlatformString;
        if (units && count) s->units.assign(units, count);
        return s;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFMutableStringRef KvoPlatformStringCreateWithUTF8(const char* bytes, size_t count) {
    std::u16string units;
    if (!KvoUTF8ToUTF16(bytes, count, units)) return nullptr;
    try {
        auto* s = new KvoPlatformString;
        s->units = std::move(units);
        return s;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFRetain(CFStringRef s) {
    if (s) ++s->refCount;
    return s;
}

void CFRelease(CFStringRef s) {
    if (s && --s->refCount == 0) delete s;
}

long CFStringGetLength(CFStringRef s) {
    return s ? long(s->units.size()) : 0;
}
