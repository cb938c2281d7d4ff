// The reference image panel headless: pictures opened from files (fitted,
// centred, scaled down to 1600 pixels a side, a damaged file refused with the
// picture kept), a panel laid out at no size, the panel's pixels, the tools
// with the keys standing in others, the cursor numbers and the empty state.
#include "../document/document_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "formats/foreign_files.h"
#include "palettes/ref_image_panel.h"
#include "platform/ui/mouse_event_arguments.h"
#include "tools/tool.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace palettes_test {
namespace {

using namespace doc_test;
namespace Pal = Zantiq::Orvella::Palettes;
namespace Tools = Zantiq::Orvella::Tools;
using Zantiq::Orvella::Framework::MouseEventArguments;
using Pal::RefImageSettings;

// Fixed-point one, with 16 fraction bits: 65536 is 100 %, 16384 is 25 %, and a position of 100
// pixels is 100 * kOne. Scales, view centres and converted points below all use this unit.
constexpr int32_t kOne = 1 << 16;

// The keys the tools read, set by the test.
struct Keys : Tools::IToolEnvironment {
    // Both answers are read from the fields at the moment of the call, so a test can change the
    // keys between two events, or in the middle of a drag, without installing a new environment.
    bool IsSpaceDown() override { return space; }
    uint32_t CurrentModifiers() override { return modifiers; }
    bool space = false;
    uint32_t modifiers = 0;
};

// The colours the dropper hands on and the messages shown.
struct Shell : Pal::IRefImageShell {
    // Picks are appended rather than overwritten, so a test can count them and check their order
    // as well as their values.
    void pickMainColour(uint32_t rgb) override { picked.push_back(rgb); }
    void tell(const std::wstring& message) override { told.push_back(message); }
    std::vector<uint32_t> picked;
    std::vector<std::wstring> told;
};

class RefImagePanelTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Tools::ToolEnvironment::set(&keys);
        Pal::RefImageShell::set(&shell);
        Pal::RefImage_Init();
    }
    // This undoes SetUp in reverse: the panel is finalized while its shell and keys are still
    // installed, then both slots are emptied so that no pointer to a fixture member outlives the
    // fixture.
    void TearDown() override {
        Pal::RefImage_Finalize();
        Pal::RefImageShell::set(nullptr);
        Tools::ToolEnvironment::set(nullptr);
        DocumentTest::TearDown();
    }
    // Dereferences the panel without a check, so it may be called only between RefImage_Init and
    // RefImage_Finalize.
    RefImageSettings& panel() { return *Pal::RefImagePanel(); }
    // Sizes the panel by writing its rectangle source, the route a layout change takes; the panel
    // is expected to rebuild its image in response, with no further call from the test.
    void LayOut(int width, int height) {
        Pal::RefImageRectSource().setValue(Zantiq::Orvella::Platform::Rect{0, 0, width, height}, nullptr);
    }
    // A PNG of width x height: the left half red, the right half blue.
    std::string Picture(const std::string& name, uint32_t width, uint32_t height) {
        Zantiq::Orvella::Formats::PictureDescription d;
        d.width = width;
        d.height = height;
        // The cast comes before the multiplication so that the byte count is worked out in size_t
        // rather than in 32 bits.
        d.rgba.resize(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* p = &d.rgba[(size_t(y) * width + x) * 4];
                // Integer division gives the middle column to the blue half when the width is odd:
                // with width 3, column 0 is red and columns 1 and 2 are blue.
                const bool left = x < width / 2;
                p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = 255;
            }
        const std::string path = folder / name;
        // A failed write is recorded but the path is still returned, since ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(Zantiq::Orvella::Formats::WritePictureFile(d, path, Zantiq::Orvella::Formats::FileType::PNG).ok);
        return path;
    }
    bool Open(const std::string& path) {
        std::string why;
        const bool ok = Pal::RefImage_OpenFile(0, path, why);
        // The reason is kept in the fixture so that callers can stream it into a failed assertion
        // or check that a refusal gave one.
        lastWhy = why;
        return ok;
    }
    // Takes the handler as a member pointer, so press, drag and release share one helper. The
    // arguments object is a local and lasts only for the call; the sender is null.
    void Mouse(void (RefImageSettings::*event)(const Zantiq::Orvella::DataBinding::IEventSender*,
                                               const Zantiq::Orvella::DataBinding::IEventArguments*),
               int x, int y) {
        const MouseEventArguments at(x, y);
        (panel().*event)(nullptr, &at);
    }
    // The button codes used here are 2 for the dropper, 3 for the grabber and 4 for the magnifier.
    void Select(int16_t button) { Pal::RefImage_SetTool(button); }

    Keys keys;
    Shell shell;
    orvella_test::ScratchFolder folder{"orvella_refimage_"};
    std::string lastWhy;
};

