// "image_warp": its head line and "vector_field" lines declared with the
// descriptors, the token of a whole list, and its playback through the
// effects manager.
#include "effects/surface/image_warp_script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "effects/effects_manager.h"
#include "effects/surface/image_warp_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

constexpr uint32_t kImageWarpHeadLength = 10, kImageWarpFieldLength = 22;
constexpr short kImageWarpMostFields = short(kImageWarpMostWarps);
// A warp's values a line may give; beyond them they are held to them.
constexpr double kImageWarpLeast = -1.0, kImageWarpMost = 2.0;
// The first value label starts a run of five, 152 to 156, which ListImageWarp gives to x, y, dx,
// dy and radius in that order.
constexpr short kImageWarpCountLabel = 148, kImageWarpTypeLabel = 149, kImageWarpFirstValueLabel = 152;

struct ImageWarpHead {
    int16_t fields = 0;
};

// One warp as its line gives it.
struct VectorFieldLine {
    int16_t type = 0;
    double x = 0, y = 0, dx = 0, dy = 0, radius = 0;
};

const TokenDescriptor<ImageWarpHead>& ImageWarpHeadLine() {
    static const TokenDescriptor<ImageWarpHead> d{
        kImageWarpToken,
        "image_warp",
        {TokenField<ImageWarpHead>{"fields", &ImageWarpHead::fields, {0, double(kImageWarpMostFields)},
                                   {0, double(kImageWarpMostFields)}, "%d",
                                   Script::ShortValue(kImageWarpCountLabel, 1, kImageWarpMostFields)}}};
    return d;
}

// A step of 2^-30 is about 9.3e-10 and ten decimals are off by at most 5e-11, well under half a
// step, so text parsed again rounds to the same fraction.
TokenField<VectorFieldLine> VectorValue(const char* name, double VectorFieldLine::*member) {
    // Ten decimals give back the 2.30 fraction a value travels as.
    return TokenField<VectorFieldLine>{name, member, {kImageWarpLeast, kImageWarpMost}, Script::kAnyValue, "%.10f"};
}

// The type takes a whole byte, so a line with a profile the effect does not know still parses; it
// is the effect that refuses it at playback.
const TokenDescriptor<VectorFieldLine>& VectorFieldDeclared() {
    static const TokenDescriptor<VectorFieldLine> d{
        kImageWarpToken,
        "vector_field",
        {TokenField<VectorFieldLine>{"type", &VectorFieldLine::type, {0, 255}},
         VectorValue("x", &VectorFieldLine::x), VectorValue("y", &VectorFieldLine::y),
         VectorValue("dx", &VectorFieldLine::dx), VectorValue("dy", &VectorFieldLine::dy),
         VectorValue("radius", &VectorFieldLine::radius)}};
    return d;
}

constexpr const char* kImageWarpEnd = "end_image_warp";

// A warp takes 2 bytes of type and five values of 4 bytes, 22 in all; a token of three warps is 10
// + 3 x 22 = 76 long.
uint32_t ImageWarpLength(size_t fields) { return kImageWarpHeadLength + kImageWarpFieldLength * uint32_t(fields); }

// The head states the full length in advance, so exactly this many warps must follow it. The
// widths put here are the ones ReadImageWarp and ListImageWarp get back.
void PutImageWarpFields(session_channel* channel, const std::vector<VectorFieldLine>& fields) {
    PutToken(ImageWarpHeadLine(), channel, ImageWarpHead{int16_t(fields.size())}, ImageWarpLength(fields.size()));
    for (const VectorFieldLine& f : fields) {
        token_put_to(channel, &f.type, 2, 1);
        for (double v : {f.x, f.y, f.dx, f.dy, f.radius}) {
            const int32_t fraction = image_warp_fraction(v);
            token_put_to(channel, &fraction, 4, 3);
        }
    }
}

// Every line is parsed before anything is put, so a bad line or a missing end leaves no
// half-written token. With a null channel the text is only checked.
bool ParseImageWarp(session_channel* channel, char** text) {
    ImageWarpHead head;
    if (!Script::ParseLine(ImageWarpHeadLine(), text, head)) return false;
    std::vector<VectorFieldLine> fields(size_t(head.fields));
    char next[260];
    char* cursor = nullptr;
    for (VectorFieldLine& f : fields)
        if (!continuation_line(&cursor, next, VectorFieldDeclared().keyword) ||
            !Script::ParseLine(VectorFieldDeclared(), &cursor, f))
            return false;
    // The closing line is required even for a count of 0, where it follows the head line directly.
    if (!continuation_line(&cursor, next, kImageWarpEnd) || !assure_eol(&cursor)) return false;
    if (channel) PutImageWarpFields(channel, fields);
    return true;
}

