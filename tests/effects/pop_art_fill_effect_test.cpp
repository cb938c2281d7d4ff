// Pop Art Fill: the grain from the shipped "Pop Art Presets" library repeats
// fixed to the target and leaves the installed paper alone; each pixel
// follows the contrast curve between the two colours; a run without a source
// or without any grain stops and changes nothing; values out of range are
// refused before any work; a whole run through the manager is one undo step
// and records token 275.
#include "effects_fixture.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/paper.h"
#include "content/types/paper_grain.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "platform/strings/string_conversions.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

namespace Content = Zantiq::Orvella::Content;

constexpr uint32_t kDark = 0x00102030u, kLight = 0x00F0E0D0u;

class PopArtFillTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        lent = Content::ContentOfProgram().folders.lend(&contents);
    }
    void TearDown() override {
        Content::ContentOfProgram().folders.lend(lent);
        EffectsTest::TearDown();
    }
    // The program's content folder: the shipped one, or a scratch folder
    // holding a "Pop Art Presets" library of one paper whose grain is `value`
    // everywhere (none for a negative value).
    void UseContent(const std::string& resources) {
        const Content::ContentRoots roots{utf8_to_w(scratch.folder("app") + "/"),
                                          utf8_to_w(resources + "/"),
                                          utf8_to_w(scratch.folder("data") + "/")};
        ASSERT_EQ(contents.Initialize(roots, Content::kResetNone), 0);
    }
    std::string EvenGrainContent(int value) {
        const std::string resources = scratch.folder("resources-" + std::to_string(value));
        if (value >= 0) {
            Content::Paper paper(L"Even");
            const std::vector<unsigned char> grain(size_t(12) * 10, (unsigned char)value);
            EXPECT_TRUE(paper.AssignGrain(grain.data(), 12, 10));
            paper.Save(utf8_to_w(scratch.folder("resources-" + std::to_string(value) +
                                                                 "/Pop Art Presets") + "/"),
                       L"Default.paper");
        }
        return resources;
    }
    static Fx::EsotericaPopArtFillArguments Record(int16_t source, float contrast) {
        Fx::EsotericaPopArtFillArguments a;
        a.using_ = source;
        a.contrast = contrast;
        a.first_colour = kDark;
        a.second_colour = kLight;
        return a;
    }
    // One pass of a fresh effect over the whole of `c`.
    static bool Pass(Fx::EsotericaPopArtFillEffect& effect, Picture::canvas* c, Fx::EsotericaPopArtFillArguments& a) {
        a.init(c);
        Rect r{0, 0, c->height, c->width};
        return effect.execute(&a, &r, false, false, false);
    }

    orvella_test::ScratchFolder scratch{"orvella-popart-"};
    Content::ContentsManager contents;
    Content::ContentsManager* lent = nullptr;
};

TEST_F(PopArtFillTest, TheShippedGrainRepeatsFixedToTheTargetAndLeavesTheInstalledPaperAlone) {
    UseContent(orvella_test::resources_dir());
    const unsigned char* installed = Content::Grains().paper.body;
    Fx::EsotericaPopArtFillEffect effect;
    Fx::EsotericaPopArtFillArguments a;
    effect.setRunValues(a);
    effect.loadPopArtFillPattern();
    ASSERT_TRUE(effect.hasGrain()) << "the program ships the library";
    const int rows = effect.grainRows(), columns = effect.grainColumns();
    ASSERT_GT(rows, 0);
    ASSERT_GT(columns, 8);
    EXPECT_EQ(Content::Grains().paper.body, installed) << "the installed paper grain is not rebuilt";

    // A run across the tile's right edge and one at negative columns read the
    // same values as the runs inside it.
    std::vector<unsigned char> across(10), tail(3), head(7), negative(10);
    effect.popArtGrainGet(5, columns - 3, 10, across.data());
    effect.popArtGrainGet(5, columns - 3, 3, tail.data());
    effect.popArtGrainGet(5, 0, 7, head.data());
    EXPECT_EQ(std::vector<unsigned char>(across.begin(), across.begin() + 3), tail);
    EXPECT_EQ(std::vector<unsigned char>(across.begin() + 3, across.end()), head);
    effect.popArtGrainGet(5 - 3 * rows, -3 - 2 * columns, 10, negative.data());
    EXPECT_EQ(negative, across) << "rows and columns wrap to non-negative ones";

    // Twice the scale, twice the tile; the inversion is the run's.
    const size_t width = size_t(columns);
    std::vector<unsigned char> plain(width), inverted(width);
    a.inverted = false;
    effect.setRunValues(a);
    effect.loadPopArtFillPattern();
    effect.popArtGrainGet(0, 0, columns, plain.data());
    a.inverted = true;
    effect.setRunValues(a);
    effect.loadPopArtFillPattern();
    effect.popArtGrainGet(0, 0, columns, inverted.data());
    EXPECT_NE(plain, inverted);
    a.scale = 2.0f;
    effect.setRunValues(a);
    effect.loadPopArtFillPattern();
    EXPECT_EQ(effect.grainColumns(), 2 * columns);
    EXPECT_EQ(effect.grainRows(), 2 * rows);
}

