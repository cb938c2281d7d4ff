// Which of the prepared backgrounds a brush's sample stroke is painted on,
// the background's file name, and the last six finished previews kept in
// memory. A blender needs paint to push, an eraser something to remove, a
// watercolour brush a watercolour layer, an impasto brush a surface with depth.
#include "brushpanels/stroke_preview.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/dab_techs_ui.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_table.h"

#include <cstring>
#include <initializer_list>
#include <list>

namespace Zantiq::Orvella::BrushPanels {

namespace {

// The position in this array is the background code less one, so the numbers returned by the rules
// below depend on the order: entry 40 is code 41, a full-content layer. Inserting or moving a key
// changes what those returns and the offsets between codes mean. A new key belongs at the end,
// with the count in the header raised to match.
constexpr const wchar_t* kKeys[kStrokePreviewBackgrounds] = {
    L"StrokePreviewEmptyFlat",
    L"StrokePreviewEmptyFlatMask",
    L"StrokePreviewEmptyWithLayer",
    L"StrokePreviewEmptyWithGelLayer",
    L"StrokePreviewEmptyWithLiquidInkLayer",
    L"StrokePreviewEmptyWithWatercolorLayer",
    L"StrokePreviewPartialContentFlat",
    L"StrokePreviewPartialContentDottedLineFlat",
    L"StrokePreviewPartialContentImpastoFlat",
    L"StrokePreviewPartialContentImpastoDottedLineFlat",
    L"StrokePreviewPartialContentImpastoDepthOnlyFlat",
    L"StrokePreviewPartialContentImpastoDepthOnlyDottedLineFlat",
    L"StrokePreviewPartialContentWithLayer",
    L"StrokePreviewPartialContentWithDottedLineLayer",
    L"StrokePreviewPartialContentWithGelLayer",
    L"StrokePreviewPartialContentWithGelDottedLineLayer",
    L"StrokePreviewPartialContentWithImpastoLayer",
    L"StrokePreviewPartialContentWithImpastoDottedLineLayer",
    L"StrokePreviewPartialContentWithImpastoDepthOnlyLayer",
    L"StrokePreviewPartialContentWithImpastoGelLayer",
    L"StrokePreviewPartialContentWithImpastoDottedLineGelLayer",
    L"StrokePreviewPartialContentWithLiquidInkLayer",
    L"StrokePreviewPartialContentLeftFlat",
    L"StrokePreviewPartialContentLeftDottedLineFlat",
    L"StrokePreviewPartialContentLeftImpastoFlat",
    L"StrokePreviewPartialContentLeftImpastoDottedLineFlat",
    L"StrokePreviewPartialContentLeftWithLayer",
    L"StrokePreviewPartialContentLeftWithDottedLineLayer",
    L"StrokePreviewPartialContentLeftWithGelLayer",
    L"StrokePreviewPartialContentLeftWithGelDottedLineLayer",
    L"StrokePreviewPartialContentLeftWithImpastoLayer",
    L"StrokePreviewPartialContentLeftWithImpastoDottedLineLayer",
    L"StrokePreviewPartialContentLeftWithImpastoGelLayer",
    L"StrokePreviewPartialContentLeftWithImpastoDottedLineGelLayer",
    L"StrokePreviewPartialContentLeftWithLiquidInkLayer",
    L"StrokePreviewFullContentFlat",
    L"StrokePreviewFullContentDottedLineFlat",
    L"StrokePreviewFullContentImpastoFlat",
    L"StrokePreviewFullContentImpastoDottedLineFlat",
    L"StrokePreviewFullContentImpastoDepthOnlyFlat",
    L"StrokePreviewFullContentWithLayer",
    L"StrokePreviewFullContentWithDottedLineLayer",
    L"StrokePreviewFullContentWithGelLayer",
    L"StrokePreviewFullContentWithGelDottedLineLayer",
    L"StrokePreviewFullContentWithImpastoLayer",
    L"StrokePreviewFullContentWithImpastoDottedLineLayer",
    L"StrokePreviewFullContentWithImpastoDepthOnlyLayer",
    L"StrokePreviewFullContentWithImpastoGelLayer",
    L"StrokePreviewFullContentWithLiquidInkLayer",
    L"StrokePreviewFullContentPatternFlat",
    L"StrokePreviewFullContentPattern2Flat",
};

// The variant's float widened to double against a decimal constant.
bool below(float value, double limit) { return double(value) < limit; }
// Both tests are strict and done in double, so a float set to the limit itself falls to whichever
// side it rounds to: 0.11f lies just under 0.11 and counts as below, 0.49f lies just over 0.49 and
// counts as above. Comparing in float would change the background for such values.
bool above(float value, double limit) { return double(value) > limit; }

// Use stroke attributes with a merge mode other than 0 and 8.
bool layerMerge(const BrushDef::BrushDefinition& d) {
    return d.use_stroke_attributes != 0 && d.merge_mode != 0 && d.merge_mode != 8;
}

bool in(long value, std::initializer_list<long> values) {
    for (long v : values)
        if (v == value) return true;
    return false;
}
// Both ends belong to the range.
bool between(long value, long low, long high) { return value >= low && value <= high; }

// Resaturation and bleed on a ground: little resat with much bleed smears
// paint from the left; little resat alone needs paint to pick up.
int8_t byResatAndBleed(const BrushDef::BrushDefinition& d, int8_t clone, int8_t smear, int8_t pick, int8_t plain) {
    // Cloning wins over paint behaviour. The combined test must precede the plain resat test,
    // which would otherwise take its cases: resat 0.05 with bleed 0.7 gives smear, the same resat
    // with bleed 0.5 gives pick, resat 0.2 gives pick at any bleed, and resat 0.5 gives plain.
    if (d.clone_sample) return clone;
    if (below(d.resat, 0.11) && above(d.bleed, 0.59)) return smear;
    if (below(d.resat, 0.26)) return pick;
    return plain;
}

// A length-prefixed identifier compared exactly with a name.
bool sameIdentifier(const unsigned char* identifier, const char* name) {
    const std::size_t length = std::strlen(name);
    // The first byte is the length and the text follows without needing a terminator. Comparing
    // lengths first keeps a longer identifier that merely begins with the name from matching, and
    // limits the comparison to the stated text.
    return identifier[0] == length && std::memcmp(identifier + 1, name, length) == 0;
}

// Chooses by pen_type for the dab types that RequirementsFor sends here, with stroke types 0 to 2.
// Numbers no test names, such as 0, 28 to 30 or 46 to 99, end at the empty flat background, code
// 1.
int8_t byMethod(const BrushDef::BrushDefinition& d) {
    const long method = d.pen_type;
    if (in(method, {1, 2, 4, 5, 7, 8, 41, 43, 44, 45})) return StrokePreview::GetPreviewMode(d);
    if (in(method, {3, 6, 9, 10, 21})) return StrokePreview::GetGelLayerPreviewMode(d);
    // Only depth-only impasto matters for these methods; a brush with both colour and depth gets
    // code 1 like one with no impasto.
    if (between(method, 11, 14) || in(method, {18, 40}))
        return d.is_impasto_depth_only() ? StrokePreview::GetImpastoDepthOnlyPreviewMode(d) : 1;
    if (in(method, {15, 19, 20})) {
        if (d.is_impasto_color_and_depth()) return 45;
        return d.is_impasto_depth_only() ? StrokePreview::GetImpastoDepthOnlyPreviewMode(d) : 41;
    }
    if (method == 16) return d.is_impasto_depth_only() ? StrokePreview::GetImpastoDepthOnlyPreviewMode(d) : 2;
    // Depth-only impasto takes 11 outright here, without the erase and paper distinctions of
    // GetImpastoDepthOnlyPreviewMode; 42 below likewise takes 47.
    if (in(method, {17, 31, 32, 33})) return d.is_impasto_color_and_depth() ? 9 : d.is_impasto_depth_only() ? 11 : 7;
    if (in(method, {22, 24, 25, 26, 27})) return 6;
    if (method == 23) return 41;
    if (method == 42) return d.is_impasto_color_and_depth() ? 45 : d.is_impasto_depth_only() ? 47 : 41;
    // From 100 up the method number no longer decides; the brush's identifier does.
    if (method >= 100) return StrokePreview::GetPluginPreviewMode(d);
    return 1;
}

// A finished preview and the definition and colours it was painted for.
struct CachedPreview {
    BrushDef::BrushDefinition definition;
    SampleColours colours;
    Platform::ImageBuffer image;
};
// Each entry holds a full image, so this limit bounds the memory the cache uses.
constexpr std::size_t kMostCachedPreviews = 6;

// Oldest first. Never destroyed, so that previews asked for while static
// objects are torn down at exit still find it.
std::list<CachedPreview>& Cache() {
    static auto* const cache = new std::list<CachedPreview>;
    return *cache;
}

} // namespace

const wchar_t* StrokePreviewKey(int code) {
    // The range test comes before the subtraction, so a forced code of 100 or a code of 0 yields
    // the first key instead of reading outside the array.
    return code >= 1 && code <= kStrokePreviewBackgrounds ? kKeys[code - 1] : kKeys[0];
}

// Shared by the other mode functions for brushes that lay depth without colour. Erasing is asked
// first because it needs existing depth to remove (40); paper or luminance sources then get the
// empty ground, and the rest partial content with depth (11).
int8_t StrokePreview::GetImpastoDepthOnlyPreviewMode(const BrushDef::BrushDefinition& d) {
    if (d.is_impasto_erase_depth()) return 40;
    if (d.is_impasto_paper_or_original_luminance_or_weaving_luminance()) return 1;
    return 11;
}

// Impasto is settled before the layer merge test, so a merging brush that also lays depth never
// reaches code 13. On both remaining paths a cloner and a plain brush share code 1.
int8_t StrokePreview::GetPreviewMode(const BrushDef::BrushDefinition& d) {
    if (d.is_impasto_color_and_depth()) {
        if (d.is_impasto_erase_depth()) return 38;
        return byResatAndBleed(d, 1, 25, 9, 1);
    }
    if (d.is_impasto_depth_only()) return GetImpastoDepthOnlyPreviewMode(d);
    if (layerMerge(d)) return 13;
    return byResatAndBleed(d, 1, 23, 7, 1);
}

// Unlike GetPreviewMode this ignores resat and grades by bleed alone. The base is a code with
// content at the left, chosen by whether the brush lays colour and depth.
int8_t StrokePreview::GetBleedOnlyPreviewMode(const BrushDef::BrushDefinition& d) {
    int8_t base = 23;
    if (d.is_impasto_color_and_depth()) {
        if (d.is_impasto_erase_depth()) return 38;
        base = 25;
    } else if (d.is_impasto_depth_only()) {
        return GetImpastoDepthOnlyPreviewMode(d);
    } else if (layerMerge(d)) {
        return 13;
    }
    if (d.clone_sample) return 1;
    if (above(d.bleed, 0.89)) return base;
    // Sixteen places back in the key list is the matching partial-content background: 23 becomes 7
    // and 25 becomes 9. So without impasto, bleed 0.95 gives 23, 0.6 gives 7 and 0.3 gives 1.
    if (above(d.bleed, 0.49)) return int8_t(base - 16);
    return 1;
}

// The same ladder as GetPreviewMode with gel-layer codes, 4 being the empty one. Depth-only
// brushes still leave through the shared function and so get a flat background.
int8_t StrokePreview::GetGelLayerPreviewMode(const BrushDef::BrushDefinition& d) {
    if (d.is_impasto_color_and_depth()) {
        if (d.is_impasto_erase_depth()) return 48;
        return byResatAndBleed(d, 4, 33, 20, 4);
    }
    if (d.is_impasto_depth_only()) return GetImpastoDepthOnlyPreviewMode(d);
    if (layerMerge(d)) return 15;
    return byResatAndBleed(d, 4, 29, 15, 4);
}

// Here oil_load decides, in place of resat and bleed: a brush with almost none needs paint at the
// left to drag along. Layer merging returns before the clone test, so a merging cloner gets 13 and
// not 1.
int8_t StrokePreview::GetDigitalOilPreviewMode(const BrushDef::BrushDefinition& d) {
    int8_t base = 27;
    if (d.is_impasto_color_and_depth()) {
        base = 31;
    } else if (d.is_impasto_depth_only()) {
        return GetImpastoDepthOnlyPreviewMode(d);
    } else if (layerMerge(d)) {
        return 13;
    }
    if (d.clone_sample) return 1;
    if (below(d.oil_load, 0.01)) return base;
    // Fourteen places back is the partial-content layer of the same kind: 27 becomes 13 and 31
    // becomes 17.
    return int8_t(base - 14);
}

// Reached for methods from 100 up and for stroke type 10. The identifier is looked up in three
// lists, giving 36, 51 or 7; one found in none gets code 1. The names must match byte for byte,
// case and spaces included.
int8_t StrokePreview::GetPluginPreviewMode(const BrushDef::BrushDefinition& d) {
    static const char* const kCovering[] = {"XQZ VKJ Glow Brush",     "XQZ WQK Graphic Print Brush",
                                            "XQZ VKJ Overlay Brush",  "XQZ VKJ Hue Brush",
                                            "XQZ VKJ Hue Add Brush",  "XQZ VKJ Hue Sat Brush",
                                            "XQZ WQK Add Grain Brush"};
    static const char* const kPatterned[] = {
        "XQZ VKJ Sat Add Brush",          "XQZ VKJ Val Add Brush",           "XQZ VKJ Val Add Sat Sub Brush",
        "XQZ WQK Bulge Brush",            "XQZ WQK Deep Well Brush",         "XQZ WQK Diffuse Motion Brush",
        "XQZ WQK Diffuse Pull Brush",     "XQZ WQK Horizontal Crease Brush", "XQZ WQK Left Twirl Brush",
        "XQZ WQK Liquid Brush",           "XQZ WQK Pinch Brush",             "XQZ WQK Right Twirl Brush",
        "XQZ WQK Simple Diffuse Brush",   "XQZ WQK Vertical Crease Brush",   "XQZ WQK Blur Brush",
        "XQZ WQK Confusion Brush",        "XQZ WQK Scratch Remover Brush"};
    static const char* const kPartial[] = {"XQZ WQK Comb Brush", "XQZ WQK Relief Brush", "XQZ WQK Sharpen Brush"};
    for (const char* name : kCovering)
        if (sameIdentifier(d.identifier, name)) return 36;
    for (const char* name : kPatterned)
        if (sameIdentifier(d.identifier, name)) return 51;
    for (const char* name : kPartial)
        if (sameIdentifier(d.identifier, name)) return 7;
    return 1;
}

int8_t StrokePreview::RequirementsFor(const BrushDef::BrushDefinition& d, long selectedMode) {
    // Only the low byte counts, read as signed: 51 forces code 51, while 200 becomes -56 and 256
    // becomes 0, and both leave the choice to the rules. A forced code above 51 is returned as it
    // is and becomes the first key only in StrokePreviewKey.
    const auto forced = int8_t(uint8_t(selectedMode & 0xFF));
    if (forced > 0) return forced;
    const long dab = d.dab_type;
    const bool classicStroke = d.stroke_type >= 0 && d.stroke_type <= 2;
    if (between(dab, 0, 4) || in(dab, {48, 49, 50, 52})) {
        // Stroke types 0 to 2 go by method, 10 goes by identifier, and other types get the empty
        // flat background.
        if (classicStroke) return byMethod(d);
        return d.stroke_type == 10 ? GetPluginPreviewMode(d) : 1;
    }
    if (dab == 6) {
        if (!classicStroke) return 1;
        return d.is_impasto_color_and_depth() ? 45 : d.is_impasto_depth_only() ? 47 : 41;
    }
    if (in(dab, {8, 9, 10, 11, 18})) return GetPreviewMode(d);
    if (dab == 15) return GetBleedOnlyPreviewMode(d);
    if (between(dab, 20, 24)) {
        // Types 3 to 6 get partial ink content, 7 and 8 full content, and the others an empty ink
        // layer.
        if (between(d.liquid_ink_type, 3, 6)) return 22;
        return in(d.liquid_ink_type, {7, 8}) ? 49 : 5;
    }
    if (between(dab, 26, 30) || between(dab, 44, 46)) return 6;
    if (between(dab, 32, 34)) return GetDigitalOilPreviewMode(d);
    if (between(dab, 36, 38)) return d.particle_use_glow ? 36 : 1;
    if (between(dab, 40, 42)) return 5;
    return 1;
}

// Reads the list selection and the chosen brush at the moment of the call, so the answer can
// change between calls. RequirementsFor depends on its arguments alone and suits a definition that
// is not the chosen one.
int8_t StrokePreview::GetBdefStrokePreviewRequirements() const {
    const long selected = BrushDabTechsUI::instance().previewModes().getSelectedIndex();
    return RequirementsFor(Brush::ChosenBrush::get().definition(), selected);
}

std::wstring StrokePreview::FilenameForCode(int code) {
    return Platform::String::Table::instance()->getString(kStrokePreviewCategory, StrokePreviewKey(code));
}

std::wstring StrokePreview::GetFilenameForBdefStrokePreview() const {
    return FilenameForCode(GetBdefStrokePreviewRequirements());
}

void StrokePreview::cache_preview(const BrushDef::BrushDefinition& definition, const SampleColours& colours,
                                  const Platform::ImageBuffer& image) {
    std::list<CachedPreview>& cache = Cache();
    for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
        // Definition and colours must both match, so one brush painted in two colour pairs takes
        // two entries.
        if (entry->definition != definition || !(entry->colours == colours)) continue;
        entry->image = image;
        // Moves the entry to the newest end without copying its image. With A to F stored, storing
        // A again makes B the oldest, and a seventh preview G then drops B.
        cache.splice(cache.end(), cache, entry);
        return;
    }
    // Dropping the oldest before adding keeps the list from ever exceeding the limit.
    if (cache.size() >= kMostCachedPreviews) cache.pop_front();
    cache.push_back(CachedPreview{definition, colours, image});
}

// A hit leaves the order alone, so entries are dropped by when they were last stored, not last
// shown.
bool StrokePreview::output_cached_preview(const BrushDef::BrushDefinition& definition, const SampleColours& colours,
                                          Platform::ImageBuffer& image) {
    for (const CachedPreview& entry : Cache()) {
        if (entry.definition != definition || !(entry.colours == colours)) continue;
        image = entry.image;
        return true;
    }
    return false;
}

std::size_t StrokePreview::cached_previews() { return Cache().size(); }
void StrokePreview::forget_cached_previews() { Cache().clear(); }

} // namespace Zantiq::Orvella::BrushPanels
