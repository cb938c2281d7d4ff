// Helpers of the preference-value tests: a global locale that writes decimals
// with a comma (as a user's settings may), and forward declarations of the
// interfaces whose pointers the preference values carry.
#pragma once

#include <locale>
#include <string>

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

template <typename CharT>
class CommaPunct : public std::numpunct<CharT> {
protected:
    CharT do_decimal_point() const override { return CharT(','); }
    CharT do_thousands_sep() const override { return CharT('.'); }
    std::string do_grouping() const override { return "\3"; }
};

// Installs a comma-decimal global locale for its lifetime.
class ScopedCommaLocale {
public:
    ScopedCommaLocale()
        : mOld(std::locale::global(std::locale(std::locale(std::locale::classic(), new CommaPunct<wchar_t>),
                                               new CommaPunct<char>))) {}
    ~ScopedCommaLocale() { std::locale::global(mOld); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

private:
    std::locale mOld;
};

// An address to store in pointer values; never dereferenced.
template <typename T>
T* FakePointer() {
    static char storage[16];
    return reinterpret_cast<T*>(storage);
}

} // namespace qzvpref_test
