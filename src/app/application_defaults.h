// The application defaults: the read-only table of tuning values that ship
// with the program as key and value XML files (list lengths, gesture
// thresholds, the largest brush size, colour-scheme values...). Values are
// kept as text and converted to the caller's type at each lookup, with the
// caller's default for an absent key. Colour schemes and other settings
// files merge into the same table. The files are outside input: a damaged one
// is reported and changes nothing.
#pragma once

#include "platform/strings/kvo_string.h"

#include <map>
#include <memory>
#include <string>

namespace Zantiq::Orvella::App {

class ApplicationDefaults {
public:
    ApplicationDefaults(const ApplicationDefaults&) = delete;
    ApplicationDefaults& operator=(const ApplicationDefaults&) = delete;
    virtual ~ApplicationDefaults();

    // The store, made on first use from "Framework/ApplicationDefaults.xml"
    // of the resources (empty when that file is missing or damaged).
    static ApplicationDefaults* Instance();
    // Ends the store; the next Instance() reads the base file afresh.
    static void Finalize();

    // Merge "Framework/ColorSchemes/<name>.xml", or any resource file of the
    // same format, on top of the base file; false when it is missing or
    // damaged (the store is then unchanged). A scheme name that would leave
    // the schemes folder is refused.
    static bool LoadColorScheme(const TKvoStringUTF8& name);
    static bool LoadSettingsFromResourcesFile(const TKvoStringUTF8& resource);
    // Merge a resource file, or the file at a full path, into this store.
    bool LoadFromResources(const TKvoStringUTF8& resource);
    bool LoadMap(const TKvoStringUTF8& path);

    // The value of the key as T (bool, int, unsigned int, short, float,
    // std::string), the default when the key is absent. Numbers: the number
    // the text begins with (0 when it begins with none), the default for a
    // blank text; bool: the text is exactly "true"; string: the first word.
    template <class T>
    T ValueForKey_Internal(const std::string& key, const T& fallback) const;
    // The stored text, or null.
    const std::string* Find(const std::string& key) const;

    // "max-brush-radius" and "max-brush-radius-clamp", read until non-zero
    // and then kept; "beta-tag", read once.
    static float& ValueForMaxBrushRadius();
    static float& ValueForMaxBrushRadiusClamp();
    static const std::wstring& ValueForBetaTag();
    // Forgets the cached radius and beta tag, as at process start (tests).
    static void ResetCaches();

    // Largest defaults file read, in bytes; a larger one counts as damaged.
    static constexpr long kMaxFileBytes = 1 << 20;

private:
    ApplicationDefaults();
    std::map<std::string, std::string> mValues;
};

extern template bool ApplicationDefaults::ValueForKey_Internal<bool>(const std::string&, const bool&) const;
extern template int ApplicationDefaults::ValueForKey_Internal<int>(const std::string&, const int&) const;
extern template unsigned int ApplicationDefaults::ValueForKey_Internal<unsigned int>(const std::string&,
                                                                                      const unsigned int&) const;
extern template short ApplicationDefaults::ValueForKey_Internal<short>(const std::string&, const short&) const;
extern template float ApplicationDefaults::ValueForKey_Internal<float>(const std::string&, const float&) const;
extern template std::string ApplicationDefaults::ValueForKey_Internal<std::string>(const std::string&,
                                                                                   const std::string&) const;

// Makes the application defaults the lookup of the preference files (their
// tablet and interface defaults).
void RegisterApplicationDefaultsLookup();

} // namespace Zantiq::Orvella::App
