// The colour profiles, transforms and per-document colour state as the
// picture model sees them: abstract interfaces that colour management
// implements (src/colormgmt) and makes through the document parts
// (picture/document_parts_neighbour.h). A canvas owns one colour state; its
// conversions and displays go through the transforms the state builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Picture {

class canvas;

// An ICC profile, opened from a file or from ICC data in memory.
class ICMProfile {
public:
    virtual bool isOpen() const = 0;
    bool valid() const { return isOpen(); }
    virtual bool isRGB() const = 0;
    // The display name; empty when closed or not described.
    virtual const std::wstring& name() const = 0;
    // The file the profile was opened from (UTF-8); empty when from memory.
    virtual const std::string& path() const = 0;
    // With no buffer or one shorter than the profile: its size, nothing
    // copied; otherwise copies the ICC data and returns its size.
    virtual size_t dumpToBuffer(uint8_t* buffer, size_t length) const = 0;
    // The colour engine's own handle of the open profile (colour
    // management's business); null when closed.
    virtual void* handle() const = 0;
    // Gives the profile back (the maker's objects are never deleted directly).
    virtual void release() = 0;

protected:
    virtual ~ICMProfile() = default;
};

// A transform from one profile to another over rows of the program's
// 32-bit pixel words (0xMMRRGGBB; the mask byte rides along).
class ICMTransform {
public:
    virtual bool isBuilt() const = 0;
    // From `source` to `destination` with an engine signature and an ICC
    // rendering intent 0 to 3; false (nothing built) when it cannot be.
    virtual bool buildConvertTransform(const ICMProfile& source, const ICMProfile& destination,
                                       uint32_t engine, uint32_t intent) = 0;
    // Converts `rows` rows of `width` words, `rowBytes` apart, in place;
    // nothing when not built.
    virtual void applyRows(uint32_t* pixels, size_t rowBytes, size_t width, size_t rows) const = 0;
    virtual void release() = 0;

protected:
    virtual ~ICMTransform() = default;
};

// A document's colour state, owned by its canvas.
class ICMDocument {
public:
    virtual ~ICMDocument() = default;
    // Whether the open-time decision gave the document another profile than
    // the one its file carried.
    virtual bool changed() const = 0;
    virtual bool enabled() const = 0;
    // Off also ends proofing.
    virtual void enabled(bool on) = 0;
    virtual bool proofing() const = 0;
    // On also turns colour management on; rebuilds the transform.
    virtual void proofing(bool on) = 0;
    virtual bool doNotColorManage() const = 0;
    virtual void doNotColorManage(bool on) = 0;
    // Whether writers embed the profile in the files they write.
    virtual bool embedProfile() const = 0;
    virtual void embedProfile(bool on) = 0;
    virtual ICMProfile* getCurrentProfile() = 0;
    virtual const ICMProfile* getCurrentProfile() const = 0;
    // The display (or proof) transform for a monitor; -1 (or the monitor it
    // serves) never rebuilds. Never null; it may be unbuilt.
    virtual ICMTransform* getCurrentTransform(unsigned long monitor) = 0;
    virtual unsigned long getMonitorIndex() = 0;
    // The open-time decision for an RGB picture read from a file, given the
    // profile data it carried (none: null or 0): keeps, assigns or drops a
    // profile by the settings' policies, asking the user when `interactive`.
    // False when the opening is to be abandoned. `convertPlaced`: the placed
    // picture is to be converted into the target document's profile.
    virtual bool loadingRGBProfile(canvas* placeTarget, const unsigned char* data,
                                   unsigned long length, const std::wstring& fileName,
                                   bool& convertPlaced, bool place, bool interactive) = 0;
    virtual ICMProfile* setProfile(const std::string& path) = 0;
    virtual ICMProfile* setProfile(const unsigned char* data, unsigned long length) = 0;
    virtual ICMProfile* setProfile(const ICMProfile& profile) = 0;
    // The ICC data writers embed (the do-not-colour-manage profile when the
    // document is not colour-managed); with no buffer, its size.
    virtual size_t getProfileContent(unsigned char* buffer, size_t length) = 0;
    virtual bool rebuildTransform(unsigned long monitor) = 0;
    // Enabled, do-not-colour-manage, embed and the profile (not proofing,
    // not the changed flag).
    virtual void copyProfileSettings(const ICMDocument& other);
};

// No particular monitor.
inline constexpr unsigned long kAnyMonitor = ~0ul;

} // namespace Zantiq::Orvella::Picture
