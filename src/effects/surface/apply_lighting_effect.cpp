// Apply Lighting through the effects framework: the effect over the target's
// rows, the preview's sampling and lighting, the token and its script line
// of one line per light, and the menu item.
#include "effects/surface/apply_lighting_effect.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "effects/effect_utils.h"
#include "effects/line_fields.h"
#include "effects/tonal/transfer_correction.h"
#include "effects/preview_writer.h"
#include "picture/canvas.h"
#include "picture/emap.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resample/pixel_loads.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_marquee.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

// The head of an "apply_lighting" token: the exposure, the ambient light and
// the number of lights that follow.
struct LightingHead {
    // The ambient light is kept as its three finished components, already scaled by the level. The
    // level and the picked colour are not in the token, so a replayed record knows only the
    // components.
    float exposure = 0, red = 0, green = 0, blue = 0;
    // Must equal the number of lights stored after the head: reading, listing and parsing all loop
    // on it.
    int16_t lights = 0;
};

// One light of the token, on its own "light" line in the text.
struct LightingLight {
    // The place is a fraction of the lit rectangle, so 0.5, 0.5 is its middle; vx, vy and vz are
    // the direction, with y running down like the picture's rows.
    float x = 0, y = 0, distance = 0, vx = 0, vy = 0, vz = 0, spread = 0, brightness = 0;
    uint32_t colour = 0;
};

// A line's value is held to its range; a stored value outside it (in
// single precision, as a line's held value is kept) refuses the token.
template <class R, class T>
TokenField<R> LightingField(const char* name, T R::*member, FieldRange range, Script::FieldListing list,
                            const char* group = nullptr) {
    // Both ends go through float because a held value is stored as one. 0.0999 has no exact float,
    // so a value held to that end is stored as the nearest float, which could fall just outside
    // the double and be refused on reading.
    const FieldRange stored{double(float(range.least)), double(float(range.most))};
    TokenField<R> f{name, member, range, stored, "%5.2f", list};
    f.group = group;
    return f;
}

// This one descriptor drives the head's text line, its stored fields and its entries in the script
// list, so adding, removing or reordering a field changes all three and the token's length with
// them.
TokenDescriptor<LightingHead> LightingHeadLine() {
    const FieldRange ambient{0, 1}, exposure{0, 2};
    return {kApplyLightingToken,
            "apply_lighting",
            {LightingField("exposure", &LightingHead::exposure, exposure,
                           Script::SliderFloat(191, exposure.least, exposure.most, 0.01, 2)),
             LightingField("red", &LightingHead::red, ambient, Script::SliderFloat(192, 0, 2, 0.01, 2), "ambient"),
             LightingField("green", &LightingHead::green, ambient, Script::SliderFloat(193, 0, 2, 0.01, 2),
                           "ambient"),
             LightingField("blue", &LightingHead::blue, ambient, Script::SliderFloat(194, 0, 2, 0.01, 2), "ambient"),
             LineField<LightingHead>("lights", &LightingHead::lights, {0, kMostLightingLights},
                                     "%d")
                 .listedAs(Script::ShortValue(195, 1, 0))}};
}

// The light's colour after the word "color"; a line's values are held to 0..255.
TokenField<LightingLight> LightingColourField() {
    // Three numbers in the text become one 0x00RRGGBB word in the token. The stored range ends at
    // 0xFFFFFF, so a word with anything in its top byte is refused.
    TokenField<LightingLight> f{"red green blue", &LightingLight::colour, Script::kAnyValue, {0, 0xFFFFFF}, "%d",
                                Script::Pixel(204)};
    f.group = "color";
    return f;
}