TEST_F(PopArtFillTest, EachPixelFollowsTheContrastCurveAndKeepsItsMaskByte) {
    // A grain of 15 everywhere adds 15 to every luminance.
    UseContent(EvenGrainContent(15));
    const uint32_t mid = Utility::mix_colors(kDark, kLight, 128 * 257);
    const struct {
        int grey;
        float contrast;
        uint32_t expected;
    } cases[] = {
        {245, 3.0f, kLight}, // t 260: light
        {255, 3.0f, kLight}, // far past it
        {230, 3.0f, mid},    // t 245: the midpoint
        {231, 3.0f,
         Utility::mix_colors(kDark, kLight, 137 * 257)}, // one step up: 9 steps of the blend
        {216, 3.0f, Utility::mix_colors(kDark, kLight, 2 * 257)}, // t 231
        {215, 3.0f, kDark},                                       // t 230: dark
        {0, 3.0f, kDark},
        {0, 0.0f, mid}, // no contrast: the middle blend everywhere
        {255, 0.0f, mid},
        {230, 4.0f, mid},
        {231, 4.0f, Utility::mix_colors(kDark, kLight, 144 * 257)}, // 16 steps a level
    };
    Picture::canvas* c = Shown(1, int(std::size(cases)));
    Image pixels;
    for (const auto& k : cases)
        pixels.push_back(uint32_t(k.grey) * 0x010101u | (pixels.size() % 2 ? 0xFF000000u : 0x5A000000u));
    for (float contrast : {3.0f, 0.0f, 4.0f}) {
        Write(c, pixels);
        Fx::EsotericaPopArtFillEffect effect;
        auto a = Record(Fx::kPopArtImage, contrast);
        ASSERT_TRUE(Pass(effect, c, a));
        std::vector<unsigned char> grain(pixels.size());
        effect.popArtGrainGet(0, 0, int(grain.size()), grain.data());
        ASSERT_EQ(grain, std::vector<unsigned char>(grain.size(), 15)) << "the premise: an even grain";
        const Image out = Read(c);
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (cases[i].contrast != contrast) continue;
            EXPECT_EQ(out[i], cases[i].expected | (pixels[i] & 0xFF000000u))
                << "grey " << cases[i].grey << " contrast " << contrast;
        }
    }
}

TEST_F(PopArtFillTest, ARunWithoutASourceOrWithoutAnyGrainStopsAndChangesNothing) {
    Picture::canvas* c = Shown(6, 9);
    const Image before = Noise(9, 6, 3);
    const struct {
        const char* what;
        int grain;
        int16_t source;
    } cases[] = {
        {"the separator", 15, Fx::kPopArtSeparator},
        {"a channel that is not there", 15, int16_t(Fx::kPopArtFirstChannel + 2)},
        {"no grain library at all", -1, Fx::kPopArtImage},
        {"no grain library, the gradient", -1, Fx::kPopArtGradient},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        contents = Content::ContentsManager();
        UseContent(EvenGrainContent(k.grain));
        Write(c, before);
        Fx::EsotericaPopArtFillEffect effect;
        auto a = Record(k.source, 3.0f);
        EXPECT_FALSE(Pass(effect, c, a));
        EXPECT_EQ(Read(c), before);
        EXPECT_FALSE(effect.hasGrain() && k.grain < 0);
    }

    // A grain once built stays when the library goes away.
    contents = Content::ContentsManager();
    UseContent(EvenGrainContent(15));
    Fx::EsotericaPopArtFillEffect effect;
    auto a = Record(Fx::kPopArtImage, 3.0f);
    Write(c, before);
    ASSERT_TRUE(Pass(effect, c, a));
    const Image first = Read(c);
    contents = Content::ContentsManager();
    UseContent(EvenGrainContent(-1));
    Write(c, before);
    EXPECT_TRUE(Pass(effect, c, a));
    EXPECT_EQ(Read(c), first);
}

