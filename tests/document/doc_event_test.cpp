/*
 * Checks how a document event turns the point and window it is built from into window and picture
 * positions, and how it goes back out as an EventRecord. A null window makes the event fall back
 * on the current edit area, so the tests that need one first make a canvas and then a window on
 * it. Fixed-point conversion and key events are checked without a window.
 */
#include "document/doc_event.h"
#include "document_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

using DocEventTest = DocumentTest;

// Fixed values are 16.16, with the whole part in the upper half, so -2 becomes 0xfffe0000. The
// casts to uint32_t let negative results be compared as bit patterns. The horizontal part is both
// returned and stored first.
TEST(DocPointTest, ConvertsToFixedHorizontalFirst) {
    struct Case {
        DocPoint p;
        uint32_t h, v;
    };
    const Case cases[] = {{{3, -2}, 0x00030000u, 0xfffe0000u},
                          {{0, 0}, 0u, 0u},
                          {{-32767, 32767}, 0x80010000u, 0x7fff0000u}};
    for (const Case& c : cases) {
        int out[2];
        EXPECT_EQ(uint32_t(c.p.convert2fixed(out)), c.h);
        EXPECT_EQ(uint32_t(out[0]), c.h);
        EXPECT_EQ(uint32_t(out[1]), c.v);
    }
}

TEST_F(DocEventTest, WithoutAWindowTheEventBelongsToTheCurrentDocument) {
    // No area is current yet, so the lookup finds no window and the passed point is dropped: the
    // positions read 0 instead of 10 and 20.
    DocEvent none(static_cast<DocWindow*>(nullptr), DocPoint{10, 20}, true, kModShift);
    EXPECT_EQ(none.window, nullptr);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.windowPoint.h, 0);
    EXPECT_EQ(none.picturePoint.v, 0);

    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 400, 300);
    EditArea::SetCurrent(w->GetEditArea());
    DocEvent e(static_cast<DocWindow*>(nullptr));
    EXPECT_EQ(e.getWindow(), w);
    EXPECT_TRUE(e.IsValid());
    EXPECT_EQ(e.GetCanvas(), c);
    EXPECT_FALSE(e.fromPlayback);
}

TEST_F(DocEventTest, PointsConvertFromGlobalAndLocalWindowPositions) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 400, 300, 1000, 500);
    // The picture's top-left pixel shows at window (150, 100) at 100 %.
    DocEvent local(w, DocPoint{160, 130}, true, 0);
    EXPECT_EQ(local.windowPoint.h, 160);
    EXPECT_EQ(local.windowPoint.v, 130);
    EXPECT_EQ(local.picturePoint.h, 10);
    EXPECT_EQ(local.picturePoint.v, 30);
    // The same place in screen coordinates: 1160 - 1000 = 160 and 630 - 500 = 130 in the window,
    // then 160 - 150 = 10 across the picture.
    DocEvent global(w->GetEditArea(), DocPoint{1160, 630}, false, kModCommand);
    EXPECT_EQ(global.windowPoint.h, 160);
    EXPECT_EQ(global.windowPoint.v, 130);
    EXPECT_EQ(global.picturePoint.h, 10);
    EXPECT_EQ(global.modifiers, kModCommand);
}

TEST_F(DocEventTest, ExportKeepsTheModifierMasksAndThePlace) {
    Picture::canvas* c = MakeCanvas(40, 40);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 100, 100, 300, 200);
    // The last mask has a bit above the low 16, which the record's modifiers drop: 0x11b00 comes
    // out as 0x1b00.
    const uint32_t masks[] = {0x1000, 0x1100, 0x0900, 0x0a00, 0x1b00, 0x0100, 0x11b00};
    for (uint32_t m : masks) {
        DocEvent e(w, DocPoint{10, 20}, true, m);
        e.when = 1234;
        EventRecord local{};
        local.what = 7;
        e.Export(local, true);
        EXPECT_EQ(local.what, 0);
        EXPECT_EQ(local.message, 0u);
        EXPECT_EQ(local.when, 1234u);
        EXPECT_EQ(local.where.h, 10);
        EXPECT_EQ(local.where.v, 20);
        EXPECT_EQ(local.modifiers, m & 0xffff);
        EventRecord global{};
        e.Export(global, false);
        EXPECT_EQ(global.where.h, 310);
        EXPECT_EQ(global.where.v, 220);
        EXPECT_EQ(global.modifiers, m & 0xffff);
    }
    // Control alone and control with command are different combinations.
    EXPECT_NE(0x1000u & kModifierMask, 0x1100u & kModifierMask);
}

TEST_F(DocEventTest, InitializeResetsEverythingButThePoints) {
    Picture::canvas* c = MakeCanvas(40, 40);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 100, 100);
    DocEvent e(w, DocPoint{50, 60}, true, kModOption);
    e.fromPlayback = true;
    e.Initialize(w);
    EXPECT_EQ(e.modifiers, 0u);
    EXPECT_FALSE(e.fromPlayback);
    EXPECT_EQ(e.windowPoint.h, 50);
    EXPECT_EQ(e.windowPoint.v, 60);
}

TEST(KeyEventTest, MessageHoldsCharacterAndKeyCode) {
    KeyEvent k;
    // The character is the low byte, 0x61, and the key code is the byte above it, 0x7e.
    k.message = 0x7e61;
    EXPECT_EQ(k.character(), 'a');
    EXPECT_EQ(k.keyCode(), 0x7e);
}

} // namespace
} // namespace doc_test
