// Small ICC profiles made with LittleCMS for the colour-management tests: an
// sRGB profile, a wide-gamut RGB display profile, a grey profile and a naive
// CMYK printer profile, each as the bytes a file or document would carry.
#pragma once

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace cm_test {

inline std::vector<uint8_t> savedProfile(cmsHPROFILE profile) {
    std::vector<uint8_t> data;
    cmsUInt32Number bytes = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &bytes)) {
        data.resize(bytes);
        if (!cmsSaveProfileToMem(profile, data.data(), &bytes)) data.clear();
    }
    // The header's creation date (bytes 24 to 35) is the clock's second when
    // the profile was made: a fixed one makes the same profile the same bytes
    // however long a test runs between two makings.
    if (data.size() >= 36) {
        const uint8_t date[12] = {0x07, 0xE6, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}; // 2022-01-01 00:00:00
        std::copy(date, date + 12, data.begin() + 24);
    }
    if (profile) cmsCloseProfile(profile);
    return data;
}

// Writes a profile's bytes into `folder` as `name`; the file's path.
inline std::string putProfile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& data) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
}

// Gives a profile the description its name is read from.
inline void describe(cmsHPROFILE profile, const char* description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

inline std::vector<uint8_t> srgbProfile() { return savedProfile(cmsCreate_sRGBProfile()); }

// Adobe-RGB-like primaries with gamma 2.2, class 'mntr'.
inline std::vector<uint8_t> wideRgbProfile(const char* description = "Wide test RGB") {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE made = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    describe(made, description);
    return savedProfile(made);
}

// A grey display profile with gamma 2.2.
inline std::vector<uint8_t> greyProfile(const char* description = "Test grey") {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE made = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    describe(made, description);
    return savedProfile(made);
}

namespace detail {
inline cmsInt32Number labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    // Lab in, naive CMYK out: lightness to black, a and b to the inks.
    const double l = in[0] / 65535.0, a = in[1] / 65535.0 - 0.5, b = in[2] / 65535.0 - 0.5;
    const double k = 1.0 - l;
    out[0] = cmsUInt16Number(std::clamp(0.5 - a, 0.0, 1.0) * l * 65535);
    out[1] = cmsUInt16Number(std::clamp(0.5 + a, 0.0, 1.0) * l * 65535);
    out[2] = cmsUInt16Number(std::clamp(0.5 + b, 0.0, 1.0) * l * 65535);
    out[3] = cmsUInt16Number(k * 65535);
    return 1;
}
inline cmsInt32Number cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    const double k = in[3] / 65535.0;
    const double inks = (in[0] + in[1] + in[2]) / (3 * 65535.0);
    out[0] = cmsUInt16Number(std::clamp(1.0 - k - inks * 0.3, 0.0, 1.0) * 65535);
    out[1] = cmsUInt16Number(std::clamp(0.5 + (in[1] - in[0]) / 65535.0 * 0.25, 0.0, 1.0) * 65535);
    out[2] = cmsUInt16Number(std::clamp(0.5 + (in[2] - in[1]) / 65535.0 * 0.25, 0.0, 1.0) * 65535);
    return 1;
}
}  // namespace detail

// A printer profile ('prtr', CMYK, Lab connection) with small tables.
inline std::vector<uint8_t> cmykProfile(const char* description = "Test CMYK press") {
    cmsHPROFILE made = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(made, 2.1);
    cmsSetDeviceClass(made, cmsSigOutputClass);
    cmsSetColorSpace(made, cmsSigCmykData);
    cmsSetPCS(made, cmsSigLabData);
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, detail::cmykToLab, nullptr, 0);
    cmsPipelineInsertStage(toLab, cmsAT_END, clut);
    cmsPipeline* fromLab = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage* back = cmsStageAllocCLut16bit(nullptr, 9, 3, 4, nullptr);
    cmsStageSampleCLut16bit(back, detail::labToCmyk, nullptr, 0);
    cmsPipelineInsertStage(fromLab, cmsAT_END, back);
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
        cmsWriteTag(made, tag, toLab);
    for (cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag})
        cmsWriteTag(made, tag, fromLab);
    cmsPipelineFree(toLab);
    cmsPipelineFree(fromLab);
    describe(made, description);
    cmsWriteTag(made, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return savedProfile(made);
}

inline void putWord(std::vector<uint8_t>& data, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace cm_test
