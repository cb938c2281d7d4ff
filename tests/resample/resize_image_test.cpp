/*
 * Checks the resize of pictures, whole documents and shapes, from the rounding of one side up to
 * the undoable step. A document resize takes the current main canvas, scales its planes together
 * with the layers' sizes, positions and bounds, and reports its scale to the registered recorder.
 * A size outside the permitted range is refused with one message and leaves no undo step. The
 * fixture registers its own message keeper and scale keeper and clears both slots before its
 * members go away.
 */
#include "resample/resize_image.h"

#include <cmath>
#include <limits>

#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "resample/pixel_loads.h"
#include "resample_fixture.h"
#include "resources/alerts.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Resample = Zantiq::Orvella::Resample;

namespace {

// Keeps every message shown instead of showing it.
class KeptMessages : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(text);
        return 1;
    }
    // Keyed messages are kept as a fixed marker, so they count in texts like the plain ones.
    signed char showKeyedMessage(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&) override {
        texts.emplace_back(L"keyed");
        return 1;
    }
    std::vector<std::wstring> texts;
};

class KeptScales : public Resample::IResizeRecording {
public:
    void rec_resize_image(double scale) override { scales.push_back(scale); }
    std::vector<double> scales;
};

class ResizeImageTest : public SamplingTest {
protected:
    void SetUp() override {
        SamplingTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&messages);
        Registered<Resample::IResizeRecording>::set(&recorded);
    }
    void TearDown() override {
        Registered<Resample::IResizeRecording>::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        SamplingTest::TearDown();
    }
    KeptMessages messages;
    KeptScales recorded;
};

// A result of 0 stands for a side that cannot be used. NaN and infinity have to end there too,
// since neither gives a usable pixel count.
TEST(ResizeSides, NewSidesRoundAndStayWithinADocument) {
    struct Case {
        int side;
        double scale;
        int want;
    } cases[] = {
        {100, 0.5, 50},
        {3, 0.5, 2}, // 1.5 rounds up
        {4000, 2.0, 8000},
        {16382, 1.0, 16382},
        {9000, 2.0, 0}, // beyond the largest side
        {1, 0.1, 0},    // below one pixel
        {100, 0.0, 0},
        {100, -2.0, 0},
        {100, std::numeric_limits<double>::quiet_NaN(), 0},
        {100, std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Resample::scaled_side(c.side, c.scale), c.want) << c.side << " x " << c.scale;
}

TEST_F(ResizeImageTest, PictureWithoutUndoTakesTheResampledPlanes) {
    // All sixteen words are equal, so averaging must return the same word, top byte included; any
    // other value would point to a rounding or channel error.
    Picture::picture* p = Picture(4, 4, std::vector<unsigned int>(16, 0x20C8C8C8u));
    ASSERT_TRUE(resize_image(p, 0.5, true));
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(p->width, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Word(p, x, y), 0x20C8C8C8u);
}

TEST_F(ResizeImageTest, DocumentWithLayersIsResizedAsOneUndoableStep) {
    Picture::canvas* c = Document(10, 20, 0x00102030u);
    c->resolution = 72.0f;
    Picture::layer* l = Layer(c, 0x00FF0000u);
    // A 4 x 6 layer placed at (h 4, v 3).
    l->height = 4;
    l->width = 6;
    l->h = 4;
    l->v = 3;
    // The rectangle is top, left, bottom, right and has to agree with the fields above: 3 + 4 = 7
    // and 4 + 6 = 10.
    l->bounds = Rect{3, 4, 7, 10};
    ASSERT_TRUE(resize_the_image(2.0));
    EXPECT_EQ(c->height, 20);
    EXPECT_EQ(c->width, 40);
    EXPECT_EQ(c->bounds.right, 40);
    EXPECT_EQ(l->height, 8);
    EXPECT_EQ(l->width, 12);
    EXPECT_EQ(l->h, 8);
    EXPECT_EQ(l->v, 6);
    EXPECT_EQ(l->bounds.bottom, 14);
    // Column 39 of row 19 is the last pixel of the 40 x 20 result, so this also shows that the
    // planes were filled to their end.
    EXPECT_EQ(load_pixel(c, 39, 19), 0x00102030u);
    EXPECT_EQ(load_pixel(l, 11, 7), 0x00FF0000u);
    EXPECT_TRUE(c->changes);
    EXPECT_EQ(recorded.scales, std::vector<double>{2.0});
    // Undo must take the layer back along with the canvas, and redo must bring both forward again.
    Picture::undo(false);
    EXPECT_EQ(c->height, 10);
    EXPECT_EQ(c->width, 20);
    EXPECT_EQ(l->height, 4);
    EXPECT_EQ(l->h, 4);
    EXPECT_EQ(l->bounds.right, 10);
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
    Picture::redo();
    EXPECT_EQ(c->width, 40);
    EXPECT_EQ(l->width, 12);
}

TEST_F(ResizeImageTest, SizesBeyondADocumentAreRefusedWithAMessage) {
    Picture::canvas* c = Document(10, 9000);
    // 2.0 fails on the width, 9000 * 2 = 18000 against a limit of 16382. 0.01 fails on the height,
    // as 10 * 0.01 is a tenth of a pixel although the width would still be 90.
    for (double scale : {2.0, 0.0, -1.0, 0.01, std::numeric_limits<double>::quiet_NaN()}) {
        messages.texts.clear();
        EXPECT_FALSE(resize_the_image(scale)) << scale;
        EXPECT_EQ(messages.texts.size(), 1u) << scale;
        EXPECT_EQ(c->width, 9000);
        EXPECT_EQ(c->get_latest_undo(), nullptr);
    }
    EXPECT_TRUE(recorded.scales.empty());
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_FALSE(resize_the_image(1.5)); // no document to resize
}

TEST_F(ResizeImageTest, ShapePointsScaleAndTheClosingCopyFollows) {
    Picture::shape s;
    s.point_count = 2;
    // Room for three records of ten words: two points and the closing copy of the first, which
    // starts out zeroed.
    s.points = NewHandleClear(Size(3 * 10 * sizeof(int32_t)));
    ASSERT_NE(s.points, nullptr);
    auto* words = reinterpret_cast<int32_t*>(*s.points);
    // The extra 1 in the lowest bit makes each scaled coordinate end in one half, so truncating
    // and rounding give different results.
    for (int i = 0; i < 20; ++i) words[i] = (i + 1) * 0x10000 + 1;
    // 0x18000 is 1.5 in 16.16 fixed point. Word 1 goes from 131073 to 196609.5 and is stored as
    // 196609.
    resize_shape(&s, 0x18000);
    EXPECT_EQ(words[0], 0x10001);               // not a coordinate
    EXPECT_EQ(words[1], int32_t(0x20001 * 1.5)); // truncated
    EXPECT_EQ(words[7], 8 * 0x10000 + 1);
    EXPECT_EQ(words[11], int32_t((12 * 0x10000 + 1) * 1.5));
    for (int k = 0; k < 10; ++k) EXPECT_EQ(words[20 + k], words[k]);
}

} // namespace
