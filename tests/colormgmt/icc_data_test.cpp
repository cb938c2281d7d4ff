// The ICC data checks: sound profiles pass with their header read, and every
// kind of damaged size, signature and tag table is refused before the colour
// engine would see it.
#include "colormgmt/icc_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

TEST(IccData, SoundProfilesPassWithTheirHeader) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        uint32_t space;
        uint32_t profileClass;
    };
    const Case cases[] = {
        {"sRGB", cm_test::srgbProfile(), ColorMgmt::kIccRgbSpace, ColorMgmt::kIccDisplayClass},
        {"wide RGB", cm_test::wideRgbProfile(), ColorMgmt::kIccRgbSpace,
         ColorMgmt::kIccDisplayClass},
        {"CMYK", cm_test::cmykProfile(), ColorMgmt::kIccCmykSpace, ColorMgmt::kIccOutputClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorMgmt::IccHeader header;
        std::string error;
        ASSERT_TRUE(ColorMgmt::checkIccData(c.data.data(), c.data.size(), &header, &error))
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
    const size_t firstTag = ColorMgmt::kIccHeaderBytes + 4;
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
        ColorMgmt::IccHeader header;
        header.tagCount = 77;
        std::string error;
        EXPECT_FALSE(ColorMgmt::checkIccData(data.data(), data.size(), &header, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(header.tagCount, 77u) << "a refused profile leaves the header as it was";
    }
    EXPECT_FALSE(ColorMgmt::checkIccData(nullptr, 0, nullptr, nullptr));
}

// The bytes of a profile of `size` bytes in a block of `block` bytes (the
// bytes past the profile zero), with `tags` tags each of `tagLength` bytes
// at the end of the tag table; the table's entries are written even where
// they lie past the profile.
std::vector<uint8_t> madeProfile(size_t size, uint32_t tags, size_t block = 0, uint32_t tagLength = 0) {
    std::vector<uint8_t> data(std::max(size, block), 0);
    const size_t tableEnd = ColorMgmt::kIccHeaderBytes + 4 + size_t(tags) * ColorMgmt::kIccTagEntryBytes;
    const auto put = [&](size_t at, uint32_t value) {
        if (at + 4 <= data.size()) cm_test::putWord(data, at, value);
    };
    put(0, uint32_t(size));
    put(36, ColorMgmt::iccSignature('a', 'c', 's', 'p'));
    put(ColorMgmt::kIccHeaderBytes, tags);
    for (uint32_t tag = 0; tag < tags; ++tag) {
        const size_t entry = ColorMgmt::kIccHeaderBytes + 4 + size_t(tag) * ColorMgmt::kIccTagEntryBytes;
        put(entry, ColorMgmt::iccSignature('t', 'a', 'g', char('0' + tag % 10)));
        put(entry + 4, uint32_t(tableEnd));
        put(entry + 8, tagLength);
    }
    return data;
}

// The largest profile and the most tags pass; a byte or a tag more is
// refused with the reason.
TEST(IccData, TheLargestProfileAndTheMostTagsPass) {
    const size_t most = ColorMgmt::kMaxProfileBytes;
    const uint32_t tags = ColorMgmt::kMaxIccTags;
    const struct {
        size_t size;
        uint32_t tags;
        const char* refusal; // null: passes
    } cases[] = {
        {most, 1, nullptr},
        {most + 1, 1, "too large"},
        {ColorMgmt::kIccHeaderBytes + 4 + 12 * size_t(tags), tags, nullptr},
        {ColorMgmt::kIccHeaderBytes + 4 + 12 * size_t(tags + 1), tags + 1, "tag count is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.tags << " tags");
        const std::vector<uint8_t> data = madeProfile(c.size, c.tags);
        ColorMgmt::IccHeader header;
        std::string error;
        const bool passed = ColorMgmt::checkIccData(data.data(), data.size(), &header, &error);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(passed) << error;
            EXPECT_EQ(header.size, c.size);
            EXPECT_EQ(header.tagCount, c.tags);
            continue;
        }
        EXPECT_FALSE(passed);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

// Damage at the exact boundary of each part, on data of exactly the damaged
// size inside a larger block (so that a check off by a few bytes reads on
// and gives another reason): a header without all of its tag count, a tag
// table ending 1 to 12 bytes past the data, and tags that begin inside the
// header or the tag table or end past the data.
TEST(IccData, DamageAtEachBoundaryIsRefusedForItsOwnReason) {
    const size_t header = ColorMgmt::kIccHeaderBytes;
    const size_t tableEnd = header + 4 + 2 * ColorMgmt::kIccTagEntryBytes; // two tags
    struct Case {
        std::string what;
        std::vector<uint8_t> data;
        size_t size;
        const char* refusal; // null: passes
    };
    std::vector<Case> cases;
    for (size_t size = header; size < header + 4; ++size) {
        std::vector<uint8_t> data = madeProfile(size, 1, 256);
        cm_test::putWord(data, header, 1);
        cases.push_back({"a header and " + std::to_string(size - header) + " bytes of its tag count", data, size,
                         "shorter than an ICC header"});
    }
    for (size_t past = 1; past <= ColorMgmt::kIccTagEntryBytes; ++past)
        cases.push_back({"a tag table ending " + std::to_string(past) + " bytes past the data",
                         madeProfile(tableEnd - past, 2, 256), tableEnd - past, "tag table runs past its end"});
    cases.push_back({"a tag table ending at the data's end", madeProfile(tableEnd, 2, 256), tableEnd, nullptr});
    const struct {
        uint32_t offset, length;
        const char* refusal;
    } tags[] = {
        {uint32_t(header), 0, "outside its data"},       // at the tag count
        {uint32_t(header + 4), 0, "outside its data"},   // at the first entry
        {uint32_t(tableEnd - 1), 1, "outside its data"}, // the table's last byte
        {uint32_t(tableEnd), 8, nullptr},                // just after the table, to the end
        {uint32_t(tableEnd), 9, "outside its data"},
        {uint32_t(tableEnd + 8), 0, nullptr},
        {uint32_t(tableEnd + 8), 1, "outside its data"},
    };
    for (const auto& t : tags) {
        std::vector<uint8_t> data = madeProfile(tableEnd + 8, 2, 256);
        cm_test::putWord(data, header + 4 + 12 + 4, t.offset);
        cm_test::putWord(data, header + 4 + 12 + 8, t.length);
        cases.push_back({"a tag at " + std::to_string(t.offset) + " of " + std::to_string(t.length) + " bytes", data,
                         tableEnd + 8, t.refusal});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorMgmt::IccHeader read;
        read.tagCount = 77;
        std::string error;
        const bool passed = ColorMgmt::checkIccData(c.data.data(), c.size, &read, &error);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(passed) << error;
            continue;
        }
        EXPECT_FALSE(passed);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        EXPECT_EQ(read.tagCount, 77u);
    }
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
        ColorMgmt::IccHeader header;
        EXPECT_TRUE(ColorMgmt::checkIccData(data.data(), data.size(), &header, nullptr));
        return header.dateTime;
    };
    const auto first = stamp(2019, 12, 31, 23, 59, 59);
    EXPECT_EQ(first, (ColorMgmt::ProfileDateTime{2019u * 65536 + 12, 31u * 65536 + 23,
                                                 59u * 65536 + 59}));
    EXPECT_LT(first, stamp(2020, 1, 1, 0, 0, 0));
    EXPECT_LT(stamp(2020, 1, 1, 0, 0, 0), stamp(2020, 1, 1, 0, 0, 1));
}

// A colour space is told by its name, or by its printable code without
// trailing spaces; a code with a byte no one can read is unknown.
TEST(IccData, AColourSpaceIsToldByItsNameOrItsPrintableCode) {
    const struct {
        uint32_t space;
        const char* told;
    } cases[] = {
        {ColorMgmt::kIccRgbSpace, "an RGB profile"},
        {ColorMgmt::kIccCmykSpace, "a CMYK profile"},
        {ColorMgmt::iccSignature('Y', 'C', 'C', ' '), "a profile of the colour space \"YCC\""},
        {ColorMgmt::iccSignature('H', 'V', ' ', ' '), "a profile of the colour space \"HV\""},
        {ColorMgmt::iccSignature('~', '2', 'C', 'L'), "a profile of the colour space \"~2CL\""},
        {ColorMgmt::iccSignature('A', 'B', '\x7F', 'C'), "a profile of an unknown colour space"},
        {ColorMgmt::iccSignature('A', '\x1F', 'C', 'D'), "a profile of an unknown colour space"},
        {ColorMgmt::iccSignature('A', 'B', 'C', '\xE9'), "a profile of an unknown colour space"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorMgmt::describeIccColourSpace(c.space), c.told) << std::hex << c.space;
}

}  // namespace