// The stored warps, checked whole (the length must be the count's) before
// any of them is used; false when the token is not whole.
bool ReadImageWarp(session_channel* channel, const token_header* header, std::vector<VectorFieldLine>& out) {
    ImageWarpHead head;
    if (!channel || !header || !Script::ReadToken(ImageWarpHeadLine(), channel, header, head)) return false;
    // The negative count is refused first, since as a size_t it would become huge. A count of 2
    // then needs a length of exactly 54.
    if (head.fields < 0 || header->length != ImageWarpLength(size_t(head.fields))) return false;
    out.assign(size_t(head.fields), VectorFieldLine{});
    for (VectorFieldLine& f : out) {
        if (session_get_bytes(channel, reinterpret_cast<char*>(&f.type), 2, 1) != 0) return false;
        for (double* v : {&f.x, &f.y, &f.dx, &f.dy, &f.radius}) {
            int32_t fraction = 0;
            if (session_get_bytes(channel, reinterpret_cast<char*>(&fraction), 4, 3) != 0) return false;
            *v = image_warp_value(fraction);
        }
    }
    return true;
}

// Produces the lines in the order ParseImageWarp expects them. The closing line has no descriptor,
// so its newline is added by hand.
void WriteImageWarp(const std::vector<VectorFieldLine>& fields) {
    script_output(Script::TextLine(ImageWarpHeadLine(), ImageWarpHead{int16_t(fields.size())}).c_str());
    for (const VectorFieldLine& f : fields) script_output(("  " + Script::TextLine(VectorFieldDeclared(), f)).c_str());
    script_output((std::string(kImageWarpEnd) + "\n").c_str());
}

// Each control is given the channel's offset before the value is read, so it points at that value;
// the read then moves the channel on to the next one.
bool ListImageWarp(session_channel* channel, const token_header* header) {
    if (!channel || !header) return false;
    add_sl_short(kImageWarpCountLabel, get_session_offset(channel), 1, kImageWarpMostFields);
    int16_t count = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&count), 2, 1) != 0) return false;
    if (count < 0 || header->length != ImageWarpLength(size_t(count))) return false;
    for (int i = 0; i < count; ++i) {
        add_sl_radio_buttons(kImageWarpTypeLabel, get_session_offset(channel), 3);
        int16_t type = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&type), 2, 1) != 0) return false;
        for (short label = kImageWarpFirstValueLabel; label < kImageWarpFirstValueLabel + 5; ++label) {
            // The upper end 0x40000000 is 2^30, which is 1.0 as a 2.30 fraction, so these sliders
            // span 0 to 1 although a line accepts -1 to 2.
            add_sl_long(label, get_session_offset(channel), 0, 0x40000000);
            int32_t fraction = 0;
            if (session_get_bytes(channel, reinterpret_cast<char*>(&fraction), 4, 3) != 0) return false;
        }
    }
    return true;
}

// Uses importWarpFunc because the values are already normalised; addWarpFunc would need an effect
// rectangle and a drag. Only a run that succeeds is recorded.
bool PlayImageWarp(const std::vector<VectorFieldLine>& fields) {
    ImageWarpArguments args;
    for (const VectorFieldLine& f : fields) args.importWarpFunc(f.type, f.x, f.y, f.dx, f.dy, f.radius);
    // A list the effect refuses (none, or an unknown profile) changes nothing
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kImageWarpName, &args, kImageWarpToken)) recordImageWarp(args);
    return true;
}

} // namespace

// For example 0.5 becomes 536870912, while 2.0 scales to 2147483648 and is held to 2147483647. The
// clamp is done in double because converting an out-of-range double to int32_t is undefined.
int32_t image_warp_fraction(double value) {
    // Only a NaN differs from itself; it would pass through the clamp unchanged and reach the
    // integer conversion.
    if (!(value == value)) return 0;
    const double scaled = std::nearbyint(value * 1073741824.0);
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

// The division is exact, as a double holds any 32-bit integer and the divisor is a power of two.
double image_warp_value(int32_t fraction) { return fraction / 1073741824.0; }

// A value of -1.5 comes back as -1, and 2.0 comes back as 2 - 2^-30, the largest value a fraction
// can hold.
double image_warp_carried(double value) {
    return image_warp_value(image_warp_fraction(std::clamp(value, kImageWarpLeast, kImageWarpMost)));
}

// The kind goes through uint8_t first so that a byte with its top bit set is stored as 128 to 255,
// within the type field's range, and not as a negative number.
void put_image_warp_token(session_channel* channel, const ImageWarpArguments& a) {
    std::vector<VectorFieldLine> fields;
    fields.reserve(a.warpFuncs.size());
    for (const Imaging::WarpFunc& f : a.warpFuncs)
        fields.push_back(VectorFieldLine{int16_t(uint8_t(f.kind)), f.centerX, f.centerY, f.offsetX, f.offsetY, f.radius});
    PutImageWarpFields(channel, fields);
}

void recordImageWarp(const ImageWarpArguments& a) { put_image_warp_token(nullptr, a); }

// Describing and parsing work without a stored token; listing walks the token itself, and writing
// and replaying share one checked read. An unknown request does nothing and returns true.
bool proc_image_warp(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestFields) return Script::DescribeLines(text, ImageWarpHeadLine(), VectorFieldDeclared());
    if (request == kRequestParse) return ParseImageWarp(channel, text);
    if (request == kRequestList) return ListImageWarp(channel, header);
    if (request != kRequestWrite && request != kRequestReplay) return true;
    std::vector<VectorFieldLine> fields;
    if (!ReadImageWarp(channel, header, fields)) return false;
    if (request == kRequestWrite) {
        WriteImageWarp(fields);
        return true;
    }
    return PlayImageWarp(fields);
}

} // namespace Zantiq::Orvella::Effects