// Places and directions are taken as written within +-1000, and refused
// beyond (the light's reader holds none of them; a stored token's must be
// finite and within reach of the picture).
TokenDescriptor<LightingLight> LightingLightLine() {
    const FieldRange place{-1000, 1000}, brightness{0, 2};
    using L = LightingLight;
    const auto placed = [&](const char* name, float L::*member, Script::FieldListing list) {
        TokenField<L> f = LightingField(name, member, place, list);
        f.refuses_outside = true;
        return f;
    };
    // The 0 stands where the head has its token number: a light is no token of its own, only a run
    // of fields following the head.
    return {0,
            "light",
            {placed("x", &L::x, Script::SliderFloat(196, -1, 2, 0.001, 3)),
             placed("y", &L::y, Script::SliderFloat(197, -1, 2, 0.001, 3)),
             LightingField("dist", &L::distance, {0.0999, 10}, Script::SliderFloat(198, 0.00999, 10, 0.01, 2)),
             placed("vx", &L::vx, Script::SliderFloat(199, -1, 1, 0.001, 3)),
             placed("vy", &L::vy, Script::SliderFloat(200, -1, 1, 0.001, 3)),
             placed("vz", &L::vz, Script::SliderFloat(201, -1, 1, 0.001, 3)),
             LightingField("spread", &L::spread, {0.000999, 3.142592653589793},
                           Script::SliderFloat(202, 0.000999, 3.1425927, 0.001, 3)),
             LightingField("brightness", &L::brightness, brightness,
                           Script::SliderFloat(203, brightness.least, brightness.most, 0.001, 3)),
             LightingColourField()}};
}

// Both descriptors are built by function calls during start-up, so nothing below that uses them
// may be called from another file's static initialiser, which could run first.
const TokenDescriptor<LightingHead> kLightingHead = LightingHeadLine();
const TokenDescriptor<LightingLight> kLightingLight = LightingLightLine();
constexpr const char* kLightingEnd = "end_lighting";
constexpr short kLightingLineRoom = 260;

// The progress title of the run, in string list 1.
constexpr short kApplyLightingProgressTitle = 62;

// Writing, reading and listing all use this formula, so a change here makes tokens stored earlier
// fail their length check. No lights gives the head's length alone; 3 lights add three times the
// light's length less 8. The count must not be negative, as the unsigned conversion would turn it
// into a huge length.
uint32_t LightingLength(int lights) {
    return Script::TokenLength(kLightingHead) + uint32_t(lights) * (Script::TokenLength(kLightingLight) - 8);
}

// A whole token: its head and its lights.
struct LightingToken {
    LightingHead head;
    std::vector<LightingLight> lights;
};

// Flattens the record for storage. The count is narrowed to int16_t, which holds for the at most
// 1000 lights the effect takes, and list entries must not be null because each is dereferenced.
LightingToken LightingTokenOf(const ApplyLightingArguments& a) {
    LightingToken t;
    t.head = {a.exposure, a.ambientRed, a.ambientGreen, a.ambientBlue, int16_t(a.lights.size())};
    for (const auto& l : a.lights.getList())
        t.lights.push_back({l->x, l->y, l->distance, l->vx, l->vy, l->vz, l->spread, l->brightness, l->colour});
    return t;
}

// The head goes first and carries the length of the whole token, lights included; the lights then
// follow as bare fields. A null channel means every running recording, which is how rec_lighting
// calls it.
void PutLightingToken(session_channel* channel, const LightingToken& t) {
    Script::PutToken(kLightingHead, channel, t.head, LightingLength(int(t.lights.size())));
    for (const auto& l : t.lights) Script::PutFields(kLightingLight, channel, l);
}

// The head line, a line for each light it counts and the closing line; the
// token is written only once the whole text has read.
bool ParseLighting(session_channel* channel, char** text) {
    // Everything is gathered here first, so a bad third light or a missing closing line returns
    // false with nothing written to the channel.
    LightingToken t;
    if (!Script::ParseLine(kLightingHead, text, t.head)) return false;
    char buffer[kLightingLineRoom];
    // The head line's count is held to 0 to 1000, which bounds this loop. Each light must be on a
    // line of its own starting with "light"; too few lines fail here, too many fail at the closing
    // line.
    for (int i = 0; i < t.head.lights; ++i) {
        char* cursor = nullptr;
        LightingLight l;
        if (!continuation_line(&cursor, buffer, kLightingLight.keyword) ||
            !Script::ParseLine(kLightingLight, &cursor, l))
            return false;
        t.lights.push_back(l);
    }
    char* cursor = nullptr;
    if (!continuation_line(&cursor, buffer, kLightingEnd) || !assure_eol(&cursor)) return false;
    // With no channel the text is only checked. The test is needed because PutLightingToken takes
    // a null channel as every running recording, so a mere check would otherwise be recorded.
    if (channel) PutLightingToken(channel, t);
    return true;
}