TEST_F(RefImagePanelTest, OpensFittedCentredAndNamedAndScalesLargePicturesDown) {
    struct Case {
        uint32_t width, height;
        int panelWidth, panelHeight;
        int pictureWidth, pictureHeight; // as kept
        int32_t scale;
    } cases[] = {
        {200, 100, 400, 400, 200, 100, kOne},      // smaller than the panel: 100 %
        {1600, 800, 400, 300, 1600, 800, 16384},   // min(0.25, 0.375)
        {3200, 40, 400, 300, 1600, 20, 16384},     // halved to 1600 a side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The panel is sized before the picture is opened because the fitted scale is taken from
        // the panel size at that moment.
        LayOut(c.panelWidth, c.panelHeight);
        ASSERT_TRUE(Open(Picture("still life.png", c.width, c.height))) << lastWhy;
        ASSERT_NE(panel().refPicture, nullptr);
        EXPECT_EQ(panel().refPicture->width, c.pictureWidth);
        EXPECT_EQ(panel().refPicture->height, c.pictureHeight);
        // In the last case 3200 x 40 is first halved to 1600 x 20; the fit is then min(400/1600,
        // 300/20) = 0.25, which is 16384. Without the limit of 100 %, the first case would give 2
        // instead of 1.
        EXPECT_EQ(panel().scale, c.scale);
        // Shifting by 15 instead of 16 halves the size while converting it to fixed point: a width
        // of 200 gives a centre of 100.0.
        EXPECT_EQ(panel().viewCenter.x, c.pictureWidth << 15);
        EXPECT_EQ(panel().viewCenter.y, c.pictureHeight << 15);
        EXPECT_EQ(Pal::RefImageTitleSource().getValue(), L"still life.png");
        EXPECT_FALSE(Pal::RefImageTextVisibleSource().getValue());
        EXPECT_TRUE(Pal::RefImageImageVisibleSource().getValue());
        ASSERT_EQ(Pal::RefImageSource().getValue(), &panel().panelImage);
        EXPECT_EQ(panel().panelImage.width, unsigned(c.panelWidth));
        EXPECT_EQ(panel().panelImage.height, unsigned(c.panelHeight));
    }
}

TEST_F(RefImagePanelTest, PanelPixelsShowThePictureAsRgbaBytesOverTheBackground) {
    LayOut(400, 400);
    ASSERT_TRUE(Open(Picture("p.png", 200, 100))) << lastWhy;
    const auto& image = panel().panelImage;
    // The picture sits centred: columns 100..299, rows 150..249.
    const unsigned red = image.getSinglePixel(150, 200), blue = image.getSinglePixel(250, 200);
    // The lowest byte of the pixel is red and the highest is alpha, so as a number the order reads
    // alpha, blue, green, red.
    EXPECT_EQ(red, 0xFF0000FFu);  // bytes red, green, blue, 255
    EXPECT_EQ(blue, 0xFFFF0000u);
    // The background's exact colour is left open; it has to be opaque and differ from both halves
    // of the picture.
    const unsigned outside = image.getSinglePixel(10, 10);
    EXPECT_EQ(outside >> 24, 0xFFu);
    EXPECT_NE(outside, red);
    EXPECT_NE(outside, blue);
    // Panel to picture and back.
    const Utility::Fixed2DVector corner = panel().ImageToDoc(Utility::Fixed2DVector(100 * kOne, 150 * kOne));
    // At 100 % the point (100, 150) lies (-100, -50) from the panel's middle (200, 200); added to
    // the view centre (100, 50) that gives the picture's corner (0, 0).
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    // The way back takes the picture's far corner: (200, 100) - (100, 50) + (200, 200) = (300,
    // 250), one past the last column and row shown.
    const Utility::Fixed2DVector back = panel().DocToImage(Utility::Fixed2DVector(200 * kOne, 100 * kOne));
    EXPECT_EQ(back.x, 300 * kOne);
    EXPECT_EQ(back.y, 250 * kOne);
}

