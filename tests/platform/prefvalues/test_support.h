// Helpers of the preference-value tests: a global locale that writes decimals
// with a comma (as a user's settings may) and an address for pointer values.
// The interfaces those pointers name are declared by the framework's header.
#pragma once

#include <locale>
#include <string>

#include "platform/prefvalues/qzv_pref.h"
#include "support/test_support.h"

namespace qzvpref_test {

// Installs a comma-decimal global locale for its lifetime.
class ScopedCommaLocale : public orvella_test::ScopedGlobalLocale {
public:
    ScopedCommaLocale() : ScopedGlobalLocale(orvella_test::CommaDecimalLocale()) {}
};

// An address to store in pointer values; never dereferenced.
template <typename T>
T* FakePointer() {
    static char storage[16];
    return reinterpret_cast<T*>(storage);
}

} // namespace qzvpref_test
