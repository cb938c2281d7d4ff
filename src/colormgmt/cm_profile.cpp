// LittleCMS 2 behind the colour profiles and transforms.
#include "colormgmt/cm_profile.h"
#include "utility/kept_files.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <system_error>

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// Returns false whatever happens, so a caller can record the reason and fail in one return
// statement. `error` may be null when the caller doesn't want the reason.
bool cmRefuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

std::wstring cmProfileDescription(cmsHPROFILE handle) {
    // The first call passes no buffer and gets back the size in bytes, terminator included; the
    // second call fills a string of that size. With a four-byte wchar_t, "sRGB" needs 20 bytes, so
    // five characters are allocated and the trailing zero is stripped to leave four.
    const cmsUInt32Number bytes =
        cmsGetProfileInfo(handle, cmsInfoDescription, "en", "US", nullptr, 0);
    // Fewer than two characters can hold at most the terminator, so the profile counts as having
    // no description.
    if (bytes < sizeof(wchar_t) * 2) return {};
    std::wstring name(bytes / sizeof(wchar_t), L'\0');
    cmsGetProfileInfo(handle, cmsInfoDescription, "en", "US", name.data(), bytes);
    while (!name.empty() && name.back() == L'\0') name.pop_back();
    return name;
}

// The pixel format LittleCMS is told for a profile's side of a transform.
bool cmPixelFormat(const Profile& profile, cmsUInt32Number* format, bool* cmyk) {
    // The formats describe byte order in memory. On a little-endian machine the word 0xMMRRGGBB is
    // stored as B, G, R, M, hence BGRA; on a big-endian one it is stored as M, R, G, B, hence
    // ARGB.
    if (profile.isRGB()) {
        // A word 0xMMRRGGBB in memory: the mask byte rides along untouched.
        *format = std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;
        *cmyk = false;
        return true;
    }
    if (profile.isCMYK()) {
        *format = TYPE_CMYK_8;
        *cmyk = true;
        return true;
    }
    // A profile in another colour space can still be opened, but buildChain() refuses to build a
    // transform with it on either side.
    return false;
}