// The gradient laid over the rectangle and the clone source give the
// luminance instead of the pixels themselves.
TEST_F(PopArtFillTest, TheGradientAndTheCloneSourceGiveTheLuminance) {
    UseContent(EvenGrainContent(15));
    Picture::canvas* c = Shown(20, 64);
    const Image grey(size_t(64) * 20, 0x00808080u);
    for (int16_t source : {Fx::kPopArtGradient, Fx::kPopArtCloneSource}) {
        SCOPED_TRACE(source);
        Write(c, grey);
        Fx::EsotericaPopArtFillEffect effect;
        auto a = Record(source, 3.0f);
        ASSERT_TRUE(Pass(effect, c, a));
        const Image out = Read(c);
        for (uint32_t p : out) {
            const uint32_t colour = p & 0x00FFFFFFu;
            EXPECT_TRUE(colour == kDark || colour == kLight || (colour >> 16) > 0x10) << std::hex << p;
        }
    }
}

TEST_F(PopArtFillTest, ValuesOutOfRangeAreRefusedBeforeAnyWorkAndRecordNothing) {
    UseContent(EvenGrainContent(15));
    Picture::canvas* c = Shown(4, 5);
    const Image before = Noise(5, 4, 11);
    const float nan = std::nanf("");
    const struct {
        float scale, contrast;
        bool valid;
    } cases[] = {
        {0.25f, 0.0f, true}, {2.0f, 4.0f, true},  {0.24f, 3.0f, false}, {2.01f, 3.0f, false},
        {1.0f, -0.01f, false}, {1.0f, 4.01f, false}, {nan, 3.0f, false}, {1.0f, nan, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.scale << " " << k.contrast);
        Write(c, before);
        Fx::EsotericaPopArtFillEffect effect;
        auto a = Record(Fx::kPopArtImage, k.contrast);
        a.scale = k.scale;
        EXPECT_EQ(effect.acceptsArguments(&a), k.valid);
        EXPECT_EQ(Pass(effect, c, a), k.valid);
        if (!k.valid) EXPECT_EQ(Read(c), before);
        orvella_test::RecordingChannel channel;
        EXPECT_TRUE(effect.record(&a));
        EXPECT_EQ(channel.bytes().empty(), !k.valid);
    }
}

TEST_F(PopArtFillTest, AWholeRunIsOneUndoStepAndRecordsItsToken) {
    UseContent(orvella_test::resources_dir());
    ASSERT_NE(manager->findEffect(Fx::kPopArtFillName), nullptr) << "registered by name";
    Picture::canvas* c = Shown(30, 40);
    const Image before = Noise(40, 30, 5);
    Write(c, before);
    const int steps = Steps(c);
    Fx::EsotericaPopArtFillArguments a;
    std::vector<unsigned char> bytes;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(manager->createEffect(Fx::kPopArtFillName, &a, false, Fx::kPopArtFillToken));
        EXPECT_TRUE(manager->executeEffect(&a));
        EXPECT_TRUE(manager->executeEffect(&a)) << "a second pass starts from the untouched pixels";
        EXPECT_TRUE(manager->recordEffect(&a));
        manager->deleteEffect();
        bytes = channel.bytes();
    }
    const Image after = Read(c);
    EXPECT_NE(after, before);
    for (uint32_t p : after) {
        EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF) << std::hex << p << ": black, (255, 255, 254) or a blend of them";
    }
    EXPECT_EQ(Steps(c), steps + 1);
    // Header (275, 0, 28), source, scale, the two colours as 0x00RRGGBB, the
    // invert flag and the contrast, big-endian.
    const std::vector<unsigned char> header{0x01, 0x13, 0, 0, 0, 0, 0, 28};
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 28, bytes.end() - 20), header);
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 10, bytes.end() - 6), (std::vector<unsigned char>{0, 0xFF, 0xFF, 0xFE}));
    Picture::undo(true, true);
    EXPECT_EQ(Read(c), before);
}

} // namespace
} // namespace effects_test