TEST_F(RefImagePanelTest, DamagedOrMissingFileIsRefusedAndTheShownPictureStays) {
    LayOut(300, 200);
    ASSERT_TRUE(Open(Picture("good.png", 60, 40))) << lastWhy;
    // The pointer is kept so that the checks below can tell the same picture from a reloaded copy
    // of it.
    Picture::canvas* kept = panel().refPicture;
    std::string damaged = orvella_test::ScratchFolder::read(Picture("bad.png", 60, 40));
    // Half the bytes leave a file that begins as a PNG and then breaks off, so the failure comes
    // later in reading than it does for plain text.
    damaged.resize(damaged.size() / 2);
    const std::string paths[] = {folder.write("cut.png", damaged), folder.write("text.png", "not a picture"),
                                 folder / "absent.png"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Open(path));
        EXPECT_FALSE(lastWhy.empty());
        EXPECT_EQ(panel().refPicture, kept);
        EXPECT_EQ(Pal::RefImageTitleSource().getValue(), L"good.png");
        EXPECT_EQ(Pal::RefImageSource().getValue(), &panel().panelImage);
    }
    // A cancelled open dialog (nobody answers it here) says nothing and keeps the picture.
    Pal::RefImage_Open(0);
    EXPECT_EQ(panel().refPicture, kept);
    EXPECT_TRUE(shell.told.empty());
}