// Whether two profiles hold the same data but for when they were made (the
// header's date and profile identifier): the program's own sRGB as shipped
// and as made by the colour engine at run time.
bool sameProfileData(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // The length check also keeps the header offsets used below inside both buffers, and makes two
    // closed profiles, whose data is empty, compare as different.
    if (a.size() != b.size() || a.size() < kIccHeaderBytes) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Bytes 24 to 35 hold the 12-byte date and bytes 84 to 99 the 16-byte identifier. A
        // difference at byte 30 is ignored, while one at byte 36 makes the profiles differ.
        const bool made = (i >= 24 && i < 36) || (i >= 84 && i < 100);
        if (!made && a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

Profile::~Profile() { close(); }

// Both init() forms call this first, so a refused init() leaves the profile closed even if it was
// open before. Closing twice does no harm, because the handle is cleared.
void Profile::close() {
    if (mHandle) cmsCloseProfile(static_cast<cmsHPROFILE>(mHandle));
    mHandle = nullptr;
    mPath.clear();
    mName.clear();
    mData.clear();
    mHeader = IccHeader{};
}

// Expects a closed profile, since it overwrites mHandle without closing it. Members are set once
// both the header check and the colour engine have accepted the data, so a failure leaves them in
// their closed state.
bool Profile::openChecked(std::vector<uint8_t> data, std::string* error) {
    IccHeader header;
    if (!checkIccData(data.data(), data.size(), &header, error)) return false;
    cmsHPROFILE handle = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
    if (handle == nullptr) return cmRefuse(error, "the colour engine cannot read the profile");
    mHandle = handle;
    mHeader = header;
    // The bytes are kept exactly as they came in: dumpToBuffer() hands them out, and the display
    // code compares them to see whether two profiles are the same.
    mData = std::move(data);
    mName = cmProfileDescription(handle);
    return true;
}

bool Profile::init(const std::string& path, std::string* error) {
    close();
    if (path.empty() || path.size() > kMaxProfilePathBytes)
        return cmRefuse(error, "the profile's path is empty or too long");
    std::error_code failed;
    const std::filesystem::path file(path);
    // The overload with an error code reports a missing file through `failed` instead of throwing.
    // The size is checked before reading, so an oversized file is not loaded just to be refused.
    const auto bytes = std::filesystem::file_size(file, failed);
    if (failed) return cmRefuse(error, "the profile file cannot be read");
    if (bytes > kMaxProfileBytes) return cmRefuse(error, "the profile is too large");
    // Every new document opens the default profile: an unchanged file is
    // taken from memory.
    static auto* const kept = new Utility::KeptFiles(8);
    std::string read;
    // The size is checked again because the bytes read may not match the size asked for above, for
    // instance if the file grew in between.
    if (!kept->read(path, read) || read.size() > kMaxProfileBytes)
        return cmRefuse(error, "the profile file cannot be read");
    // Copied as bytes (one block copy, not a conversion of each character).
    const auto* first = reinterpret_cast<const uint8_t*>(read.data());
    if (!openChecked(std::vector<uint8_t>(first, first + read.size()), error)) return false;
    if (mName.empty()) {
        // openChecked() has already opened the handle by now, so refusing for the missing
        // description has to undo that.
        close();
        return cmRefuse(error, "the profile has no description");
    }
    mPath = path;
    return true;
}

// `buffer` must not point into this profile's own data(), because close() clears that before the
// copy is made. The path stays empty for a profile opened this way.
bool Profile::init(const uint8_t* buffer, size_t length, std::string* error) {
    close();
    if (buffer == nullptr || length == 0) return cmRefuse(error, "the profile data is empty");
    if (length > kMaxProfileBytes) return cmRefuse(error, "the profile is too large");
    return openChecked(std::vector<uint8_t>(buffer, buffer + length), error);
}

size_t Profile::dumpToBuffer(uint8_t* buffer, size_t length) const {
    if (!isOpen()) return 0;
    if (buffer != nullptr && length >= mData.size())
        std::copy(mData.begin(), mData.end(), buffer);
    return mData.size();
}

bool Profile::isProofingCapable() const {
    return isOpen() &&
           (mHeader.profileClass == kIccDisplayClass || mHeader.profileClass == kIccOutputClass);
}

ProfileDateTime Profile::calibrationDateTimeTag() const {
    return isOpen() ? mHeader.dateTime : ProfileDateTime{};
}

std::unique_ptr<Profile> createProfile() { return std::make_unique<Profile>(); }

const std::vector<uint8_t>& builtInRGBProfileData() {
    // Made on first use and kept for the life of the program. If the engine fails, the vector
    // stays empty, so callers have to check for that as cmOwnDisplay() does.
    static const std::vector<uint8_t>* data = [] {
        auto* made = new std::vector<uint8_t>();
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb == nullptr) return made;
        // The manager's default RGB name, so that a document in it and a
        // file that carries it are told apart from other profiles by name.
        if (cmsMLU* text = cmsMLUalloc(nullptr, 1)) {
            cmsMLUsetASCII(text, "en", "US", "sRGB IEC61966-2.1");
            cmsWriteTag(srgb, cmsSigProfileDescriptionTag, text);
            cmsMLUfree(text);
        }
        cmsUInt32Number bytes = 0;
        // The first save has no buffer and only reports the size. If the second one fails, the
        // vector is emptied so that zero bytes are not taken for a profile.
        if (cmsSaveProfileToMem(srgb, nullptr, &bytes) && bytes > 0) {
            made->resize(bytes);
            if (!cmsSaveProfileToMem(srgb, made->data(), &bytes)) made->clear();
        }
        cmsCloseProfile(srgb);
        return made;
    }();
    return *data;
}

namespace {

// The program's own sRGB as a display profile.
const Profile& cmOwnDisplay() {
    static const Profile* display = [] {
        auto* made = new Profile();
        const std::vector<uint8_t>& data = builtInRGBProfileData();
        // Without built-in data this profile stays closed, and buildChain() then refuses it as a
        // destination.
        if (!data.empty()) made->init(data.data(), data.size());
        return made;
    }();
    return *display;
}

// The monitors' display profiles, null for a monitor without one.
struct DisplayProfiles {
    // Indexed by monitor number, with the primary monitor at 0.
    std::vector<std::unique_ptr<Profile>> monitors;
    uint64_t generation = 0;
};

DisplayProfiles& cmDisplays() {
    static auto* displays = new DisplayProfiles();
    return *displays;
}

// Whether `data` serves as a display profile: an RGB profile that the
// colour engine can convert the program's sRGB into.
std::unique_ptr<Profile> cmDisplayProfile(const std::vector<uint8_t>& data, std::string& why) {
    auto profile = std::make_unique<Profile>();
    if (!profile->init(data.data(), data.size(), &why)) return nullptr;
    if (!profile->isRGB()) {
        why = "it is " + describeIccColourSpace(profile->colourSpace()) +
              ", and a monitor shows RGB";
        return nullptr;
    }
    // A profile can pass the header check and still lack what the engine needs for converting into
    // it. Building a trial transform finds that out now and not when a picture is to be shown.
    Transform probe;
    if (!probe.buildConvertTransform(cmOwnDisplay(), *profile, kLittleCmsEngine, 0)) {
        why = "the colour engine cannot convert into it";
        return nullptr;
    }
    return profile;
}

}  // namespace

// The reference lasts until the next setDisplayProfiles(), which destroys the profiles it
// replaces. With profiles {A, null}, monitor 1 falls back to A, and so does a monitor 5 that isn't
// listed.
const Profile& displayProfile(uint64_t monitor) {
    const std::vector<std::unique_ptr<Profile>>& monitors = cmDisplays().monitors;
    if (monitor < monitors.size() && monitors[size_t(monitor)]) return *monitors[size_t(monitor)];
    if (!monitors.empty() && monitors[0]) return *monitors[0];
    return cmOwnDisplay();
}

DisplayProfilesChange setDisplayProfiles(const std::vector<std::vector<uint8_t>>& monitors) {
    DisplayProfilesChange change;
    std::vector<std::unique_ptr<Profile>> made;
    for (const std::vector<uint8_t>& data : monitors) {
        std::string why;
        made.push_back(data.empty() ? nullptr : cmDisplayProfile(data, why));
        // Added for accepted and absent profiles too, as an empty string, so that the index in
        // `refused` is the monitor's number.
        change.refused.push_back(why);
    }
    // A monitor without a profile of its own shows through the one that
    // stands for it: only what each monitor shows through counts.
    DisplayProfiles& displays = cmDisplays();
    // The larger count covers monitors that were added or removed. Going from {A} to {A, null}
    // compares A, A with A, A and changes nothing; going from {A, B} to {A} turns monitor 1 from B
    // to A and counts as a change.
    const size_t count = std::max(made.size(), displays.monitors.size());
    std::vector<std::vector<uint8_t>> before;
    // The bytes are copied because the old profiles are destroyed when the new list is moved in
    // below.
    for (size_t i = 0; i < count; ++i) before.push_back(displayProfile(i).data());
    displays.monitors = std::move(made);
    for (size_t i = 0; i < count && !change.changed; ++i)
        change.changed = displayProfile(i).data() != before[i];
    // Moves on once per call, however many monitors changed. DocumentProofing compares this number
    // to find transforms that need rebuilding.
    if (change.changed) ++displays.generation;
    return change;
}

uint64_t displayProfilesGeneration() { return cmDisplays().generation; }

Transform::~Transform() { dispose(); }

// The monitor and the engine survive, so a later build with kNoMonitor still finds the monitor
// chosen before.
void Transform::dispose() {
    if (mHandle) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(mHandle));
    mHandle = nullptr;
    mIdentity = false;
}

