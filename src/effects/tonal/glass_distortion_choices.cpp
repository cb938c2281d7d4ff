// The key texts of the Glass Distortion dialogs' choices.
#include "effects/tonal/glass_distortion_choices.h"

#include <cstddef>
#include <utility>

#include "platform/prefvalues/qzv_pref_holder.h"

namespace Zantiq::Orvella::Effects {

namespace {

// In value order: the first is value 1's.
const std::pair<GlassDistortionUsing, const wchar_t*> kGlassUsingTexts[] = {
    {GlassDistortionUsing::kPaper, L"u_paper"},
    {GlassDistortionUsing::kBrushStrokes, L"u_3d_brush_strokes"},
    {GlassDistortionUsing::kImageLuminance, L"u_image_luminance"},
    {GlassDistortionUsing::kOriginalLuminance, L"u_original_luminance"},
    {GlassDistortionUsing::kCurrentSelection, L"u_current_selection"}};
// The order matters here too: the first entry is the text given for a value that has no entry.
const std::pair<GlassDistortionMap, const wchar_t*> kGlassMapTexts[] = {
    {GlassDistortionMap::kRefraction, L"u_refraction"},
    {GlassDistortionMap::kVectorDisplacement, L"u_vector_displacement"},
    {GlassDistortionMap::kAngleDisplacement, L"u_angle_displacement"}};
const std::pair<GlassDistortionQuality, const wchar_t*> kGlassQualityTexts[] = {
    {GlassDistortionQuality::kFast, L"u_fast"}, {GlassDistortionQuality::kGood, L"u_good"}};

// The table is taken by reference to an array, so its length is deduced and an entry can be added
// without changing a count.
template <class E, std::size_t N>
std::wstring GlassChoiceText(const std::pair<E, const wchar_t*> (&table)[N], E value) {
    // Returning the literal builds a new string, so callers never hold a pointer into the table.
    for (const auto& [v, text] : table)
        if (v == value) return text;
    // Value 0 ends here, so an unset choice is written as the first key, for example "u_paper".
    // Reading that text back gives kPaper, not 0.
    return table[0].second;
}

// The reverse search compares whole strings, so a different case or a trailing space finds no
// match.
template <class E, std::size_t N>
E GlassChoiceOf(const std::pair<E, const wchar_t*> (&table)[N], const std::wstring& text) {
    for (const auto& [v, name] : table)
        if (text == name) return v;
    // A value-initialized enum is 0, which none of the enumerators uses, so callers can tell an
    // unknown text from a real choice.
    return E{};
}

} // namespace

// These wrappers keep the tables private to this file while giving the preference policies below
// and other callers one shared mapping.
std::wstring glass_using_text(GlassDistortionUsing value) {
    return GlassChoiceText(kGlassUsingTexts, value);
}
std::wstring glass_map_text(GlassDistortionMap value) { return GlassChoiceText(kGlassMapTexts, value); }
std::wstring glass_quality_text(GlassDistortionQuality value) {
    return GlassChoiceText(kGlassQualityTexts, value);
}
// For example, "u_image_luminance" gives kImageLuminance, while "U_Image_Luminance" gives 0.
GlassDistortionUsing glass_using_of(const std::wstring& text) {
    return GlassChoiceOf(kGlassUsingTexts, text);
}
GlassDistortionMap glass_map_of(const std::wstring& text) { return GlassChoiceOf(kGlassMapTexts, text); }
GlassDistortionQuality glass_quality_of(const std::wstring& text) {
    return GlassChoiceOf(kGlassQualityTexts, text);
}

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

namespace Fx = Zantiq::Orvella::Effects;

// The holder is read as this exact enum type, so it must hold a GlassDistortionUsing and not its
// number or text.
std::wstring ConversionPolicy<Fx::GlassDistortionUsing>::ToString(const ObjectHolder& holder) const {
    return Fx::glass_using_text(holder.Get<Fx::GlassDistortionUsing>());
}
// An unknown text still yields a holder of the enum type, with 0 inside, so a caller that needs a
// real choice must check for 0.
ObjectHolder ConversionPolicy<Fx::GlassDistortionUsing>::FromString(const std::wstring& text) const {
    return ObjectHolder(Fx::glass_using_of(text));
}
// The policy adds no fields of its own, so a newly constructed one serves as the copy. It is
// allocated with new and passes to the caller.
IConversionPolicy* ConversionPolicy<Fx::GlassDistortionUsing>::Clone() const {
    return new ConversionPolicy<Fx::GlassDistortionUsing>();
}

std::wstring ConversionPolicy<Fx::GlassDistortionMap>::ToString(const ObjectHolder& holder) const {
    return Fx::glass_map_text(holder.Get<Fx::GlassDistortionMap>());
}
// Shares glass_map_of with direct callers, so stored preferences and list keys are matched by the
// same rule.
ObjectHolder ConversionPolicy<Fx::GlassDistortionMap>::FromString(const std::wstring& text) const {
    return ObjectHolder(Fx::glass_map_of(text));
}
IConversionPolicy* ConversionPolicy<Fx::GlassDistortionMap>::Clone() const {
    return new ConversionPolicy<Fx::GlassDistortionMap>();
}

std::wstring ConversionPolicy<Fx::GlassDistortionQuality>::ToString(
    const ObjectHolder& holder) const {
    // A quality of 0 is written as "u_fast", the first entry of its table.
    return Fx::glass_quality_text(holder.Get<Fx::GlassDistortionQuality>());
}
ObjectHolder ConversionPolicy<Fx::GlassDistortionQuality>::FromString(
    const std::wstring& text) const {
    return ObjectHolder(Fx::glass_quality_of(text));
}
IConversionPolicy* ConversionPolicy<Fx::GlassDistortionQuality>::Clone() const {
    return new ConversionPolicy<Fx::GlassDistortionQuality>();
}

} // namespace QzvPref::Detail
