// Text forms of the compound preference values: rectangle, brush tracking
// point, composition point and list of wide strings.
#include "platform/prefvalues/qzv_pref_compound.h"

#include "platform/ui/ui_units.h"

#include <locale>
#include <sstream>

namespace QzvPref::Detail {

namespace {

using Zantiq::Orvella::DataBinding::BrushTrackingPoint;
using Zantiq::Orvella::DataBinding::GoodPoint;
using Zantiq::Orvella::DataBinding::WString;
using Zantiq::Orvella::Platform::Rect;
using Zantiq::Orvella::Platform::Units;

// The value text of a rectangle label: from just after the first occurrence
// of the label up to the next ";" (or the end). False when the label is absent.
bool FindLabelValue(const std::wstring& text, const wchar_t* label, std::wstring& value) {
    // The first occurrence counts, wherever it stands, so the caller may ask for labels in any
    // order.
    const std::size_t at = text.find(label);
    if (at == std::wstring::npos) return false;
    const std::size_t start = at + std::wcslen(label);
    const std::size_t end = text.find(L';', start);
    // Blanks after the label stay in the value: in "x: 10; y: 20" the label "y:" is found at 7,
    // start is 9, no ";" follows, and the value is " 20".
    value = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    return true;
}

// Extracts the members in order, stopping at the first one that cannot be
// read; that one and the ones after it are 0.
class MemberReader {
public:
    explicit MemberReader(const std::wstring& text) : mStream(text) {
        // The classic locale keeps "." as the decimal separator whatever the program's global
        // locale is, matching what ClassicStream writes.
        mStream.imbue(std::locale::classic());
    }
    template <typename T>
    void read(T& member) {
        // Cleared before the failure check, so members after the unreadable one also end as 0
        // instead of keeping what the caller's variable held.
        member = 0;
        if (mFailed) return;
        // Extraction goes through a local because a failed one can still store something, such as
        // the type's limit on overflow; the member then stays 0.
        T value = 0;
        if (mStream >> value)
            member = value;
        else
            mFailed = true;
    }

private:
    std::wistringstream mStream;
    bool mFailed = false;
};

// Under another locale the stream could group digits, turning 1234 into "1,234", which
// MemberReader would not read back as one number.
std::wostringstream ClassicStream() {
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    return stream;
}

} // namespace

// Rectangle

std::wstring ConversionPolicy<Rect>::ToString(const ObjectHolder& holder) const {
    // Throws std::bad_cast when the holder keeps a value of another type.
    const Rect& r = holder.Get<Rect>();
    std::wostringstream stream = ClassicStream();
    stream << L"x: " << r.x << L"; " << L"y: " << r.y << L"; " << L"width: " << r.width << L"; "
           << L"height:" << r.height << L";";
    return stream.str();
}

ObjectHolder ConversionPolicy<Rect>::FromString(const std::wstring& text) const {
    Rect r;
    // These defaults must be set before the loop, which leaves a member untouched when its label
    // is absent.
    r.x = 0;
    r.y = 0;
    r.width = INT32_MIN;
    r.height = INT32_MIN;
    struct Label {
        const wchar_t* label;
        int32_t Rect::*member;
    };
    static constexpr Label kLabels[] = {
        {L"x:", &Rect::x}, {L"y:", &Rect::y}, {L"width:", &Rect::width}, {L"height:", &Rect::height}};
    std::wstring value;
    for (const Label& l : kLabels)
        if (FindLabelValue(text, l.label, value)) r.*l.member = Units<int>::toPixels(value);
    return ObjectHolder(r);
}

IConversionPolicy* ConversionPolicy<Rect>::Clone() const { return new ConversionPolicy<Rect>(); }

// Brush tracking point

std::wstring ConversionPolicy<BrushTrackingPoint>::ToString(const ObjectHolder& holder) const {
    const BrushTrackingPoint& p = holder.Get<BrushTrackingPoint>();
    std::wostringstream stream = ClassicStream();
    stream << p.x << L' ' << p.y << L' ' << p.size << L' ' << p.color;
    return stream.str();
}

ObjectHolder ConversionPolicy<BrushTrackingPoint>::FromString(const std::wstring& text) const {
    BrushTrackingPoint p;
    MemberReader reader(text);
    // The text has no labels, so the reads must follow the order in which ToString writes the
    // members. "1.5 abc 3 7" gives x 1.5 and 0 for the other three.
    reader.read(p.x);
    reader.read(p.y);
    reader.read(p.size);
    reader.read(p.color);
    return ObjectHolder(p);
}

IConversionPolicy* ConversionPolicy<BrushTrackingPoint>::Clone() const {
    return new ConversionPolicy<BrushTrackingPoint>();
}

// Composition point

std::wstring ConversionPolicy<GoodPoint>::ToString(const ObjectHolder& holder) const {
    const GoodPoint& p = holder.Get<GoodPoint>();
    std::wostringstream stream = ClassicStream();
    stream << p.x << L' ' << p.y;
    return stream.str();
}

ObjectHolder ConversionPolicy<GoodPoint>::FromString(const std::wstring& text) const {
    GoodPoint p;
    MemberReader reader(text);
    reader.read(p.x);
    reader.read(p.y);
    return ObjectHolder(p);
}

IConversionPolicy* ConversionPolicy<GoodPoint>::Clone() const { return new ConversionPolicy<GoodPoint>(); }

// List of wide strings

std::wstring ConversionPolicy<std::vector<WString>>::ToString(const ObjectHolder& holder) const {
    std::wstring text;
    for (const WString& item : holder.Get<std::vector<WString>>()) {
        text += L'<';
        // The prefix counts wide characters, which lets an item contain "<" or ">" without
        // escaping. The cast makes the held type unsigned long, the one mLengthPolicy converts.
        text += mLengthPolicy.ToString(ObjectHolder(static_cast<unsigned long>(item.size())));
        text += L'>';
        text += mElementPolicy.ToString(ObjectHolder(item));
    }
    return text;
}

ObjectHolder ConversionPolicy<std::vector<WString>>::FromString(const std::wstring& text) const {
    std::vector<WString> list;
    std::size_t pos = 0;
    // Each pass starts with pos at an item's "<"; an empty text gives an empty list.
    while (pos < text.size()) {
        const std::size_t close = text.find(L'>', pos);
        if (text[pos] != L'<' || close == std::wstring::npos) throw BadConversion();
        const unsigned long length =
            mLengthPolicy.FromString(text.substr(pos + 1, close - pos - 1)).Get<unsigned long>();
        pos = close + 1;
        // A length beyond the end is cut to what remains, so "<5>ab" takes "ab". This keeps pos
        // within the text; close + 1 is at most its size, so the subtraction cannot wrap.
        const std::size_t take = std::min<std::size_t>(length, text.size() - pos);
        list.push_back(mElementPolicy.FromString(text.substr(pos, take)).Get<WString>());
        // For "<2>ab<0><3>x>y" pos goes 0, 5, 8, 14 and the loop ends; the ">" inside the last
        // item is skipped with it, never searched.
        pos += take;
    }
    return ObjectHolder(list);
}

IConversionPolicy* ConversionPolicy<std::vector<WString>>::Clone() const {
    return new ConversionPolicy<std::vector<WString>>();
}

} // namespace QzvPref::Detail
