// The text forms of the tonal dialogs' enumerations.
#include "effects/tonal/tonal_enumerations.h"

#include <iterator>
#include <utility>

#include "platform/prefvalues/qzv_pref_holder.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Converts two one-byte enumerations to and from their enumerator names for use as preference
// text. One table per enumeration serves both directions: the free functions search it, and the
// ConversionPolicy classes pass a holder's value through those functions. The two fallbacks
// differ, so an unnamed value does not survive a round trip: 0 is written as "cs_NTSC" and read
// back as 1.
const std::pair<ComponentSystems, const wchar_t*> kSystemTexts[] = {{cs_NTSC, L"cs_NTSC"}, {cs_PAL, L"cs_PAL"}};
// cm_curve must stay first, as the first entry is also the text given for unnamed values.
const std::pair<ColorCorrectionMethod, const wchar_t*> kMethodTexts[] = {
    {cm_curve, L"cm_curve"}, {cm_freehand, L"cm_freehand"},   {cm_advanced, L"cm_advanced"},
    {u_none, L"u_none"},     {u_autoset, L"u_autoset"},       {u_blackpoint, L"u_blackpoint"},
    {u_whitepoint, L"u_whitepoint"}};

template <class E, std::size_t N> std::wstring TonalTextOf(const std::pair<E, const wchar_t*> (&table)[N], E value) {
    for (const auto& [v, text] : table)
        if (v == value) return text;
    // A method value of 5, for example, matches no entry and comes out as "cm_curve".
    return table[0].second;
}

template <class E, std::size_t N> E TonalValueOf(const std::pair<E, const wchar_t*> (&table)[N], const std::wstring& text) {
    for (const auto& [v, name] : table)
        if (text == name) return v;
    // Neither enumeration has an enumerator of 0, so a caller can tell an unknown text from a
    // named value.
    return E(0);
}

} // namespace

std::wstring component_system_text(ComponentSystems value) { return TonalTextOf(kSystemTexts, value); }
std::wstring correction_method_text(ColorCorrectionMethod value) { return TonalTextOf(kMethodTexts, value); }
ComponentSystems component_system_of(const std::wstring& text) { return TonalValueOf(kSystemTexts, text); }
ColorCorrectionMethod correction_method_of(const std::wstring& text) { return TonalValueOf(kMethodTexts, text); }

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

namespace Fx = Zantiq::Orvella::Effects;

std::wstring ConversionPolicy<Fx::ComponentSystems>::ToString(const ObjectHolder& holder) const {
    return Fx::component_system_text(holder.Get<Fx::ComponentSystems>());
}
ObjectHolder ConversionPolicy<Fx::ComponentSystems>::FromString(const std::wstring& text) const {
    return ObjectHolder(Fx::component_system_of(text));
}
// The policy has no data of its own here, so a new one serves as the copy; the caller receives the
// only pointer to it.
IConversionPolicy* ConversionPolicy<Fx::ComponentSystems>::Clone() const {
    return new ConversionPolicy<Fx::ComponentSystems>();
}

std::wstring ConversionPolicy<Fx::ColorCorrectionMethod>::ToString(const ObjectHolder& holder) const {
    return Fx::correction_method_text(holder.Get<Fx::ColorCorrectionMethod>());
}
ObjectHolder ConversionPolicy<Fx::ColorCorrectionMethod>::FromString(const std::wstring& text) const {
    return ObjectHolder(Fx::correction_method_of(text));
}
IConversionPolicy* ConversionPolicy<Fx::ColorCorrectionMethod>::Clone() const {
    return new ConversionPolicy<Fx::ColorCorrectionMethod>();
}

} // namespace QzvPref::Detail
