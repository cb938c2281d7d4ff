// The lighting item's attributes, copy and choice.
#include "content/types/lighting_item.h"

#include "content/library.h"
#include "content/types/header_numbers.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Content {

namespace {

// The attributes in stored order.
constexpr HeaderNumber<Lighting, int16_t> kLightingShorts[] = {{"Flags", &Lighting::mFlags}, {"NumOfLights", &Lighting::mNumOfLights}};

constexpr HeaderNumber<Lighting, float> kLightingFloats[] = {{"Exposure", &Lighting::mExposure},
               {"RedAmbient", &Lighting::mRedAmbient},
               {"GreenAmbient", &Lighting::mGreenAmbient},
               {"BlueAmbient", &Lighting::mBlueAmbient}};

// A missing key reads as empty text, which the conversion rejects.
std::wstring Text(const LibraryItem::Attributes& attributes, const char* key) {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::wstring() : utf8_to_w(found->second);
}

} // namespace

void Lighting::Select() {
    if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
}

LibraryItem* Lighting::Clone() {
    auto copy = std::make_unique<Lighting>();
    // The item's copy carries the header, icon, data and the six values.
    *copy = *this;
    return copy.release();
}

void Lighting::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    SaveHeaderNumbers(*this, kLightingShorts, attributes);
    for (const auto& f : kLightingFloats) attributes[f.key] = w_to_utf8(QzvPref::ToString<float>(this->*f.field));
}

void Lighting::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    for (const auto& s : kLightingShorts) this->*s.field = QzvPref::FromString<short>(Text(attributes, s.key));
    for (const auto& f : kLightingFloats) this->*f.field = QzvPref::FromString<float>(Text(attributes, f.key));
}

} // namespace Zantiq::Orvella::Content
