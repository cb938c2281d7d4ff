// The art material suite: buffer records are checked before a byte moves
// and fill exactly their rectangle, the pattern is read through the clone
// fetch with the clone state given back as it was, the weave lock pairs
// with its unlock, and the gradient rectangle is read before it is replaced.
#include <gtest/gtest.h>

#include <vector>

#include "content/types/gradient_ramp.h"
#include "layers/layers_fixture.h"
#include "masks/clone_span.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "plugins/host/art_material_suite.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// Supplies the current pattern that the suite reads. While the pointer is null the pattern calls
// answer kXqzNoDocument.
class PatternLibrary : public Picture::IMediaState {
public:
    Picture::picture* GetCurrentPatternFromLibrary() override { return pattern; }
    Picture::picture* pattern = nullptr;
};

// A clone state that names a source of its own.
class FixedCloneSource : public Masks::ICloneSpanSource {
public:
    // Only the source is filled in, the rest keeps its defaults. With a null source this is a
    // registered state that has nothing to clone from.
    Masks::clone_span_state state() override {
        Masks::clone_span_state s;
        s.source = source;
        return s;
    }
    Picture::picture* source = nullptr;
};

class ArtMaterialSuiteTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        // Registering returns the previous object, which TearDown puts back; otherwise the slot
        // would point at a library member destroyed with the fixture.
        before = Registered<Picture::IMediaState>::set(&library);
    }
    void TearDown() override {
        Registered<Picture::IMediaState>::set(before);
        // The scraps are disposed of only after the library holding the pattern is out of its
        // slot, and before the base fixture is torn down.
        for (Picture::layer* l : scraps) dispose_picture(l);
        LayersTest::TearDown();
    }
    // A 2 x 2 pattern of four colours that tiles.
    Picture::picture* Pattern() {
        Picture::layer* p = Picture::make_picture_scrap(2, 2, 0xFF000000u, false);
        scraps.push_back(p);
        p->is_pattern = true;
        p->pattern_type = 1;
        // The four pixels differ in their low byte, 1 to 4 in reading order, so a result shows
        // which tile pixel it came from.
        const uint32_t rows[2][2] = {{0xFF000001u, 0xFF000002u}, {0xFF000003u, 0xFF000004u}};
        for (int v = 0; v < 2; ++v) EXPECT_TRUE(tile_store::put_row(p->pixel_db.get(), v, 0, 2, rows[v]));
        return p;
    }
    const XqzArtMaterialSuite& suite = art_material_suite_functions();
    PatternLibrary library;
    Picture::IMediaState* before = nullptr;
    std::vector<Picture::layer*> scraps;
};