// A stored token read whole: its head in range and exactly its lights.
bool ReadLighting(session_channel* channel, const token_header* header, LightingToken& t) {
    if (!channel || !header || !Script::ReadToken(kLightingHead, channel, header, t.head)) return false;
    // The length is compared before the vector is sized, so a count that disagrees with the stored
    // data is refused before any light is read. On a false return `t` may be partly filled and
    // must not be used.
    if (header->length != LightingLength(t.head.lights)) return false;
    t.lights.resize(size_t(t.head.lights));
    for (auto& l : t.lights)
        if (!Script::ReadToken(kLightingLight, channel, header, l)) return false;
    return true;
}

// Writes the form ParseLighting reads back: the head line, one line per light indented by two
// spaces, then the closing word. The three parts must keep this order and the closing word must
// stay the shared constant.
void WriteLighting(const LightingToken& t) {
    script_output(Script::TextLine(kLightingHead, t.head).c_str());
    for (const auto& l : t.lights) script_output(("  " + Script::TextLine(kLightingLight, l)).c_str());
    script_output((std::string(kLightingEnd) + "\n").c_str());
}

// The script list: the head's controls, then each light's.
bool ListLighting(session_channel* channel, const token_header* header) {
    if (!channel || !header) return false;
    LightingHead head;
    // Each field is listed with the session offset taken before it is read, since reading moves on
    // to the next value. Swapping the two calls would tie every control to the place after its own
    // value.
    for (const auto& f : kLightingHead.fields) {
        Script::descriptor_detail::ListField(f, get_session_offset(channel));
        if (!Script::descriptor_detail::ReadField(f, channel, head, true)) return false;
    }
    // The count is known only once the head has been read, so the length can be checked no earlier
    // than here; the head's controls are already listed when this fails.
    if (header->length != LightingLength(head.lights)) return false;
    // One light serves as scratch for all of them: the values are read only to step through the
    // token, and the list keeps their offsets.
    LightingLight light;
    for (int i = 0; i < head.lights; ++i)
        for (const auto& f : kLightingLight.fields) {
            Script::descriptor_detail::ListField(f, get_session_offset(channel));
            if (!Script::descriptor_detail::ReadField(f, channel, light, true)) return false;
        }
    return true;
}

// The ambient components are set directly, while the ambient level and colour stay 0. Calling
// updateAmbient on this record would therefore wipe the ambient light out. A successful replay is
// recorded again, so playing a script while recording keeps the step.
bool PlayLighting(const LightingToken& t) {
    ApplyLightingArguments args;
    args.exposure = t.head.exposure;
    args.ambientRed = t.head.red;
    args.ambientGreen = t.head.green;
    args.ambientBlue = t.head.blue;
    for (const auto& l : t.lights)
        args.lights.add(
            FireflyRecord::create(l.x, l.y, l.distance, l.vx, l.vy, l.vz, l.spread, l.brightness, l.colour));
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kApplyLightingName, &args, kApplyLightingToken))
        rec_lighting(args);
    return true;
}

bool LightingFraction(float v, float most) { return v >= 0.0f && v <= most; } // NaN fails

// The row of `source`'s picture at buffer place `k` of `count` over `span`
// pixels from `first`: the ends take the ends, a single place the middle.
int SampledPlace(int first, int span, int k, int count) {
    // With an even span the single place is the earlier of the two middle ones: a span of 4 gives
    // first + 1.
    if (count <= 1) return first + (span - 1) / 2;
    // Adding half the divisor rounds to the nearest pixel. For first 10, span 100 and count 5,
    // places 0 to 4 give 10, 35, 60, 84 and 109, so both ends of the span are reached and never
    // passed.
    return first + ((count - 1) / 2 + k * (span - 1)) / (count - 1);
}

} // namespace

ApplyLightingArguments::ApplyLightingArguments(float exposureValue, float ambientLevelValue, float ambientColourValue)
    : exposure(exposureValue), ambientLevel(ambientLevelValue) {
    // The range is tested before the conversion because converting a NaN, negative or oversized
    // float to an unsigned integer is undefined; such values become black. 0xFFFFFF is exactly
    // representable as a float, so white passes.
    ambientColour = ambientColourValue > 0.0f && ambientColourValue <= float(0xFFFFFF)
                        ? uint32_t(ambientColourValue) : 0u;
    updateAmbient();
}