// Zoom to fit on a panel of no width or height keeps the zoom it had (a
// ratio of 0 would make every later pan divide by zero); the image comes
// once the panel has room.
TEST_F(RefImagePanelTest, PanelWithoutSizeKeepsItsZoomAndGetsItsImageLater) {
    // Either side being zero is enough to leave nothing to fit to, so each side is tried alone as
    // well as both together.
    for (const auto& size : {std::pair{0, 0}, std::pair{300, 0}, std::pair{0, 200}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        LayOut(size.first, size.second);
        // Read anew in each round, so the check does not depend on the scale the round before left
        // behind.
        const int32_t before = panel().scale;
        ASSERT_TRUE(Open(Picture("p.png", 800, 600))) << lastWhy;
        EXPECT_EQ(panel().scale, before);
        EXPECT_EQ(Pal::RefImageSource().getValue(), nullptr);
        panel().onPanDoubleClick(nullptr, nullptr);
        EXPECT_EQ(panel().scale, before);
        // The grabber pans without dividing by zero.
        Mouse(&RefImageSettings::onDragStart, 5, 5);
        Mouse(&RefImageSettings::onDragContinue, 15, 9);
        Mouse(&RefImageSettings::onDragEnd, 15, 9);
        // Giving the panel room is enough to produce the image; the picture is not opened again.
        LayOut(300, 200);
        ASSERT_EQ(Pal::RefImageSource().getValue(), &panel().panelImage);
        EXPECT_EQ(panel().panelImage.width, 300u);
        panel().onPanDoubleClick(nullptr, nullptr);
        // 200/600 is the smaller ratio, and a third of 65536 is 21845.33, cut to 21845.
        EXPECT_EQ(panel().scale, 21845); // min(300/800, 200/600) truncated
        // Empties the panel so that the next round's check for a null image cannot meet this
        // round's image.
        Pal::RefImage_Clear(0);
    }
}

TEST_F(RefImagePanelTest, ResizeKeepsZoomAndCentreAndClearEmptiesThePanel) {
    LayOut(400, 300);
    ASSERT_TRUE(Open(Picture("p.png", 1600, 800))) << lastWhy;
    const Utility::Fixed2DVector centre = panel().viewCenter;
    LayOut(500, 320);
    // A new fit to 500 x 320 would give min(0.3125, 0.4), or 20480, so an unchanged 16384 shows
    // that resizing does not fit again.
    EXPECT_EQ(panel().scale, 16384);
    EXPECT_EQ(panel().viewCenter.x, centre.x);
    EXPECT_EQ(panel().panelImage.width, 500u);
    // Other panels are not there.
    Pal::RefImage_Clear(1);
    EXPECT_NE(panel().refPicture, nullptr);
    Pal::RefImage_Clear(0);
    EXPECT_EQ(panel().refPicture, nullptr);
    EXPECT_EQ(Pal::RefImageSource().getValue(), nullptr);
    EXPECT_TRUE(Pal::RefImageTextVisibleSource().getValue());
    EXPECT_FALSE(Pal::RefImageImageVisibleSource().getValue());
    EXPECT_EQ(Pal::RefImageTitleSource().getValue(), Pal::getDefaultTitle());
    // Without a picture a press does nothing.
    Mouse(&RefImageSettings::onDragStart, 5, 5);
    // The press must leave the drag state without a tool, so that a later drag event has nothing
    // to carry on.
    EXPECT_EQ(Pal::RefImageDrag().replacement, Pal::kRefToolNone);
}

TEST_F(RefImagePanelTest, KeysStandInAnotherToolForEachSelectedTool) {
    // In the table Space alone gives the grabber, with Command zoom in, and with Command and
    // Option zoom out, whatever is selected. Without Space the dropper stays itself, and Option
    // alone turns the other two into it.
    constexpr uint32_t kCmd = Tools::kCommandKey, kOpt = Tools::kOptionKey;
    using T = Pal::RefImageActiveTool;
    constexpr T D = Pal::kRefToolDropper, G = Pal::kRefToolGrabber, In = Pal::kRefToolZoomIn,
                Out = Pal::kRefToolZoomOut;
    struct Case {
        bool space;
        uint32_t modifiers;
        T dropper, grabber, magnifier;
    } cases[] = {
        {false, 0, D, G, In},           {false, kOpt, D, D, D},        {false, kCmd, D, In, Out},
        {false, kCmd | kOpt, D, Out, D}, {true, 0, G, G, G},            {true, kOpt, G, G, G},
        {true, kCmd, In, In, In},       {true, kCmd | kOpt, Out, Out, Out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " modifiers " << c.modifiers);
        keys.space = c.space;
        keys.modifiers = c.modifiers;
        // The codes stand in the same order as the expected tools in the next line; the loop pairs
        // them by index.
        const int16_t buttons[] = {2, 3, 4};
        const T expected[] = {c.dropper, c.grabber, c.magnifier};
        for (int i = 0; i < 3; ++i) {
            Select(buttons[i]);
            EXPECT_EQ(panel().DetermineActiveReplacementTool(), expected[i]) << "button " << buttons[i];
        }
    }
    // A code no button sends selects no tool.
    keys = {};
    Select(7);
    EXPECT_EQ(panel().DetermineActiveReplacementTool(), Pal::kRefToolNone);
}

TEST_F(RefImagePanelTest, CursorFollowsTheKeysOverThePanel) {
    Select(3);
    EXPECT_EQ(Pal::RefImageCursorSource().getValue(), 205);
    const struct {
        uint32_t modifiers;
        int cursor;
    } steps[] = {{Tools::kCommandKey, 208}, {Tools::kCommandKey | Tools::kOptionKey, 209}, {0, 205}};
    for (const auto& step : steps) {
        keys.modifiers = step.modifiers;
        // Changing the fields of Keys notifies nobody, so the handler is called by hand to make
        // the panel read the modifiers again.
        panel().OnModifierKeyChanged(nullptr, nullptr);
        // The numbers match the tool table: with the grabber selected, Command gives zoom in
        // (208), Command with Option zoom out (209), and no keys the grabber (205).
        EXPECT_EQ(Pal::RefImageCursorSource().getValue(), step.cursor);
    }
}

TEST_F(RefImagePanelTest, MagnifierZoomsAboutTheCentreWithinItsLimits) {
    LayOut(300, 200);
    ASSERT_TRUE(Open(Picture("p.png", 300, 200))) << lastWhy;
    const Utility::Fixed2DVector centre = panel().viewCenter;
    Select(4);
    const struct {
        // A zoom doubles or halves the scale and then holds it between 2048 (1/32) and 4 * kOne.
        // From 3 * kOne, doubling gives 6 and is held at 4; from 3277, half is 1638 and is raised
        // to 2048. Starting below the limit at 1638, even zooming out ends at 2048.
        int32_t from, in, out;
    } cases[] = {{3 * kOne, 4 * kOne, 3 * kOne / 2}, {4 * kOne, 4 * kOne, 2 * kOne}, {3277, 6554, 2048},
                 {1638, 3276, 2048}, {2048, 4096, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        panel().scale = c.from;
        Mouse(&RefImageSettings::onDragStart, 0, 0);
        Mouse(&RefImageSettings::onDragContinue, 40, 40); // a drag does not zoom again
        Mouse(&RefImageSettings::onDragEnd, 40, 40);
        EXPECT_EQ(panel().scale, c.in);
        panel().scale = c.from;
        // Command makes the selected magnifier zoom out; it is set before the press, which is the
        // event that zooms.
        keys.modifiers = Tools::kCommandKey;
        // This press is at the opposite corner from the first, so an unchanged centre shows that
        // the pointer's position does not steer the zoom.
        Mouse(&RefImageSettings::onDragStart, 299, 199);
        Mouse(&RefImageSettings::onDragEnd, 299, 199);
        keys.modifiers = 0;
        EXPECT_EQ(panel().scale, c.out);
        EXPECT_EQ(panel().viewCenter.x, centre.x);
        EXPECT_EQ(panel().viewCenter.y, centre.y);
    }
    // A zoom double-click shows 100 % and selects the magnifier.
    panel().onZoomDoubleClick(nullptr, nullptr);
    EXPECT_EQ(panel().scale, kOne);
    EXPECT_EQ(Pal::RefImageDrag().selected, Pal::kRefToolZoomIn);
}

TEST_F(RefImagePanelTest, GrabberPansWithThePointerAndOptionSwitchesToTheDropper) {
    LayOut(300, 200);
    ASSERT_TRUE(Open(Picture("p.png", 300, 200))) << lastWhy;
    Select(3);
    panel().scale = 2 * kOne;
    const Utility::Fixed2DVector start = panel().viewCenter;
    Mouse(&RefImageSettings::onDragStart, 50, 50);
    Mouse(&RefImageSettings::onDragContinue, 60, 54);
    // At 200 % a pointer move of 10 by 4 panel pixels covers 5 by 2 picture pixels, and the view
    // centre moves the opposite way so the picture follows the pointer.
    EXPECT_EQ(panel().viewCenter.x, start.x - 5 * kOne);
    EXPECT_EQ(panel().viewCenter.y, start.y - 2 * kOne);
    // Option in the middle of the drag: the dropper picks at once.
    keys.modifiers = Tools::kOptionKey;
    Mouse(&RefImageSettings::onDragContinue, 80, 54);
    EXPECT_EQ(Pal::RefImageDrag().replacement, Pal::kRefToolDropper);
    ASSERT_EQ(shell.picked.size(), 1u);
    EXPECT_EQ(Pal::RefImageCursorSource().getValue(), 204);
    // Released, the grabber comes back from the new point: no jump.
    keys.modifiers = 0;
    const Utility::Fixed2DVector before = panel().viewCenter;
    Mouse(&RefImageSettings::onDragContinue, 100, 54);
    // The pointer moved 20 pixels since the last event, but this event only sets the grabber's new
    // starting point. Panning from the old one would make the picture jump.
    EXPECT_EQ(panel().viewCenter.x, before.x);
    Mouse(&RefImageSettings::onDragContinue, 110, 54);
    EXPECT_EQ(panel().viewCenter.x, before.x - 5 * kOne);
    Mouse(&RefImageSettings::onDragEnd, 110, 54);
    EXPECT_EQ(Pal::RefImageDrag().owner, nullptr);
    EXPECT_EQ(Pal::RefImageCursorSource().getValue(), 205);
}

TEST_F(RefImagePanelTest, DropperReadsOnePixelRightAndBelowAndBlackOffTheImage) {
    LayOut(300, 200);
    ASSERT_TRUE(Open(Picture("p.png", 300, 200))) << lastWhy;
    Select(2);
    // Mark the pixel at column 1, row 1.
    panel().panelImage.pixels[1 * 300 + 1] = 0xFF332211u;
    Mouse(&RefImageSettings::onDragStart, 0, 0);
    Mouse(&RefImageSettings::onDragContinue, 299, 10);
    Mouse(&RefImageSettings::onDragContinue, 150, 100);
    Mouse(&RefImageSettings::onDragEnd, 150, 100);
    ASSERT_EQ(shell.picked.size(), 3u);
    // A press at (0, 0) reads the mark at (1, 1), and the colour is handed on with red in the high
    // byte, the reverse of the pixel's own order.
    EXPECT_EQ(shell.picked[0], 0x112233u);
    // Column 299 plus one is 300, just past the last column, so black is handed on instead of a
    // pixel.
    EXPECT_EQ(shell.picked[1], 0u);
    EXPECT_EQ(shell.picked[2], 0x0000FFu); // right half of the picture
    // A mouse-up with no drag still shows the tool the keys choose.
    keys.space = true;
    Mouse(&RefImageSettings::onDragEnd, 0, 0);
    // The dropper is still selected, but Space puts the grabber in its place, hence the grabber's
    // cursor.
    EXPECT_EQ(Pal::RefImageCursorSource().getValue(), 205);
}

} // namespace
} // namespace palettes_test
