// Text form of the file-dialog locations map: length-prefixed keys and values
// in key order, no separators and no escaping.
#include "platform/prefvalues/qzv_pref_locations.h"

#include <algorithm>

namespace QzvPref::Detail {

namespace {
using LocationMap = std::map<TKvoStringUTF8, TKvoStringUTF8>;

// Reads the "<digits>" length part that starts at pos and moves pos past it.
unsigned long ReadLength(const ConversionPolicy<unsigned long>& lengthPolicy, const std::wstring& text,
                         std::size_t& pos) {
    if (pos >= text.size() || text[pos] != L'<') throw BadConversion();
    const std::size_t close = text.find(L'>', pos);
    if (close == std::wstring::npos) throw BadConversion();
    const unsigned long length =
        lengthPolicy.FromString(text.substr(pos + 1, close - pos - 1)).Get<unsigned long>();
    pos = close + 1;
    return length;
}

// Up to count characters from pos on; pos moves past them.
std::wstring ReadChars(const std::wstring& text, std::size_t& pos, unsigned long count) {
    const std::size_t take = std::min<std::size_t>(count, text.size() - pos);
    std::wstring chars = text.substr(pos, take);
    pos += take;
    return chars;
}
} // namespace

std::wstring ConversionPolicy<LocationMap>::ToString(const ObjectHolder& holder) const {
    std::wstring text;
    auto append = [&](const ConversionPolicy<TKvoStringUTF8>& policy, const TKvoStringUTF8& s) {
        const std::wstring wide = policy.ToString(ObjectHolder(s));
        text += L'<';
        text += mLengthPolicy.ToString(ObjectHolder(static_cast<unsigned long>(wide.size())));
        text += L'>';
        text += wide;
    };
    for (const auto& [key, value] : holder.Get<LocationMap>()) {
        append(mKeyPolicy, key);
        append(mValuePolicy, value);
    }
    return text;
}

unsigned long ConversionPolicy<LocationMap>::EatSize(std::wstring& text) const {
    std::size_t pos = 0;
    const unsigned long length = ReadLength(mLengthPolicy, text, pos);
    text.erase(0, pos);
    return length;
}

ObjectHolder ConversionPolicy<LocationMap>::FromString(const std::wstring& text) const {
    // Walks the text by position (as EatSize would eat it) so that long texts
    // are not copied once per entry.
    LocationMap map;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned long keyLength = ReadLength(mLengthPolicy, text, pos);
        const std::wstring key = ReadChars(text, pos, keyLength);
        const unsigned long valueLength = ReadLength(mLengthPolicy, text, pos);
        const std::wstring value = ReadChars(text, pos, valueLength);
        map[mKeyPolicy.FromString(key).Get<TKvoStringUTF8>()] =
            mValuePolicy.FromString(value).Get<TKvoStringUTF8>();
    }
    return ObjectHolder(map);
}

IConversionPolicy* ConversionPolicy<LocationMap>::Clone() const { return new ConversionPolicy<LocationMap>(); }

} // namespace QzvPref::Detail
