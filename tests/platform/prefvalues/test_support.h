// Helpers of the preference-value tests: a global locale that writes decimals
// with a comma (as a user's settings may), and forward declarations of the
// interfaces whose pointers the preference values carry.
#pragma once

#include <locale>
#include <string>

#include "support/test_support.h"

namespace Zantiq::Orvella::Utility {
class ImageBuffer;
}
namespace Zantiq::Orvella::DataBinding {
class IImageListItem;
class ILibrary;
class ILibraryItem;
class ITreeData;
class IChannel;
} // namespace Zantiq::Orvella::DataBinding
namespace Zantiq::Orvella::Framework {
class IDataFormatter;
}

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
