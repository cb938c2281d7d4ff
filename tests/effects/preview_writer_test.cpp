// The preview writer: a large source starts centred, a small one at the top
// left with white around it, panning stops at the edges, a short pass leaves
// white rows, the row padding, a null picture, the frame width limit, and the
// classic set-up installing its two pixel maps.
#include "effects_fixture.h"

#include "effects/preview_writer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

class PreviewWriterTest : public EffectsTest {
protected:
    void TearDown() override {
        Fx::prev_term_pix_buf();
        EffectsTest::TearDown();
    }
};

TEST_F(PreviewWriterTest, ALargeSourceStartsCentredAndPansUpToItsEdges) {
    Picture::canvas* c = Shown(800, 1000);
    Fx::PreviewWriter& w = Fx::preview_writer();
    const Rect source{0, 0, 800, 1000}, frame{0, 0, 200, 300};
    ASSERT_TRUE(w.initPixBuf(c, source, frame, false, false, false));
    EXPECT_EQ(w.xoff(), 350);
    EXPECT_EQ(w.yoff(), 300);
    w.mouseDown(Point{0, 0}, Point{5000, 5000}); // dragged far right and down
    EXPECT_EQ(w.xoff(), 0);
    EXPECT_EQ(w.yoff(), 0);
    w.mouseDown(Point{0, 0}, Point{-5000, -5000});
    EXPECT_EQ(w.xoff(), 700) << "the visible area stays inside the source";
    EXPECT_EQ(w.yoff(), 600);
    Picture::picture* shown = nullptr;
    Rect r{};
    w.clipRect(&shown, &r, false);
    EXPECT_EQ(shown, c);
    EXPECT_EQ(r.left, 700);
    EXPECT_EQ(r.bottom, 800);
}

TEST_F(PreviewWriterTest, ASmallSourceSitsTopLeftWithWhiteAroundIt) {
    Picture::canvas* c = Shown(4, 5);
    Write(c, Image(20, 0x00123456u));
    const Rect source{0, 0, 4, 5}, frame{0, 0, 6, 8};
    ASSERT_TRUE(Fx::prev_init_pix_buf(c, &source, &frame, false, false, false));
    uint32_t* row = Fx::prev_write_start_pix_buf();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 0x00123456u);
    EXPECT_EQ(row[5], 0x00FFFFFFu) << "beyond the source: white";
    EXPECT_EQ(row[8 * 5], 0x00FFFFFFu) << "the rows below: white";
    // A pass that writes two rows of 3 pixels: the rest of those rows and
    // every row after them are white.
    uint32_t* at = row;
    for (int y = 0; y < 2; ++y) {
        std::fill(at, at + 3, 0x00000000u);
        at += Fx::preview_write_next_scan(at, 3);
    }
    EXPECT_EQ(at - row, 16);
    EXPECT_EQ(Fx::preview_write_next_scan(at, 8), 8) << "a full row pads nothing";
    Fx::prev_write_end_pix_buf(at, 2);
    const uint32_t* shown = Fx::prev_pix_buf_get_front_buf_base();
    ASSERT_NE(shown, nullptr);
    const Fx::PreviewPixels& d = Fx::preview_writer().display();
    ASSERT_EQ(d.width, 8);
    // The composite of the canvas with the work buffer in its place.
    EXPECT_EQ(d.words[8 * 3] & 0x00FFFFFFu, 0x00FFFFFFu) << "an unwritten row is white";
    EXPECT_EQ(d.words[0] & 0x00FFFFFFu, 0u);
}

TEST_F(PreviewWriterTest, NullPicturesWideFramesAndTheClassicMaps) {
    const Rect source{0, 0, 10, 10}, frame{0, 0, 10, 10};
    EXPECT_TRUE(Fx::prev_init_pix_buf(nullptr, &source, &frame, false, false, false));
    EXPECT_FALSE(Fx::preview_writer().active());
    EXPECT_EQ(Fx::prev_write_start_pix_buf(), nullptr) << "no preview, no rows";
    Picture::picture* shown = reinterpret_cast<Picture::picture*>(1);
    Fx::preview_clip_rect(&shown, nullptr, false);
    EXPECT_EQ(shown, nullptr);

    Picture::canvas* c = Shown(10, 10);
    const Rect wide{0, 0, 2, 8192};
    EXPECT_FALSE(Fx::prev_init_pix_buf(c, &source, &wide, false, false, false)) << "wider than 8191";
    EXPECT_FALSE(Fx::preview_writer().active());

    // The classic set-up answers true only with its two maps in place, so
    // its rows are there to be written.
    ASSERT_TRUE(Fx::preview_init(c, &source, &frame, false, true));
    ASSERT_NE(Fx::preview_write_start(), nullptr);
    uint32_t pixel = 0;
    EXPECT_TRUE(Fx::preview_get_pixel(Point{0, 0}, &pixel));
    EXPECT_FALSE(Fx::preview_get_pixel(Point{10, 10}, &pixel)) << "outside the frame";
    Fx::preview_term();
    EXPECT_FALSE(Fx::preview_init(c, &source, &wide, false, true));
    EXPECT_EQ(Fx::preview_write_start(), nullptr);
}

} // namespace
} // namespace effects_test
