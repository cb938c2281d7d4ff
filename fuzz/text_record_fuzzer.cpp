// The text layer record, as documents carry it: any bytes to the reader. A
// refused record changes nothing; an accepted one gives a text whose floats
// lie within the ranges a text keeps to, and packs to a record that reads
// back into another text with the same text and parameters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "text/text_object.h"
#include "text/text_ranges.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Text = Zantiq::Orvella::Text;

namespace {

struct Handled {
    explicit Handled(Handle h_) : h(h_) {}
    ~Handled() {
        if (h) DisposeHandle(h);
    }
    Handle h;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    Text::install_text_media_state();
    Picture::text_cruiser layer;
    layer.text = new Text::CText(&layer, nullptr, nullptr);
    Text::CText& t = *layer.text;
    if (t.failed) return 0;
    Handled in(NewHandle(Size(size)));
    if (!in.h) return 0;
    if (size) std::memcpy(*in.h, data, size);
    std::string error;
    const float point_size = t.pointSize;
    if (!t.UnpackData_v11(in.h, false, &error)) {
        if (error.empty()) std::abort();
        // Only a font that cannot be used fails after fields were applied.
        if (t.pointSize != point_size && error.find("font") == std::string::npos) std::abort();
        return 0;
    }
    using namespace Text::TextRanges;
    if (!HoldsPointSize(t.pointSize) || !kTracking.Holds(t.tracking) || !kOpacity.Holds(t.opacity) ||
        !kOpacity.Holds(t.shadowOpacity) || !kBlur.Holds(t.blurAmount) || !kBlur.Holds(t.shadowBlurAmount) ||
        !kFixed.Holds(t.ratio) || !kFixed.Holds(t.angle) || !kFixed.Holds(t.slant) || !kFixed.Holds(t.leading) ||
        !kFixed.Holds(t.motionDirection) || !kFixed.Holds(t.shadowMotionDirection))
        std::abort();
    Handled out(t.PackData_v11());
    if (!out.h) std::abort();
    Picture::text_cruiser again;
    again.text = new Text::CText(&again, nullptr, nullptr);
    if (!again.text->UnpackData_v11(out.h, false, &error)) std::abort();
    // A text too long for the record's 1023 bytes is not stored whole.
    const bool fits = std::strlen(t.placedText.GetUTF8()) <= size_t(Text::CText::kMaxTextBytes);
    if (fits && again.text->placedText != t.placedText) std::abort();
    if (again.text->pointSize != t.pointSize && t.pointSize == t.pointSize) std::abort();
    return 0;
}
