// Colour profiles and the transforms built from them, over LittleCMS 2: a
// profile opened from a file or from ICC data in memory (checked first by
// colormgmt/icc_data.h), and display, proof and convert transforms that turn
// rows of pixels from one profile into another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/icc_data.h"
#include "picture/color_engine.h"

namespace Zantiq::Orvella::ColorMgmt {

// The colour engine's four-character signature: LittleCMS is the one engine.
inline constexpr uint32_t kLittleCmsEngine = iccSignature('l', 'c', 'm', 's');
// The longest profile path accepted, in UTF-8 bytes.
inline constexpr size_t kMaxProfilePathBytes = 1023;
// No particular monitor: a display transform keeps the monitor it had.
inline constexpr uint64_t kNoMonitor = ~uint64_t(0);

class Profile : public Picture::ICMProfile {
public:
    Profile() = default;
    ~Profile() override;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Opens the profile file at `path` (UTF-8). Refused, leaving the profile
    // closed, when the path is too long, the file can't be read or isn't a
    // sound profile, or the profile has no description. `error` says why.
    bool init(const std::string& path, std::string* error = nullptr);
    // Opens ICC data held in memory (copied: the caller may free it). A
    // profile without a description is accepted here, with an empty name.
    bool init(const uint8_t* buffer, size_t length, std::string* error = nullptr);
    // With no buffer or one shorter than the profile: the profile's size, and
    // nothing copied. Otherwise copies the ICC data, exactly as it was
    // opened, and returns its size. A closed profile reports 0.
    size_t dumpToBuffer(uint8_t* buffer, size_t length) const override;

    bool isOpen() const override { return mHandle != nullptr; }
    bool isRGB() const override { return isOpen() && mHeader.colourSpace == kIccRgbSpace; }
    bool isCMYK() const { return isOpen() && mHeader.colourSpace == kIccCmykSpace; }
    // The header's colour space ('RGB ', 'CMYK', ...); 0 when closed.
    uint32_t colourSpace() const { return isOpen() ? mHeader.colourSpace : 0; }
    // A display or output device profile: one a proof can be made for.
    bool isProofingCapable() const;
    // The header's date-time; zeros when closed.
    ProfileDateTime calibrationDateTimeTag() const;

    const std::string& path() const override { return mPath; }
    const std::wstring& name() const override { return mName; }
    const std::vector<uint8_t>& data() const { return mData; }
    // The LittleCMS profile; null when closed.
    void* handle() const override { return mHandle; }
    void close();
    void release() override { delete this; }

private:
    bool openChecked(std::vector<uint8_t> data, std::string* error);

    void* mHandle = nullptr;
    std::string mPath;
    std::wstring mName;
    std::vector<uint8_t> mData;
    IccHeader mHeader;
};

std::unique_ptr<Profile> createProfile();

// The program's pixels: 32-bit words of three colour bytes and a mask byte
// (0xMMRRGGBB); CMYK data is four bytes a pixel, C first.
class Transform : public Picture::ICMTransform {
public:
    explicit Transform(uint32_t engine = kLittleCmsEngine) : mEngine(engine) {}
    ~Transform() override;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // From a document's profile to the display profile of `monitor`
    // (kNoMonitor keeps the one stored) with an ICC intent 0 to 3.
    bool buildDisplayTransform(const Profile& source, uint64_t monitor, uint32_t intent);
    // As the display transform, through `proofing` as the device simulated
    // with `proofingIntent`; fails when the proofing profile is not open or
    // cannot proof.
    bool buildProofTransform(const Profile& source, const Profile& proofing, uint64_t monitor,
                             uint32_t intent, uint32_t proofingIntent);
    // From one RGB or CMYK profile to another.
    bool buildConvertTransform(const Profile& source, const Profile& destination, uint32_t engine,
                               uint32_t intent);
    // The same for profiles the picture model hands over (ours or none).
    bool buildConvertTransform(const Picture::ICMProfile& source, const Picture::ICMProfile& destination,
                               uint32_t engine, uint32_t intent) override;

    // A display transform from a profile equal to the display's copies the
    // pixels as they are: it counts as built.
    bool isBuilt() const override { return mHandle != nullptr || mIdentity; }
    uint32_t getColorEngine() const { return mEngine; }
    uint64_t monitor() const { return mMonitor; }
    // Bytes a pixel on each side (4 for both of the program's forms).
    size_t inputPixelBytes() const { return 4; }
    size_t outputPixelBytes() const { return 4; }
    bool inputIsCMYK() const { return mInputCMYK; }
    bool outputIsCMYK() const { return mOutputCMYK; }

    // Converts `rows` rows of `width` pixels from `in` to `out` (which may be
    // the same rows); RGB words keep their mask byte. Nothing happens when
    // the transform is not built.
    void apply(const void* in, size_t inRowBytes, void* out, size_t outRowBytes, size_t width,
               size_t rows) const;
    // In place on rows of 32-bit words.
    void apply(uint32_t* pixels, size_t rowBytes, size_t width, size_t rows) const {
        apply(pixels, rowBytes, pixels, rowBytes, width, rows);
    }
    void applyRows(uint32_t* pixels, size_t rowBytes, size_t width, size_t rows) const override {
        apply(pixels, rowBytes, pixels, rowBytes, width, rows);
    }
    void dispose();
    void release() override { delete this; }

private:
    bool buildChain(const Profile& source, const Profile* proofing, const Profile& destination,
                    uint32_t intent, uint32_t proofingIntent);

    void* mHandle = nullptr;
    bool mIdentity = false;
    uint32_t mEngine;
    uint64_t mMonitor = 0;
    bool mInputCMYK = false;
    bool mOutputCMYK = false;
};

std::unique_ptr<Transform> createTransform(uint32_t engine = kLittleCmsEngine);

// The display profile the display and proof transforms of `monitor` end in:
// the one the window system gave for that monitor, else the primary
// monitor's (0), else the program's own sRGB.
const Profile& displayProfile(uint64_t monitor = 0);

// What became of the monitors' profiles handed over.
struct DisplayProfilesChange {
    // Whether any monitor's display profile is another now.
    bool changed = false;
    // For each monitor handed over, why its profile cannot be used (empty
    // when it is used, or none was given): that monitor is taken to be sRGB.
    std::vector<std::string> refused;
};
// The monitors' profiles as the window system gives them, the primary
// monitor's first; empty data for a monitor without one. A monitor's profile
// must be an RGB profile the colour engine can convert into.
DisplayProfilesChange setDisplayProfiles(const std::vector<std::vector<uint8_t>>& monitors);
// Moves on with every change of the display profiles: what was built for
// the display before is out of date.
uint64_t displayProfilesGeneration();

// One monitor's colour profile as the window system publishes it.
struct MonitorProfile {
    // Where it was found, for what is said about it.
    std::string source;
    // The ICC data; empty when none is published.
    std::vector<uint8_t> data;
    // Why what was found cannot be a profile at all (empty when the data is
    // to be judged).
    std::string why;
};
// The ICC data of the program's own sRGB profile (named as the manager's
// default RGB profile): a document's profile when no installed file of the
// default's name can be opened, and the display's.
const std::vector<uint8_t>& builtInRGBProfileData();

}  // namespace Zantiq::Orvella::ColorMgmt
