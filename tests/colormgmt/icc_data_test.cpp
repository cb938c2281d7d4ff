// The ICC data checks: sound profiles pass with their header read, and every
// kind of damaged size, signature and tag table is refused before the colour
// engine would see it.
#include "colormgmt/icc_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_profiles.h"

namespace ColorManagement = Zantiq::Orvella::ColorManagement;

namespace {

TEST(IccData, SoundProfilesPassWithTheirHeader) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        uint32_t space;
        uint32_t profileClass;
    };
    const Case cases[] = {
        {"sRGB", cm_test::srgbProfile(), ColorManagement::kIccRgbSpace, ColorManagement::kIccDisplayClass},
        {"wide RGB", cm_test::wideRgbProfile(), ColorManagement::kIccRgbSpace,
         ColorManagement::kIccDisplayClass},
        {"CMYK", cm_test::cmykProfile(), ColorManagement::kIccCmykSpace, ColorManagement::kIccOutputClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorManagement::IccHeader header;
        std::string error;
        ASSERT_TRUE(ColorManagement::checkIccData(c.data.data(), c.data.size(), &header, &error))
            << error;
        EXPECT_EQ(header.size, c.data.size());
        EXPECT_EQ(header.colourSpace, c.space);
        EXPECT_EQ(header.profileClass, c.profileClass);
        EXPECT_GT(header.tagCount, 0u);
    }
}

TEST(IccData, DamagedDataIsRefusedWithAReason) {
    const std::vector<uint8_t> sound = cm_test::srgbProfile();
    ASSERT_GT(sound.size(), 200u);
    const size_t firstTag = ColorManagement::kIccHeaderBytes + 4;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& d) { d.clear(); }},
        {"header only", [](std::vector<uint8_t>& d) { d.resize(100); }},
        {"cut short", [](std::vector<uint8_t>& d) { d.resize(d.size() - 1); }},
        {"size field too large",
         [](std::vector<uint8_t>& d) { cm_test::putWord(d, 0, uint32_t(d.size() + 1)); }},
        {"size field huge", [](std::vector<uint8_t>& d) { cm_test::putWord(d, 0, 0xFFFFFFF0u); }},
        {"no signature", [](std::vector<uint8_t>& d) { d[36] = 'x'; }},
        {"no tags", [](std::vector<uint8_t>& d) { cm_test::putWord(d, 128, 0); }},
        {"tag count past the end",
         [](std::vector<uint8_t>& d) { cm_test::putWord(d, 128, uint32_t(d.size() / 12)); }},
        {"tag count huge", [](std::vector<uint8_t>& d) { cm_test::putWord(d, 128, 0xFFFFFFFFu); }},
        {"tag past the end",
         [&](std::vector<uint8_t>& d) { cm_test::putWord(d, firstTag + 4, uint32_t(d.size())); }},
        {"tag length wraps",
         [&](std::vector<uint8_t>& d) { cm_test::putWord(d, firstTag + 8, 0xFFFFFFFFu); }},
        {"tag inside the table",
         [&](std::vector<uint8_t>& d) { cm_test::putWord(d, firstTag + 4, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = sound;
        c.damage(data);
        ColorManagement::IccHeader header;
        header.tagCount = 77;
        std::string error;
        EXPECT_FALSE(ColorManagement::checkIccData(data.data(), data.size(), &header, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(header.tagCount, 77u) << "a refused profile leaves the header as it was";
    }
    EXPECT_FALSE(ColorManagement::checkIccData(nullptr, 0, nullptr, nullptr));
}

TEST(IccData, DateTimeWordsOrderChronologically) {
    std::vector<uint8_t> data = cm_test::srgbProfile();
    auto stamp = [&](uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                     uint16_t second) {
        const uint16_t fields[6] = {year, month, day, hour, minute, second};
        for (int i = 0; i < 6; ++i) {
            data[size_t(24 + 2 * i)] = uint8_t(fields[i] >> 8);
            data[size_t(25 + 2 * i)] = uint8_t(fields[i]);
        }
        ColorManagement::IccHeader header;
        EXPECT_TRUE(ColorManagement::checkIccData(data.data(), data.size(), &header, nullptr));
        return header.dateTime;
    };
    const auto first = stamp(2019, 12, 31, 23, 59, 59);
    EXPECT_EQ(first, (ColorManagement::ProfileDateTime{2019u * 65536 + 12, 31u * 65536 + 23,
                                                 59u * 65536 + 59}));
    EXPECT_LT(first, stamp(2020, 1, 1, 0, 0, 0));
    EXPECT_LT(stamp(2020, 1, 1, 0, 0, 0), stamp(2020, 1, 1, 0, 0, 1));
}

}  // namespace
