// LittleCMS 2 behind the picture model's colour profiles and transforms.
#include "picture/color_engine.h"

#include <lcms2.h>

#include <bit>

const std::wstring CMSManager::kDefaultRGBName = L"sRGB IEC61966-2.1";

CMSManager* CMSManager::instance() {
    static CMSManager manager;
    return &manager;
}

const std::vector<uint8_t>* CMSManager::profileData(const std::wstring& name) const {
    for (const auto& [known, data] : mProfiles)
        if (known == name) return &data;
    return nullptr;
}

bool CMSManager::hasProfile(const std::wstring& name) const {
    return name == kDefaultRGBName || profileData(name) != nullptr;
}

bool CMSManager::registerProfile(const std::wstring& name, const std::vector<uint8_t>& icc) {
    if (name.empty() || icc.empty()) return false;
    cmsHPROFILE probe = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (probe == nullptr) return false;
    const bool rgb = cmsGetColorSpace(probe) == cmsSigRgbData;
    cmsCloseProfile(probe);
    if (!rgb) return false;
    for (auto& [known, data] : mProfiles)
        if (known == name) {
            data = icc;
            return true;
        }
    mProfiles.emplace_back(name, icc);
    return true;
}

void CMSManager::ApplyTransform(const ICMTransform* transform, unsigned int* pixels,
                                size_t row_bytes, int rows) const {
    if (transform) transform->apply(pixels, row_bytes, rows);
}

ICMProfile::ICMProfile() = default;

ICMProfile::~ICMProfile() {
    if (mHandle) cmsCloseProfile(static_cast<cmsHPROFILE>(mHandle));
}

bool ICMProfile::init(const std::wstring& name) {
    if (mHandle) cmsCloseProfile(static_cast<cmsHPROFILE>(mHandle));
    mHandle = nullptr;
    mName.clear();
    if (name.empty() || name == CMSManager::kDefaultRGBName) {
        mHandle = cmsCreate_sRGBProfile();
    } else if (const auto* data = CMSManager::instance()->profileData(name)) {
        mHandle = cmsOpenProfileFromMem(data->data(), cmsUInt32Number(data->size()));
    }
    if (mHandle) mName = name;
    return mHandle != nullptr;
}

int ICMProfile::release() {
    const int left = --mReferences;
    if (left <= 0) delete this;
    return left;
}

ICMProfile* createICMProfile() { return new ICMProfile(); }

ICMTransform::ICMTransform() = default;

ICMTransform::~ICMTransform() {
    if (mHandle) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(mHandle));
}

bool ICMTransform::buildConvertTransform(ICMProfile* from, ICMProfile* to, unsigned int,
                                         unsigned int intent) {
    if (mHandle) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(mHandle));
    mHandle = nullptr;
    if (from == nullptr || to == nullptr || !from->valid() || !to->valid() || intent > 3)
        return false;
    // A pixel word 0xMMRRGGBB in memory: the mask byte rides along untouched.
    constexpr cmsUInt32Number kFormat =
        std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;
    mHandle = cmsCreateTransform(static_cast<cmsHPROFILE>(from->handle()), kFormat,
                                 static_cast<cmsHPROFILE>(to->handle()), kFormat, intent,
                                 cmsFLAGS_COPY_ALPHA);
    return mHandle != nullptr;
}

void ICMTransform::apply(unsigned int* pixels, size_t row_bytes, int rows) const {
    if (mHandle == nullptr || pixels == nullptr || rows <= 0) return;
    const cmsUInt32Number perRow = cmsUInt32Number(row_bytes / 4);
    cmsDoTransformLineStride(static_cast<cmsHTRANSFORM>(mHandle), pixels, pixels, perRow,
                             cmsUInt32Number(rows), cmsUInt32Number(row_bytes),
                             cmsUInt32Number(row_bytes), 0, 0);
}

int ICMTransform::release() {
    const int left = --mReferences;
    if (left <= 0) delete this;
    return left;
}

ICMTransform* createICMTransform() { return new ICMTransform(); }
