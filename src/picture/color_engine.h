// Colour profiles and transforms as the picture model uses them, on LittleCMS
// 2: named profiles (the built-in default RGB profile and profiles registered
// from ICC data), transforms between two profiles that convert pixel rows in
// place keeping each pixel's mask byte, and the per-document colour state the
// canvas holds. The colour-management subsystem takes these over later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ICMProfile {
public:
    // Empty until init; one reference.
    ICMProfile();
    ICMProfile(const ICMProfile&) = delete;
    ICMProfile& operator=(const ICMProfile&) = delete;

    // A known profile by name (the default RGB profile or a registered one);
    // the empty name gives the default RGB profile without a name. False for
    // an unknown name (the profile stays empty).
    bool init(const std::wstring& name);
    bool valid() const { return mHandle != nullptr; }
    const std::wstring& name() const { return mName; }
    void* handle() const { return mHandle; }

    void retain() { ++mReferences; }
    // Drops one reference; the last frees the profile. The references left.
    int release();

private:
    ~ICMProfile();
    void* mHandle = nullptr;
    std::wstring mName;
    int mReferences = 1;
};
ICMProfile* createICMProfile();

class ICMTransform {
public:
    ICMTransform();
    ICMTransform(const ICMTransform&) = delete;
    ICMTransform& operator=(const ICMTransform&) = delete;

    // A conversion from one profile to another with a colour engine
    // signature (any: there is one engine) and a rendering intent 0 to 3;
    // false, the transform left empty, when it can't be built.
    bool buildConvertTransform(ICMProfile* from, ICMProfile* to, unsigned int cmm,
                               unsigned int intent);
    bool valid() const { return mHandle != nullptr; }
    // Converts rows of 32-bit pixels in place; mask bytes are kept.
    void apply(unsigned int* pixels, size_t row_bytes, int rows) const;

    void retain() { ++mReferences; }
    int release();

private:
    ~ICMTransform();
    void* mHandle = nullptr;
    int mReferences = 1;
};
ICMTransform* createICMTransform();

// A document's colour state, owned by its canvas.
class ICMDocument {
public:
    virtual ~ICMDocument() = default;
    virtual bool enabled() const = 0;
    virtual bool embedProfile() const = 0;
    virtual ICMProfile* getCurrentProfile() = 0;
    // The display transform (index -1); null when there is none.
    virtual ICMTransform* getCurrentTransform(int index) = 0;
    virtual void setProfile(const std::wstring& name) = 0;
    virtual void rebuildTransform(int index) = 0;
};

// The process-wide colour settings the conversions use.
class CMSManager {
public:
    static CMSManager* instance();
    static const std::wstring kDefaultRGBName;

    const std::wstring& getDefaultRGBProfile() const { return kDefaultRGBName; }
    // Whether a profile of that name can be made (the default or a registered one).
    bool hasProfile(const std::wstring& name) const;
    // Makes ICC data known under a name; false when it is not a usable profile.
    bool registerProfile(const std::wstring& name, const std::vector<uint8_t>& icc);
    unsigned int getCurrentCMMSignature() const { return mCMM; }
    unsigned int getRenderingIntent() const { return mIntent; }
    void setRenderingIntent(unsigned int intent) { mIntent = intent; }
    // Picks the colour engine again after a conversion (there is one).
    void ReselectCMM() {}
    void ApplyTransform(const ICMTransform* transform, unsigned int* pixels, size_t row_bytes,
                        int rows) const;
    // The ICC data registered under a name, or null.
    const std::vector<uint8_t>* profileData(const std::wstring& name) const;

private:
    std::vector<std::pair<std::wstring, std::vector<uint8_t>>> mProfiles;
    unsigned int mCMM = 0x6C636D73; // 'lcms'
    unsigned int mIntent = 0;
};
