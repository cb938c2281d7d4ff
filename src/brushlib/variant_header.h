// The variant header file ("<variant>.header"): the display name the user
// gave a variant, beside its variant file in the user's category folder.
#pragma once

#include <string>

namespace Zantiq::Orvella::BrushLib {

struct BrushVariantHeader {
    std::wstring nameOverride;
    bool hasNameOverride = false;

    std::string text() const;
    // Writes the file whole and renames it over the old one; false when it
    // cannot be written.
    bool toXML(const std::wstring& path) const;
    // False when the file does not exist or is not well-formed; a file
    // without a name override leaves the record as it was.
    bool fromXML(const std::wstring& path);
    // Parses header text; false when it is not well-formed.
    bool fromText(const std::string& text);
    bool Save(const std::wstring& folder, const std::wstring& variantName) const;
    bool Load(const std::wstring& folder, const std::wstring& variantName);
};

} // namespace Zantiq::Orvella::BrushLib
