// The lighting item of a lighting library: a named lighting set-up (flags,
// number of lights, exposure and ambient colour as attributes, the lights in
// its data block). It is kept, copied and exchanged; choosing it applies
// nothing.
#pragma once

#include "content/db_library_item.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

class Lighting : public DBLibraryItem {
public:
    Lighting() = default;
    explicit Lighting(const std::wstring& key) : DBLibraryItem(key) {}

    std::string GetType() const override { return "LIGHTING"; }
    // Marks the item as its library's installed item; nothing else.
    void Select() override;
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    // Throws QzvPref::Detail::BadConversion for a missing or malformed key;
    // the keys read before it keep their new values.
    void LoadAttributes(Attributes& attributes) override;
    // No palette command is made from a lighting.
    std::unique_ptr<IContentCommand> GetCommand() const override { return nullptr; }
    // Nothing applies a lighting's values.
    virtual bool Install() { return false; }

    int16_t mFlags = 0;
    int16_t mNumOfLights = 0;
    float mExposure = 1.0f;
    float mRedAmbient = 0.3f;
    float mGreenAmbient = 0.3f;
    float mBlueAmbient = 0.3f;
};

} // namespace Zantiq::Orvella::Content