// The lighting reads only the three components, so this must run after any change to the colour or
// level. For example, 0x804000 at level 0.5 gives about 0.251, 0.125 and 0.
void ApplyLightingArguments::updateAmbient() {
    ambientRed = float((ambientColour >> 16) & 0xFFu) / 255.0f * ambientLevel;
    ambientGreen = float((ambientColour >> 8) & 0xFFu) / 255.0f * ambientLevel;
    ambientBlue = float(ambientColour & 0xFFu) / 255.0f * ambientLevel;
}

bool apply_lighting_light_accepted(const FireflyRecord& l) {
    // The finite test is needed besides the comparisons: an infinite distance or spread would pass
    // "not negative", and the place and direction have no other limit here.
    return l.finite() && l.distance >= 0.0f && l.spread >= 0.0f && LightingFraction(l.brightness, 2.0f) &&
           l.colour <= 0xFFFFFFu;
}

ApplyLightingArguments default_apply_lighting() {
    ApplyLightingArguments args(0.89f, 0.56f, 16777215.0f);
    const Picture::CEmap& lighting = Picture::default_emap();
    // The count is held to the number of slots so that the loop cannot read past the illuminants
    // array.
    const int count = std::clamp<int>(lighting.num_illuminants, 0, Picture::kEmapSlots);
    for (int i = 0; i < count; ++i) {
        const Picture::illuminant& l = lighting.illuminants[i];
        // The surface lighting's y runs up, the picture's rows down.
        float v[3] = {l.direction[0], -l.direction[1], l.direction[2]};
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Written as a negation so that a NaN length is skipped along with a zero one; dividing by
        // either would give a direction the effect refuses.
        if (!(length > 0.0f)) continue;
        for (float& c : v) c /= length;
        // Red is shifted in first and ends in bits 16 to 23. A colour of 1, 0.5, 0 becomes 255,
        // 128, 0, that is 0xFF8000; the clamp keeps each component within its byte.
        uint32_t colour = 0;
        for (int c = 0; c < 3; ++c)
            colour = colour << 8 | uint32_t(std::lround(std::clamp(l.color[c], 0.0f, 1.0f) * 255.0f));
        args.lights.add(FireflyRecord::create(0.5f, 0.5f, 1.0f, v[0], v[1], v[2], 0.8f,
                                              std::clamp(l.brightness, 0.0f, 2.0f), colour));
    }
    return args;
}

bool apply_lighting_taken(const ApplyLightingArguments& a) {
    // A channel is refused outright. The components are checked as well as the level and colour
    // because a replayed record sets them on their own.
    if (a.isMask || !LightingFraction(a.exposure, 2.0f) || !LightingFraction(a.ambientLevel, 1.0f) ||
        !LightingFraction(a.ambientRed, 1.0f) || !LightingFraction(a.ambientGreen, 1.0f) ||
        !LightingFraction(a.ambientBlue, 1.0f) || a.ambientColour > 0xFFFFFFu ||
        a.lights.size() > size_t(kMostLightingLights))
        return false;
    // Null entries are refused here, which is what lets the token writer dereference every light.
    // An empty list is accepted and leaves only the ambient light.
    return std::all_of(a.lights.getList().begin(), a.lights.getList().end(),
                       [](const auto& l) { return l != nullptr && apply_lighting_light_accepted(*l); });
}