TEST_F(ArtMaterialSuiteTest, BufferRecordsAreCheckedAndFillOnlyTheirRectangle) {
    uint32_t words[8];
    struct Case {
        const char* what;
        XqzRect rect;
        bool buffer;
        int32_t result;
    };
    // Rectangles are given as top, left, bottom, right. A right edge at or before the left is
    // refused, and so is a height of zero, but a top below the bottom is accepted and covers no
    // pixels.
    const Case cases[] = {
        {"no buffer", {0, 0, 1, 1}, false, kXqzBadParameter},
        {"no width", {0, 3, 1, 3}, true, kXqzBadParameter},
        {"no height", {2, 0, 2, 4}, true, kXqzBadParameter},
        {"right left of left", {0, 4, 1, 1}, true, kXqzBadParameter},
        {"top below bottom", {5, 0, 1, 4}, true, kXqzNoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(std::begin(words), std::end(words), 0xABABABABu);
        AM4Data data{c.rect, c.buffer ? words : nullptr};
        EXPECT_EQ(suite.GetGrad(&data), c.result);
        EXPECT_EQ(suite.GetWeave(&data), c.result == kXqzNoError ? kXqzNoDocument : c.result)
            << "an inverted rectangle starts no weave";
        for (uint32_t w : words) EXPECT_EQ(w, 0xABABABABu);
    }
    EXPECT_EQ(suite.GetGrad(nullptr), kXqzBadParameter);
    // The second byte is a guard: the rectangle from (4, 7) to (5, 8) covers one pixel.
    uint8_t grain[2] = {0xAB, 0xAB};
    AM1Data one{{4, 7, 5, 8}, grain};
    EXPECT_EQ(suite.GetPaper(&one), kXqzNoError);
    EXPECT_EQ(grain[1], 0xAB) << "a 1 x 1 rectangle fills one byte";
    // Two rows of three use words 0 to 5, so word 6 is the first that must keep its filling.
    AM4Data two_rows{{0, 0, 2, 3}, words};
    std::fill(std::begin(words), std::end(words), 0xABABABABu);
    EXPECT_EQ(suite.GetGrad(&two_rows), kXqzNoError);
    EXPECT_EQ(words[6], 0xABABABABu) << "2 rows of 3";
}

// The pattern is read through the clone fetch, tiled; afterwards the clone
// state is the one registered before (also none).
TEST_F(ArtMaterialSuiteTest, PatternsReadTiledAndLeaveTheCloneSourceAsItWas) {
    uint32_t row[5] = {};
    // One row, the second, and columns 0 to 4. On the 2 x 2 tile that reads 3, 4, 3, 4, 3.
    AM4Data data{{1, 0, 2, 5}, row};
    int16_t height = 0, width = 0;
    EXPECT_EQ(suite.GetPattern(&data), kXqzNoDocument);
    EXPECT_EQ(suite.GetPatternSize(&height, &width), kXqzNoDocument);
    library.pattern = Pattern();
    FixedCloneSource clone;
    // First with no clone state registered, then with one whose source is null. The pattern's
    // pixels must come back both times, and the same registration must be in place afterwards.
    for (Masks::ICloneSpanSource* registered : {static_cast<Masks::ICloneSpanSource*>(nullptr),
                                                static_cast<Masks::ICloneSpanSource*>(&clone)}) {
        Masks::CloneSpanSource::set(registered);
        ASSERT_EQ(suite.GetPattern(&data), kXqzNoError);
        EXPECT_EQ(std::vector<uint32_t>(row, row + 5),
                  (std::vector<uint32_t>{0xFF000003u, 0xFF000004u, 0xFF000003u, 0xFF000004u, 0xFF000003u}));
        EXPECT_EQ(Masks::CloneSpanSource::isRegistered() ? &Masks::CloneSpanSource::get() : nullptr, registered);
    }
    // The last round left the local object registered; it has to leave the slot before it goes out
    // of scope.
    Masks::CloneSpanSource::set(nullptr);
    ASSERT_EQ(suite.GetPatternSize(&height, &width), kXqzNoError);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(width, 2);
}

TEST_F(ArtMaterialSuiteTest, ClonesNeedASourceAndColoursComeWithTheirMaskByte) {
    uint32_t row[2] = {};
    AM4Data data{{0, 0, 1, 2}, row};
    // With nothing registered there is no source to read, so both clone calls are refused before
    // the buffer matters.
    EXPECT_EQ(suite.GetClone(&data), kXqzNoDocument);
    EXPECT_EQ(suite.GetCloneLum(&data), kXqzNoDocument);
    FixedCloneSource clone;
    clone.source = Pattern();
    Masks::CloneSpanSource::set(&clone);
    EXPECT_EQ(suite.GetClone(&data), kXqzNoError);
    // The second word is column 1 of the top row, with its top byte 0xFF intact.
    EXPECT_EQ(row[1], 0xFF000002u);
    Masks::CloneSpanSource::set(nullptr);
    uint32_t main = 0, background = 0;
    EXPECT_EQ(suite.GetCurrentColor(&main), kXqzNoError);
    EXPECT_EQ(suite.GetBackGroundColor(&background), kXqzNoError);
    EXPECT_EQ(main, 0xFF000000u) << "the headless colours: black on white";
    EXPECT_EQ(background, 0xFFFFFFFFu);
    EXPECT_EQ(suite.GetCurrentColor(nullptr), kXqzBadParameter);
}

TEST_F(ArtMaterialSuiteTest, WeaveLocksPairWithUnlocksAndTheGradientRectangleIsReadFirst) {
    const XqzRect empty{0, 0, 0, 5}, area{0, 0, 4, 4};
    EXPECT_EQ(suite.WeaveLock(&empty), kXqzBadParameter);
    EXPECT_EQ(suite.WeaveLock(nullptr), kXqzBadParameter);
    // The two refused locks above must not count as held, so there is nothing to release yet.
    EXPECT_EQ(suite.WeaveUnlock(), kXqzBadParameter);
    ASSERT_EQ(suite.WeaveLock(&area), kXqzNoError);
    // Sixteen words for the 4 x 4 area and one guard word behind them.
    uint32_t words[17];
    std::fill(std::begin(words), std::end(words), 0xABABABABu);
    AM4Data data{area, words};
    EXPECT_EQ(suite.GetWeave(&data), kXqzNoError) << "read from the weave held open";
    EXPECT_NE(words[15], 0xABABABABu);
    EXPECT_EQ(words[16], 0xABABABABu);
    EXPECT_EQ(suite.WeaveUnlock(), kXqzNoError);
    EXPECT_EQ(suite.WeaveUnlock(), kXqzBadParameter) << "a second unlock holds nothing";

    // The suite works on this shared ramp, so the test can prepare its fields directly and see the
    // effect of a call in them.
    auto& ramp = Zantiq::Orvella::Content::GradientRamp();
    ramp.totrect = Rect{1, 2, 3, 4};
    ramp.gseedx = 7;
    ramp.gseedy = 9;
    // Both pointers may be null: the call succeeds, reports nothing and leaves the rectangle
    // alone.
    EXPECT_EQ(suite.GetSetGradRect(nullptr, nullptr), kXqzNoError);
    EXPECT_EQ(ramp.totrect.bottom, 3);
    const XqzRect replacement{10, 20, 30, 60};
    XqzRect old{};
    // With both pointers given, the old rectangle 1, 2, 3, 4 must be copied out before 10, 20, 30,
    // 60 takes its place. The seed values are non-zero so that a reset would show.
    EXPECT_EQ(suite.GetSetGradRect(&replacement, &old), kXqzNoError);
    EXPECT_EQ(old.top, 1);
    EXPECT_EQ(old.left, 2);
    EXPECT_EQ(old.bottom, 3);
    EXPECT_EQ(old.right, 4);
    EXPECT_EQ(ramp.totrect.left, 20);
    EXPECT_EQ(ramp.totrect.right, 60);
    EXPECT_EQ(ramp.gseedx, 7) << "the seed point is given back";
    EXPECT_EQ(ramp.gseedy, 9);
}

} // namespace