bool Transform::buildChain(const Profile& source, const Profile* proofing,
                           const Profile& destination, uint32_t intent, uint32_t proofingIntent) {
    // The old transform goes first, so a refused build does not leave the previous one in use.
    dispose();
    cmsUInt32Number inFormat = 0, outFormat = 0;
    if (intent > 3 || proofingIntent > 3 || !source.isOpen() || !destination.isOpen() ||
        !cmPixelFormat(source, &inFormat, &mInputCMYK) ||
        !cmPixelFormat(destination, &outFormat, &mOutputCMYK))
        return false;
    // CMYK uses all four bytes for colour and has no mask byte to carry over, so the copy is asked
    // for between two RGB sides only.
    const bool keepMask = !mInputCMYK && !mOutputCMYK;
    // Best quality, and the chosen flags override the profiles' own.
    cmsUInt32Number flags = cmsFLAGS_HIGHRESPRECALC | (keepMask ? cmsFLAGS_COPY_ALPHA : 0);
    cmsHTRANSFORM made = nullptr;
    if (proofing) {
        if (!proofing->isOpen() || !proofing->isProofingCapable()) return false;
        // Without the soft-proofing flag LittleCMS ignores the proofing profile and makes a plain
        // transform from source to destination.
        made = cmsCreateProofingTransform(static_cast<cmsHPROFILE>(source.handle()), inFormat,
                                          static_cast<cmsHPROFILE>(destination.handle()),
                                          outFormat, static_cast<cmsHPROFILE>(proofing->handle()),
                                          intent, proofingIntent, flags | cmsFLAGS_SOFTPROOFING);
    } else {
        made = cmsCreateTransform(static_cast<cmsHPROFILE>(source.handle()), inFormat,
                                  static_cast<cmsHPROFILE>(destination.handle()), outFormat,
                                  intent, flags);
    }
    mHandle = made;
    return made != nullptr;
}

