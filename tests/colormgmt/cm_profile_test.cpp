// Colour profiles opened from files and memory, their ICC data copied out
// unchanged, and the display, proof and convert transforms built from them.
#include "colormgmt/cm_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

// Passing a null pointer to cmsWriteTag deletes the tag, so the result is an ordinary sRGB profile
// that differs in having no description to take a name from.
std::vector<uint8_t> profileWithoutDescription() {
    cmsHPROFILE made = cmsCreate_sRGBProfile();
    cmsWriteTag(made, cmsSigProfileDescriptionTag, nullptr);
    return cm_test::savedProfile(made);
}

class CmProfileFiles : public ::testing::Test {
protected:
    // The stream is a temporary, destroyed at the end of its statement, so the data is flushed and
    // the file closed before the path is returned for opening.
    std::string write(const std::string& name, const std::vector<uint8_t>& data) {
        const std::filesystem::path file = mFolder / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return file.string();
    }
    // The test's own name is part of the folder name, so tests of this fixture do not meet each
    // other's files.
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("cm_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }
    // googletest runs this even when a fatal assertion has ended the test body early, so the
    // folder goes away on failure too.
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::filesystem::path mFolder;
};

TEST_F(CmProfileFiles, OpensFromAFileWithItsPathNameAndData) {
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    const std::string path = write("wide.icc", wide);
    auto profile = ColorMgmt::createProfile();
    std::string error;
    ASSERT_TRUE(profile->init(path, &error)) << error;
    EXPECT_EQ(profile->path(), path);
    EXPECT_EQ(profile->name(), L"Wide test RGB");
    EXPECT_TRUE(profile->isRGB());
    EXPECT_FALSE(profile->isCMYK());
    EXPECT_TRUE(profile->isProofingCapable());
    // Compares the whole byte vector, so a profile parsed and written out again with any
    // difference would fail here.
    EXPECT_EQ(profile->data(), wide);

    // Opening again closes what was held first.
    ASSERT_TRUE(profile->init(write("press.icc", cm_test::cmykProfile()), &error)) << error;
    EXPECT_EQ(profile->name(), L"Test CMYK press");
    EXPECT_TRUE(profile->isCMYK());
    EXPECT_FALSE(profile->isRGB());
}

TEST_F(CmProfileFiles, RefusedFilesLeaveTheProfileClosed) {
    std::vector<uint8_t> cut = cm_test::srgbProfile();
    // Only the tail is dropped: the size field at the start of the header still states the full
    // length, which the file no longer has.
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> engineRefuses = cm_test::srgbProfile();
    // Sound sizes and tag table, but a colour-space field no engine knows.
    cm_test::putWord(engineRefuses, 16, 0x00000001u);
    // The paths are built while the array is initialised, so the files exist before the loop
    // starts. The nameless profile is refused here although the same bytes open from memory in the
    // next test: only a file needs a description. The 1100-character name is far beyond the 255
    // that common file systems allow for one component.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing file", (mFolder / "absent.icc").string()},
        {"folder", mFolder.string()},
        {"cut short", write("cut.icc", cut)},
        {"not a profile", write("text.icc", std::vector<uint8_t>(400, 'a'))},
        {"no description", write("nameless.icc", profileWithoutDescription())},
        {"path too long", (mFolder / std::string(1100, 'p')).string()},
        {"empty path", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto profile = ColorMgmt::createProfile();
        // A good profile is opened first, so the checks below show that a failed init closes what
        // was held. On a fresh object they would pass even if init left the old state in place.
        // The temporary behind the pointer lives until the full expression ends, so it outlasts
        // the call.
        ASSERT_TRUE(profile->init(cm_test::srgbProfile().data(), cm_test::srgbProfile().size()));
        std::string error;
        EXPECT_FALSE(profile->init(c.path, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(profile->isOpen());
        EXPECT_TRUE(profile->path().empty());
        EXPECT_TRUE(profile->name().empty());
        // With no buffer the call returns the size needed, which is zero for a closed profile.
        EXPECT_EQ(profile->dumpToBuffer(nullptr, 0), 0u);
        EXPECT_FALSE(profile->isRGB());
        EXPECT_EQ(profile->calibrationDateTimeTag(), ColorMgmt::ProfileDateTime{});
    }
}

TEST(CmProfile, MemoryAcceptsANamelessProfileAndCopiesItsBytes) {
    const std::vector<uint8_t> nameless = profileWithoutDescription();
    auto profile = ColorMgmt::createProfile();
    // Memory input has no path and may lack a description, so both strings stay empty while the
    // open still succeeds.
    ASSERT_TRUE(profile->init(nameless.data(), nameless.size()));
    EXPECT_TRUE(profile->name().empty());
    EXPECT_TRUE(profile->path().empty());

    const std::vector<uint8_t> srgb = cm_test::srgbProfile();
    {
        // The source vector dies at the end of this block, before anything is dumped, so the later
        // comparison holds only if the profile keeps its own copy of the bytes.
        std::vector<uint8_t> freed = srgb;
        ASSERT_TRUE(profile->init(freed.data(), freed.size()));
    }
    const size_t size = profile->dumpToBuffer(nullptr, 0);
    // Fatal on purpose: the next line computes size - 1, which would wrap to a huge allocation if
    // the size were zero.
    ASSERT_EQ(size, srgb.size());
    // One byte too few is the closest miss. The 0xAB fill makes a partial copy visible, and the
    // return value is still the full size, so a caller can allocate and try again.
    std::vector<uint8_t> shorter(size - 1, 0xAB);
    EXPECT_EQ(profile->dumpToBuffer(shorter.data(), shorter.size()), size);
    EXPECT_EQ(shorter, std::vector<uint8_t>(size - 1, 0xAB)) << "a short buffer is left alone";
    std::vector<uint8_t> copy(size);
    EXPECT_EQ(profile->dumpToBuffer(copy.data(), copy.size()), size);
    EXPECT_EQ(copy, srgb);
}

// The mask is the top byte of a pixel word: 0x11FF0000 gives 0x11. The colour is in the lower 24
// bits.
uint32_t cmMask(uint32_t word) { return word >> 24; }

TEST(CmTransform, ConvertsBetweenRgbProfilesKeepingTheMask) {
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile(), wideData = cm_test::wideRgbProfile();
    ColorMgmt::Profile srgb, wide;
    ASSERT_TRUE(srgb.init(srgbData.data(), srgbData.size()));
    ASSERT_TRUE(wide.init(wideData.data(), wideData.size()));
    // A signature other than LittleCMS's own: the build still succeeds, and the transform reports
    // the signature it was given.
    const uint32_t engine = ColorMgmt::iccSignature('t', 'e', 's', 't');
    auto transform = ColorMgmt::createTransform();
    ASSERT_TRUE(transform->buildConvertTransform(srgb, wide, engine, 1));
    EXPECT_EQ(transform->getColorEngine(), engine);
    // Two rows with padding between them: the padding is not touched.
    uint32_t rows[2][3] = {{0x11FF0000u, 0x8000FF00u, 0xDEADBEEFu}, {0xFF808080u, 0x00FFFFFFu, 0xDEADBEEFu}};
    // The stride is in bytes and the width in pixels: each row is 12 bytes, of which 2 pixels, or
    // 8 bytes, are converted in place. The third word is the padding.
    transform->apply(&rows[0][0], sizeof rows[0], 2, 2);
    EXPECT_EQ(cmMask(rows[0][0]), 0x11u);
    EXPECT_EQ(cmMask(rows[0][1]), 0x80u);
    EXPECT_EQ(cmMask(rows[1][0]), 0xFFu);
    EXPECT_EQ(cmMask(rows[1][1]), 0x00u);
    EXPECT_NE(rows[0][0] & 0xFFFFFFu, 0xFF0000u) << "sRGB red is not wide-gamut red";
    // This pixel has a mask of zero and its colour is still expected to be white, so the mask must
    // not be multiplied into the colour.
    EXPECT_EQ(rows[1][1] & 0xFFFFFFu, 0xFFFFFFu) << "white stays white";
    EXPECT_EQ(rows[0][2], 0xDEADBEEFu);
    EXPECT_EQ(rows[1][2], 0xDEADBEEFu);
}

TEST(CmTransform, ConvertsRgbToCmykAndBack) {
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile(), cmykData = cm_test::cmykProfile();
    ColorMgmt::Profile srgb, cmyk;
    ASSERT_TRUE(srgb.init(srgbData.data(), srgbData.size()));
    ASSERT_TRUE(cmyk.init(cmykData.data(), cmykData.size()));
    ColorMgmt::Transform toCmyk, toRgb;
    ASSERT_TRUE(toCmyk.buildConvertTransform(srgb, cmyk, ColorMgmt::kLittleCmsEngine, 0));
    ASSERT_TRUE(toRgb.buildConvertTransform(cmyk, srgb, ColorMgmt::kLittleCmsEngine, 0));
    EXPECT_TRUE(toCmyk.outputIsCMYK());
    EXPECT_TRUE(toRgb.inputIsCMYK());
    const uint32_t rgb[2] = {0xFFFFFFFFu, 0xFF000000u};  // white, black
    // Four bytes for each pixel with black last, so inks[3] is the black of the white pixel and
    // inks[7] that of the black one. Larger values mean more ink.
    uint8_t inks[8] = {};
    // This overload takes separate source and destination buffers, each with its own stride in
    // bytes, then the width and height.
    toCmyk.apply(rgb, sizeof rgb, inks, sizeof inks, 2, 1);
    EXPECT_LT(inks[3], 20) << "white takes little black";
    EXPECT_GT(inks[7], 200) << "black takes much black";
    uint32_t back[2] = {};
    toRgb.apply(inks, sizeof inks, back, sizeof back, 2, 1);
    // Only the order is checked, on the lowest byte: the trip through the press profile need not
    // return the exact colours, but white must stay lighter than black.
    EXPECT_GT(back[0] & 0xFF, back[1] & 0xFF);
    // A CMYK document cannot be shown directly.
    ColorMgmt::Transform display;
    EXPECT_FALSE(display.buildDisplayTransform(cmyk, ColorMgmt::kNoMonitor, 0));
}

TEST(CmTransform, DisplayAndProofTransformsAndTheirRefusals) {
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile(), cmykData = cm_test::cmykProfile();
    // The profile named closed is never initialised; it serves below as the proof profile and as
    // the source that must be refused.
    ColorMgmt::Profile srgb, cmyk, closed;
    ASSERT_TRUE(srgb.init(srgbData.data(), srgbData.size()));
    ASSERT_TRUE(cmyk.init(cmykData.data(), cmykData.size()));

    ColorMgmt::Transform display;
    ASSERT_TRUE(display.buildDisplayTransform(srgb, 2, 0));
    EXPECT_EQ(display.monitor(), 2u);
    ASSERT_TRUE(display.buildDisplayTransform(srgb, ColorMgmt::kNoMonitor, 0));
    // The second build succeeds without naming a monitor, so the 2 from the first build has to
    // survive it.
    EXPECT_EQ(display.monitor(), 2u) << "no monitor keeps the stored one";
    uint32_t grey = 0x7F406080u;
    display.apply(&grey, 4, 1, 1);
    EXPECT_EQ(grey, 0x7F406080u) << "sRGB on the sRGB display is unchanged";

    ColorMgmt::Transform proof;
    // The last two arguments are the rendering intent and the proofing intent, in the order
    // cmsCreateProofingTransform takes them.
    ASSERT_TRUE(proof.buildProofTransform(srgb, cmyk, ColorMgmt::kNoMonitor, 0, 1));
    uint32_t blue = 0xFF0000FFu;
    proof.apply(&blue, 4, 1, 1);
    EXPECT_NE(blue, 0xFF0000FFu) << "the naive press cannot print pure blue";
    EXPECT_EQ(cmMask(blue), 0xFFu);

    // A failed build leaves no transform: applying it changes nothing.
    EXPECT_FALSE(proof.buildProofTransform(srgb, closed, ColorMgmt::kNoMonitor, 0, 1));
    // The same object held a working transform a moment ago, so this shows that a failed build
    // drops the old one instead of keeping it.
    EXPECT_FALSE(proof.isBuilt());
    uint32_t kept = 0x12345678u;
    proof.apply(&kept, 4, 1, 1);
    EXPECT_EQ(kept, 0x12345678u);
    ColorMgmt::Profile scanner;
    std::vector<uint8_t> scannerData = srgbData;
    // Offset 12 of an ICC header is the device class, and scnr marks an input device. The rest
    // stays as it was, so the profile opens normally and only the proof is refused.
    cm_test::putWord(scannerData, 12, ColorMgmt::iccSignature('s', 'c', 'n', 'r'));
    ASSERT_TRUE(scanner.init(scannerData.data(), scannerData.size()));
    EXPECT_FALSE(proof.buildProofTransform(srgb, scanner, ColorMgmt::kNoMonitor, 0, 1))
        << "an input profile cannot be proofed";
    // ICC intents run from 0 to 3, so 4 is the first value past the end, and 0xFFFFFFFF is what -1
    // becomes as an unsigned number.
    for (uint32_t intent : {4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(intent);
        ColorMgmt::Transform refused;
        EXPECT_FALSE(refused.buildConvertTransform(srgb, cmyk, ColorMgmt::kLittleCmsEngine, intent));
        EXPECT_FALSE(refused.buildDisplayTransform(srgb, ColorMgmt::kNoMonitor, intent));
    }
    ColorMgmt::Transform fromClosed;
    EXPECT_FALSE(fromClosed.buildConvertTransform(closed, srgb, ColorMgmt::kLittleCmsEngine, 0));
}

// The display and proof transforms end in the profile given for their
// monitor: a monitor without one of its own shows through the primary
// monitor's, and one whose profile cannot serve a display (not RGB, not a
// profile) stays sRGB, with the reason. Only a change of what a monitor
// shows through counts as a change.
TEST(CmTransform, DisplayTransformsEndInTheMonitorsProfiles) {
    // The display profiles are shared by the whole process. A destructor puts them back even when
    // a fatal assertion returns early, so later tests start from sRGB again.
    struct Reset {
        ~Reset() { ColorMgmt::setDisplayProfiles({}); }
    } reset;
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile(), wideData = cm_test::wideRgbProfile(),
                               cmykData = cm_test::cmykProfile();
    ColorMgmt::Profile srgb, wide, cmyk;
    ASSERT_TRUE(srgb.init(srgbData.data(), srgbData.size()));
    ASSERT_TRUE(wide.init(wideData.data(), wideData.size()));
    ASSERT_TRUE(cmyk.init(cmykData.data(), cmykData.size()));
    const uint32_t colour = 0x7FC86428u;
    // The colour as LittleCMS shows sRGB on the wide monitor, directly and
    // proofed through the press.
    const cmsUInt32Number format = TYPE_BGRA_8;
    // Without the alpha flag LittleCMS leaves the destination's alpha byte alone, here zero, and
    // the whole-word comparisons below would fail on the mask 0x7F.
    const cmsUInt32Number flags = cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_COPY_ALPHA;
    uint32_t onWide = 0, proofedOnWide = 0;
    cmsHTRANSFORM peer = cmsCreateTransform(srgb.handle(), format, wide.handle(), format, 0, flags);
    ASSERT_NE(peer, nullptr);
    cmsDoTransform(peer, &colour, &onWide, 1);
    cmsDeleteTransform(peer);
    peer = cmsCreateProofingTransform(srgb.handle(), format, wide.handle(), format, cmyk.handle(), 0, 1,
                                      flags | cmsFLAGS_SOFTPROOFING);
    ASSERT_NE(peer, nullptr);
    cmsDoTransform(peer, &colour, &proofedOnWide, 1);
    cmsDeleteTransform(peer);
    // Guards the test itself: if the wide monitor showed this colour unchanged, the checks below
    // could not tell it from sRGB.
    ASSERT_NE(onWide & 0xFFFFFFu, colour & 0xFFFFFFu);
    // Builds a new transform on each call, so it uses the display profiles set at that moment. The
    // build is checked with EXPECT because a fatal assertion cannot return from a lambda that
    // yields a value.
    auto shown = [&](uint64_t monitor, bool proofed = false) {
        ColorMgmt::Transform display;
        const bool built = proofed ? display.buildProofTransform(srgb, cmyk, monitor, 0, 1)
                                   : display.buildDisplayTransform(srgb, monitor, 0);
        EXPECT_TRUE(built);
        uint32_t pixel = colour;
        display.apply(&pixel, 4, 1, 1);
        return pixel;
    };
    EXPECT_EQ(shown(0), colour) << "sRGB while no monitor's profile is given";

    // Later counts are relative to this one, since earlier tests in the same process may already
    // have moved it.
    const uint64_t start = ColorMgmt::displayProfilesGeneration();
    // The position in the list is the monitor number: the primary, 0, has no profile and monitor 1
    // has the wide one.
    ColorMgmt::DisplayProfilesChange change = ColorMgmt::setDisplayProfiles({{}, wideData});
    EXPECT_TRUE(change.changed);
    // There is one entry for each monitor given. An empty string means no refusal, and giving no
    // profile at all is not a refusal.
    EXPECT_EQ(change.refused, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(ColorMgmt::displayProfilesGeneration(), start + 1);
    EXPECT_EQ(ColorMgmt::displayProfile(1).name(), L"Wide test RGB");
    EXPECT_EQ(shown(0), colour);
    EXPECT_EQ(shown(1), onWide);
    EXPECT_EQ(shown(1, true), proofedOnWide);
    EXPECT_EQ(shown(5), colour) << "a monitor beyond the list shows through the primary's";
    // The same list again changes nothing shown, so the generation must stand still as well.
    EXPECT_FALSE(ColorMgmt::setDisplayProfiles({{}, wideData}).changed);
    EXPECT_EQ(ColorMgmt::displayProfilesGeneration(), start + 1);
    // The primary monitor's stands for every monitor without its own.
    EXPECT_TRUE(ColorMgmt::setDisplayProfiles({wideData}).changed);
    EXPECT_EQ(shown(0), onWide);
    EXPECT_EQ(shown(3), onWide);
    EXPECT_EQ(shown(3, true), proofedOnWide);
    EXPECT_FALSE(ColorMgmt::setDisplayProfiles({wideData, {}}).changed) << "the second shows through it still";

    // The wide profile was in effect until now. All three entries are refused, each for its own
    // reason, so every monitor falls back to sRGB, and that counts as a change.
    change = ColorMgmt::setDisplayProfiles({cmykData, {1, 2, 3}, cm_test::greyProfile()});
    EXPECT_TRUE(change.changed) << "back to sRGB";
    ASSERT_EQ(change.refused.size(), 3u);
    EXPECT_EQ(change.refused[0], "it is a CMYK profile, and a monitor shows RGB");
    EXPECT_FALSE(change.refused[1].empty());
    EXPECT_EQ(change.refused[2], "it is a grey profile, and a monitor shows RGB");
    for (uint64_t monitor : {0, 1, 2}) EXPECT_EQ(shown(monitor), colour) << monitor;
    // The list differs from the refused one before it, but both leave the monitors at sRGB, so no
    // change is reported.
    EXPECT_FALSE(ColorMgmt::setDisplayProfiles({}).changed) << "sRGB, as it was";
}

}  // namespace