bool ApplyLightingEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = ApplyLightingArguments::of(args);
    // On any false return before the writing loop the target is untouched; after it starts, rows
    // already written stay in the target and the caller has to take them back.
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (db == nullptr || width <= 0 || height <= 0) return false;
    Platform::ImageBuffer source, lit;
    source.makeBlankPicture(static_cast<unsigned long>(width), static_cast<unsigned long>(height));
    lit.makeBlankPicture(source.width, source.height);
    if (source.pixels == nullptr || lit.pixels == nullptr) return false;
    // All rows are read before any is lit or written. The source copy must also stay unlit, since
    // the selection blend below mixes each lit row with it.
    for (int y = 0; y < height; ++y)
        if (!tile_store::get_row(db, rect->top + y, rect->left, width, source.pixels + size_t(y) * size_t(width)))
            return false;
    // The lights stand over the effect's rectangle.
    if (!Imaging::light_image(source, lit, a->lights, a->exposure, a->ambientRed, a->ambientGreen, a->ambientBlue))
        return false;
    const EffectRowProgress progress(kApplyLightingProgressTitle);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = lit.pixels + size_t(y) * size_t(width);
        if (maskBySelection)
            restore_frisket_mask(a->originH, a->originV, a->isCanvas, short(rect->top + y), short(rect->left),
                                 short(width), row, source.pixels + size_t(y) * size_t(width), Picture::kFrisketColourBlend);
        if (!tile_store::put_row(db, rect->top + y, rect->left, width, row)) return false;
        // A stop asked for by the user during the pass takes it back whole.
        if (EffectRowProgress::cancelled(y + 1, height)) return false;
        if (a->cancel != nullptr && a->cancel->requested()) return false;
    }
    return true;
}

void cl_sample_pixmap(Picture::picture* source, const Rect& rect, Platform::ImageBuffer& buffer) {
    const int w = int(buffer.width), h = int(buffer.height);
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    // On empty input the buffer keeps whatever it held. The buffer's own size decides how many
    // pixels are sampled, so it must be set beforehand.
    if (source == nullptr || buffer.pixels == nullptr || w <= 0 || h <= 0 || rw <= 0 || rh <= 0) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Settled once for the whole pass. With a floating item the pixels come from the main canvas
    // and its selected item, not from `source`.
    const bool floating = c != nullptr && Selection::is_floating(c);
    for (int r = 0; r < h; ++r) {
        const short v = short(SampledPlace(rect.top, rh, r, h));
        uint32_t* out = buffer.pixels + size_t(r) * size_t(w);
        for (int k = 0; k < w; ++k) {
            const short hpos = short(SampledPlace(rect.left, rw, k, w));
            out[k] = floating ? load_pixel_with_paper(c, c->selected_cruiser, hpos, v) : load_pixel(source, hpos, v);
        }
    }
}

void cl_compute_lighting(const Platform::ImageBuffer& source, Platform::ImageBuffer& destination,
                         const FirefliesList& lights, float exposure, float ambientRed, float ambientGreen,
                         float ambientBlue, bool masked) {
    // A failed lighting returns before the blend, so the destination is not mixed with the source.
    if (!Imaging::light_image(source, destination, lights, exposure, ambientRed, ambientGreen, ambientBlue) ||
        !masked)
        return;
    Picture::picture* preview = nullptr;
    Rect place{};
    preview_clip_rect(&preview, &place, false);
    // Without a preview picture the destination stays lit all over, with no selection applied.
    if (preview == nullptr) return;
    const size_t width = source.width;
    // Buffer row i is blended through the selection at row place.top + i, one pixel to one pixel.
    // Masking therefore suits a buffer at the preview's own scale, not a reduced copy.
    for (unsigned long i = 0; i < source.height; ++i)
        restore_frisket_mask(preview, short(place.top + int(i)), place.left, short(width),
                             destination.pixels + i * width, source.pixels + i * width, Picture::kFrisketColourBlend);
}

void rec_lighting(const ApplyLightingArguments& args) { PutLightingToken(nullptr, LightingTokenOf(args)); }

bool run_apply_lighting(const ApplyLightingArguments& settings) {
    // The settings are const and the framework's run takes a record it may change, so it is given
    // this local one.
    ApplyLightingArguments args = settings;
    return run_pixel_effect(kApplyLightingName, args, kApplyLightingToken);
}

bool proc_lighting(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestFields) return Script::DescribeLines(text, kLightingHead, kLightingLight);
    if (request == kRequestParse) return ParseLighting(channel, text);
    if (request == kRequestList) return ListLighting(channel, header);
    // Requests not handled here are answered with true. Writing and replaying both need the whole
    // token read first, so a malformed one returns false before any text is written or any picture
    // is changed.
    if (request != kRequestWrite && request != kRequestReplay) return true;
    LightingToken t;
    if (!ReadLighting(channel, header, t)) return false;
    if (request == kRequestWrite) {
        WriteLighting(t);
        return true;
    }
    return PlayLighting(t);
}

} // namespace Zantiq::Orvella::Effects