bool Transform::buildDisplayTransform(const Profile& source, uint64_t monitor, uint32_t intent) {
    if (monitor != kNoMonitor) mMonitor = monitor;
    const Profile& display = displayProfile(mMonitor);
    // The intent is tested here as well, so that an intent above 3 fails as it would in
    // buildChain().
    if (source.isRGB() && intent <= 3 && sameProfileData(source.data(), display.data())) {
        // The same profile: the display shows the pixels exactly as stored.
        dispose();
        mInputCMYK = mOutputCMYK = false;
        mIdentity = true;
        return true;
    }
    return buildChain(source, nullptr, display, intent, intent) && !mInputCMYK;
}

bool Transform::buildProofTransform(const Profile& source, const Profile& proofing,
                                    uint64_t monitor, uint32_t intent, uint32_t proofingIntent) {
    if (monitor != kNoMonitor) mMonitor = monitor;
    const Profile& display = displayProfile(mMonitor);
    // No shortcut for equal profiles here: even when the source matches the display, the colours
    // have to pass through the proofed device.
    return buildChain(source, &proofing, display, intent, proofingIntent) && !mInputCMYK;
}

bool Transform::buildConvertTransform(const Profile& source, const Profile& destination,
                                      uint32_t engine, uint32_t intent) {
    mEngine = engine;
    return buildChain(source, nullptr, destination, intent, intent);
}

bool Transform::buildConvertTransform(const Picture::ICMProfile& source, const Picture::ICMProfile& destination,
                                      uint32_t engine, uint32_t intent) {
    // The cast fails for an implementation of the interface other than Profile. The transform is
    // then disposed of, so that apply() does nothing instead of using an earlier conversion.
    const auto* from = dynamic_cast<const Profile*>(&source);
    const auto* to = dynamic_cast<const Profile*>(&destination);
    if (from == nullptr || to == nullptr) {
        dispose();
        return false;
    }
    return buildConvertTransform(*from, *to, engine, intent);
}

void Transform::apply(const void* in, size_t inRowBytes, void* out, size_t outRowBytes,
                      size_t width, size_t rows) const {
    if (mIdentity) {
        // In place the pixels are already right. Otherwise rows are copied one by one, because the
        // two sides may have different row lengths; padding after the pixels is not written.
        if (in != out && in && out)
            for (size_t r = 0; r < rows; ++r)
                std::copy_n(static_cast<const uint8_t*>(in) + r * inRowBytes, width * 4,
                            static_cast<uint8_t*>(out) + r * outRowBytes);
        return;
    }
    if (mHandle == nullptr || in == nullptr || out == nullptr || width == 0 || rows == 0) return;
    // A row must hold all its pixels: 100 pixels need at least 400 bytes on either side.
    if (inRowBytes < width * inputPixelBytes() || outRowBytes < width * outputPixelBytes()) return;
    // LittleCMS takes 32-bit counts, and the casts below would silently cut off larger values.
    if (width > UINT32_MAX || rows > UINT32_MAX || inRowBytes > UINT32_MAX ||
        outRowBytes > UINT32_MAX)
        return;
    // The two zeros are plane strides, which matter for planar layouts; these pixels are
    // interleaved.
    cmsDoTransformLineStride(static_cast<cmsHTRANSFORM>(mHandle), in, out,
                             cmsUInt32Number(width), cmsUInt32Number(rows),
                             cmsUInt32Number(inRowBytes), cmsUInt32Number(outRowBytes), 0, 0);
}

std::unique_ptr<Transform> createTransform(uint32_t engine) {
    return std::make_unique<Transform>(engine);
}

}  // namespace Zantiq::Orvella::ColorMgmt
