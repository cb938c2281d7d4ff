// The navigator panel headless: the frame's line drawing, the frame over the
// image of a real document window (whole view, zoomed, rotated), presses and
// drags that scroll the view with their clamp, the readouts and their units,
// zoom and rotation both ways, the blank picture without a document and the
// panel's menu toggles.
#include "../document/document_fixture.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/control_groups.h"
#include "commands/menu_refresh.h"
#include "document/zoom.h"
#include "palettes/change_flag.h"
#include "palettes/navigator_data.h"
#include "palettes/thumbnails.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "platform/ui/mouse_event_arguments.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/user_prefs_host.h"
#include "tools/tool_selector.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace palettes_test {
namespace {

using namespace doc_test;
using Zantiq::Orvella::Palettes::NavigatorData;
using Zantiq::Orvella::Framework::MouseEventArguments;
using Zantiq::Orvella::Platform::ImageBuffer;
using Zantiq::Orvella::Platform::PixelBuffer;
namespace Pal = Zantiq::Orvella::Palettes;
namespace DB = Zantiq::Orvella::DataBinding;

constexpr unsigned kRed = 0xFF0000FFu;
constexpr unsigned kBare = 0xFF808080u;

// A picture drawn as rows of '#' (set) and '.' (not set).
std::vector<std::string> Rows(const ImageBuffer& image, unsigned word) {
    std::vector<std::string> rows;
    for (unsigned long y = 0; y < image.height; ++y) {
        std::string row;
        for (unsigned long x = 0; x < image.width; ++x) row += image.getSinglePixel(x, y) == word ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(NavigatorFastLine, DrawsThreeWideLinesReachingOnePastTheEndsAndClipped) {
    struct Case {
        const char* name;
        Point a, b; // (v, h)
        std::vector<std::string> expected;
    } cases[] = {
        {"across", {2, 2}, {2, 5},
         {"........", ".######.", ".######.", ".######.", "........", "........"}},
        {"across reversed", {2, 5}, {2, 2},
         {"........", ".######.", ".######.", ".######.", "........", "........"}},
        {"zero length", {3, 4}, {3, 4},
         {"........", "........", "...###..", "...###..", "...###..", "........"}},
        {"down", {1, 6}, {4, 6},
         {".....###", ".....###", ".....###", ".....###", ".....###", ".....###"}},
        {"clipped at the border", {0, 0}, {0, 7},
         {"########", "########", "........", "........", "........", "........"}},
        {"diagonal", {0, 0}, {3, 3},
         {"##......", "###.....", ".###....", "..###...", "...##...", "....#..."}},
    };
    for (const Case& c : cases) {
        ImageBuffer image;
        image.makeSolidPicture(8, 6, 0);
        PixelBuffer view(&image);
        EXPECT_TRUE((Pal::FastLine<1, false>(view, c.a, c.b, kRed))) << c.name;
        EXPECT_EQ(Rows(image, kRed), c.expected) << c.name;
    }
    // The steep form leaves a flat line to the other and draws nothing.
    ImageBuffer image;
    image.makeSolidPicture(8, 6, 0);
    PixelBuffer view(&image);
    EXPECT_FALSE((Pal::FastLine<1, true>(view, Point{2, 0}, Point{3, 7}, kRed)));
    EXPECT_EQ(Rows(image, kRed), std::vector<std::string>(6, "........"));
}

// A listener that counts the notices of one source.
class Notices : public DB::IDataListener {
public:
    void onSourceChanged(const DB::IDataSource*) override { ++count; }
    int count = 0;
};

class NavigatorTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Zantiq::Orvella::Platform::String::Table::finalize();
        UserPreferences::RegisterLegacyPrefsRecord(record.data());
        setUnits(1);
        // As at start-up: the thumbnails' sources first, then the navigator.
        Pal::InstallThumbnails();
        nav = NavigatorData::Instance();
        Pal::InitializeNavigator();
        nav->frameVisible().setValue(true, nullptr);
        nav->viewVisible().setValue(true, nullptr);
        nav->infoVisible().setValue(true, nullptr);
        // No view is current yet: these reach no document.
        nav->zoom().setValue(301804, nullptr);
        nav->rotation().setValue(0, nullptr);
        Zantiq::Orvella::Tools::g_Tool().SetNewTool(kSelRectTool);
    }
    void TearDown() override {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        nav->UpdateDimensions();
        // Each test starts with a navigator of its own, as each start does,
        // and the thumbnails' source lets go of this test's picture.
        NavigatorData::Finalize();
        Pal::NavigatorPreviewSource().setValue(nullptr, nullptr);
        UserPreferences::RegisterLegacyPrefsRecord(nullptr);
        Zantiq::Orvella::Platform::String::Table::finalize();
        DocumentTest::TearDown();
    }
    void setUnits(short units) {
        PrefsDialog::setField<SInt16>(record.data(), PrefsDialog::PrefsField::units,
                                                       units);
    }
    // A document of width x height shown whole in a window of its size, and a
    // grey navigator image of iw x ih handed over as the thumbnails would.
    void open(int width, int height, unsigned long iw, unsigned long ih) {
        c = MakeCanvas(width, height);
        ASSERT_NE(c, nullptr);
        w = OpenWindow(*c, width, height);
        area = w->GetEditArea();
        EditArea::SetCurrent(area);
        Picture::canvas::SetCanvasMainBuffer(c);
        nav->UpdateDimensions();
        bare.makeSolidPicture(iw, ih, kBare);
        Pal::NavigatorPreviewSource().setValue(nullptr, nullptr);
        Pal::NavigatorPreviewSource().setValue(&bare, nullptr);
    }
    std::vector<std::string> frame() const { return Rows(nav->previewImage(), kRed); }
    void press(int x, int y) {
        const MouseEventArguments at(x, y);
        nav->onDragStart(nullptr, &at);
    }
    void drag(int x, int y) {
        const MouseEventArguments at(x, y);
        nav->onDragContinue(nullptr, &at);
    }
    void release(int x, int y) {
        const MouseEventArguments at(x, y);
        nav->onDragEnd(nullptr, &at);
    }
    std::pair<int, int> centre() const { return {c->picture_centre[0], c->picture_centre[1]}; }

    static constexpr short kSelRectTool = 4;
    // The shipped string table (unit names).
    orvella_test::ScopedEnv mResources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    orvella_test::ScopedEnv mLanguage{"LANG", "en_US.UTF-8"};
    std::vector<unsigned char> record = std::vector<unsigned char>(4096, 0);
    NavigatorData* nav = nullptr;
    Picture::canvas* c = nullptr;
    TestWindow* w = nullptr;
    EditArea* area = nullptr;
    ImageBuffer bare;
};

TEST_F(NavigatorTest, AWholeViewIsFramedAlongTheImageBorder) {
    open(200, 100, 20, 10);
    const std::vector<std::string> expected = {
        "####################", "####################", "##.................#", "##.................#",
        "##.................#", "##.................#", "##.................#", "##.................#",
        "##.................#", "####################"};
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(nav->preview().getValue(), &nav->previewImage());
    // The bare picture shows inside the frame.
    EXPECT_EQ(nav->previewImage().getSinglePixel(10, 5), kBare);
}

TEST_F(NavigatorTest, ZoomedInTheFrameIsTheVisiblePartAndRotatedItTurns) {
    open(200, 100, 40, 20);
    Zantiq::Orvella::Document::zoom_window(2 * 65536, area, false, nullptr, false);
    bool ok = false;
    std::array<Point, 4> corners = nav->getFrameCorners(ok);
    ASSERT_TRUE(ok);
    // Half the document each way, about its centre: (10, 5) to (30, 15).
    EXPECT_EQ(corners[0].h, 10);
    EXPECT_EQ(corners[0].v, 5);
    EXPECT_EQ(corners[3].h, 30);
    EXPECT_EQ(corners[3].v, 15);
    int cx = 0, cy = 0;
    nav->getFrameCenter(cx, cy, ok);
    EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(20, 10));
    Zantiq::Orvella::Document::rotate_canvas(std::numbers::pi / 2);
    corners = nav->getFrameCorners(ok);
    ASSERT_TRUE(ok);
    // The frame is now taller than wide: the window's top-left corner lies
    // at the image's top right, and the four edges still join.
    EXPECT_EQ((std::vector<int>{corners[0].h, corners[0].v, corners[1].h, corners[1].v, corners[2].h, corners[2].v,
                                corners[3].h, corners[3].v}),
              (std::vector<int>{25, 0, 25, 20, 15, 0, 15, 20}));
    std::vector<std::string> expected(20, "..............###.......###.............");
    expected[0] = expected[1] = expected[19] = "..............#############.............";
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(nav->previewImage().getSinglePixel(cx, cy), kBare);
}

TEST_F(NavigatorTest, PressesAndDragsScrollTheViewWithinTheImage) {
    open(200, 100, 40, 20);
    Zantiq::Orvella::Document::zoom_window(2 * 65536, area, false, nullptr, false);
    const auto start = centre();
    // Inside the frame: nothing moves, the drag starts there.
    press(20, 10);
    EXPECT_EQ(centre(), start);
    EXPECT_TRUE(nav->dragging());
    // Five navigator pixels right are 25 document pixels.
    drag(25, 10);
    EXPECT_EQ(centre().first - start.first, 25 * 65536);
    EXPECT_EQ(centre().second, start.second);
    EXPECT_EQ(nav->dragX(), 25);
    // Far left: the frame (15 to 35 now) stops with its rightmost corner at
    // x = 4, and the grip point advances only by the movement allowed.
    drag(-100, 10);
    bool ok = false;
    std::array<Point, 4> corners = nav->getFrameCorners(ok);
    int maxX = -1000;
    for (const Point& p : corners) maxX = std::max<int>(maxX, p.h);
    EXPECT_EQ(maxX, 4);
    EXPECT_EQ(nav->dragX(), 25 - 31);
    const auto clamped = centre();
    drag(-150, 10);
    EXPECT_EQ(centre(), clamped);
    EXPECT_EQ(nav->dragX(), -6);
    // The release applies its movement, then ends the drag.
    release(3, 12);
    EXPECT_FALSE(nav->dragging());
    EXPECT_EQ(centre().first - clamped.first, 9 * 5 * 65536);
    EXPECT_EQ(centre().second - clamped.second, 2 * 5 * 65536);
    // A press outside the frame brings the centre to the pointer.
    press(34, 14);
    int cx = 0, cy = 0;
    nav->getFrameCenter(cx, cy, ok);
    EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(34, 14));
    release(34, 14);
    // Other arguments are ignored and leave the drag state.
    press(20, 10);
    nav->onDragEnd(nullptr, nullptr);
    EXPECT_TRUE(nav->dragging());
}

TEST_F(NavigatorTest, ReadoutsFollowTheToolTheUnitsAndChangeOnlyWhenTheyDiffer) {
    open(800, 600, 40, 30);
    Notices notices;
    nav->xText().registerForChangeNotifications(&notices, false);
    nav->mCursorPoint = Point{45, 120};
    nav->UpdateXY();
    EXPECT_EQ(nav->xText().getValue(), L"120");
    EXPECT_EQ(nav->yText().getValue(), L"45");
    EXPECT_EQ(notices.count, 1);
    nav->UpdateXY();
    EXPECT_EQ(notices.count, 1);
    nav->xText().unregisterForChangeNotifications(&notices);
    // The perspective grid and the brushing tools leave the cursor texts.
    for (short tool : {short(25), short(1)}) {
        Zantiq::Orvella::Tools::g_Tool().SetNewTool(tool);
        nav->mCursorPoint = Point{7, 7};
        nav->UpdateXY();
        EXPECT_EQ(nav->xText().getValue(), L"120") << tool;
    }
    // The extent texts only for the rectangle tools.
    nav->mExtentRect = Rect{10, 20, 60, 120};
    nav->UpdateWH();
    EXPECT_EQ(nav->wText().getValue(), L"");
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(kSelRectTool);
    nav->UpdateWH();
    EXPECT_EQ(nav->wText().getValue(), L"100");
    EXPECT_EQ(nav->hText().getValue(), L"50");
    // Inches at 300 pixels per inch.
    c->resolution = 300.0f;
    c->resolution_units = 1;
    setUnits(2);
    nav->UpdateDimensions();
    EXPECT_EQ(nav->widthText().getValue(), L"2.67 inches (800 pixels)");
    EXPECT_EQ(nav->heightText().getValue(), L"2.00 inches (600 pixels)");
    nav->UpdateWH();
    EXPECT_EQ(nav->wText().getValue(), L"0.33");
    setUnits(1);
    nav->UpdateDimensions();
    EXPECT_EQ(nav->widthText().getValue(), L"800 pixels");
}

// What the lower areas call reaches the navigator through the links it
// registered in front of theirs.
TEST_F(NavigatorTest, ThePointerTheDraggedRectangleAndSizeChangesReachTheTexts) {
    open(200, 100, 20, 10);
    // The document's pointer tracking hands the tool selector a packed point.
    Zantiq::Orvella::Tools::g_Tool().MousePictureMoved(int(uint32_t(37) << 16 | 12u));
    EXPECT_EQ(nav->xText().getValue(), L"37");
    EXPECT_EQ(nav->yText().getValue(), L"12");
    // A selection rectangle being dragged with the rectangle tool.
    update_selection_rect_info(Rect{5, 10, 25, 70}, false);
    EXPECT_EQ(nav->wText().getValue(), L"60");
    EXPECT_EQ(nav->hText().getValue(), L"20");
    // Undo of a canvas size change.
    c->width = 300;
    Registered<Picture::IUndoServices>::get().navigator_update_dimensions();
    EXPECT_EQ(nav->widthText().getValue(), L"300 pixels");
    c->width = 200;
    // A scroll of the view redraws the frame from the view's new place.
    Zantiq::Orvella::Document::zoom_window(2 * 65536, area, false, nullptr, false);
    area->move_window(-40, 0, false);
    bool ok = false;
    EXPECT_EQ(nav->getFrameCorners(ok)[0].h, 3);
    EXPECT_EQ(frame()[5], "..###.......###.....");
}

TEST_F(NavigatorTest, ResolutionTexts) {
    open(100, 100, 10, 10);
    struct Case {
        float resolution;
        short unit;
        const wchar_t* text;
    } cases[] = {
        {72.0f, 1, L"72 pixels/inch"},
        {300.0f, 2, L"118.1 pixels/cm"},
        {299.97f, 1, L"300 pixels/inch"},
        {150.06f, 1, L"150.1 pixels/inch"},
    };
    for (const Case& k : cases) {
        c->resolution = k.resolution;
        c->resolution_units = k.unit;
        nav->UpdateDimensions();
        EXPECT_EQ(nav->resolutionText().getValue(), k.text) << k.resolution;
    }
}

TEST_F(NavigatorTest, ZoomAndRotationGoBothWays) {
    open(200, 100, 20, 10);
    // The slider's value of a zoom converts back to a scale that the view
    // rounds to the same zoom, so the exchange ends at once.
    for (int scale : {65536, 2 * 65536, 32768, 16384}) {
        Zantiq::Orvella::Document::zoom_window(scale, area, false, nullptr, false);
        EXPECT_EQ(c->zoom, scale);
        EXPECT_EQ(nav->zoom().getValue(), int(std::log(scale / 655.36) * 65536.0 + 0.5)) << scale;
    }
    // The slider zooms the view; the reset button goes back to 100 %.
    nav->zoom().setValue(301804 + 45426, nullptr); // ln 2 in 16.16
    EXPECT_EQ(c->zoom, 2 * 65536);
    nav->onResetZoom(nullptr, nullptr);
    EXPECT_EQ(c->zoom, 65536);
    EXPECT_EQ(nav->zoom().getValue(), 301804);
    // The rotation control turns the view; the view's rotation is shown.
    nav->rotation().setValue(102944, nullptr); // pi / 2
    EXPECT_EQ(c->rotation, 102944);
    Zantiq::Orvella::Document::rotate_canvas(-std::numbers::pi / 2);
    // Shown within 0 to 2 pi.
    EXPECT_EQ(nav->rotation().getValue(), c->rotation);
    EXPECT_EQ(c->rotation, int((2 * std::numbers::pi - 102943 / 65536.0) * 65536 + 0.5));
    nav->onResetRotation(nullptr, nullptr);
    EXPECT_EQ(c->rotation, 0);
    EXPECT_EQ(nav->rotation().getValue(), 0);
}

TEST_F(NavigatorTest, WithoutADocumentAWhitePictureAndAHiddenFrameShowsTheBareImage) {
    open(200, 100, 20, 10);
    nav->frameVisible().setValue(false, nullptr);
    EXPECT_EQ(nav->preview().getValue(), &nav->bareImage());
    EXPECT_EQ(Rows(*nav->preview().getValue(), kRed), std::vector<std::string>(10, std::string(20, '.')));
    nav->frameVisible().setValue(true, nullptr);
    EXPECT_EQ(nav->preview().getValue(), &nav->previewImage());
    // A null image blanks the bare copy at its size without publishing.
    Pal::NavigatorPreviewSource().setValue(nullptr, nullptr);
    EXPECT_EQ(nav->bareImage().width, 20u);
    EXPECT_EQ(nav->bareImage().getSinglePixel(3, 3), 0xFFFFFFFFu);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    nav->UpdateDimensions();
    EXPECT_FALSE(nav->documentOpened().getValue());
    EXPECT_EQ(nav->previewImage().width, 20u);
    EXPECT_EQ(Rows(nav->previewImage(), 0xFFFFFFFFu), std::vector<std::string>(10, std::string(20, '#')));
}

TEST_F(NavigatorTest, MenuTogglesNeverHideBothAreas) {
    struct Case {
        bool view, info;
        bool viewEnabled, infoEnabled;
    } cases[] = {{true, true, true, true}, {true, false, false, true}, {false, true, true, false}};
    for (const Case& k : cases) {
        nav->viewVisible().setValue(k.view, nullptr);
        nav->infoVisible().setValue(k.info, nullptr);
        CMDUpdateParams view, info;
        EXPECT_EQ(Pal::CMDToggleNavigatorViewUpdate(view), k.viewEnabled);
        EXPECT_EQ(Pal::CMDToggleNavigatorInfoUpdate(info), k.infoEnabled);
        EXPECT_EQ(view.checkState, k.view ? 1 : 2);
        EXPECT_EQ(info.checkState, k.info ? 1 : 2);
    }
    nav->viewVisible().setValue(true, nullptr);
    nav->infoVisible().setValue(true, nullptr);
    // Run through the command table as the menu runs them.
    EXPECT_TRUE(execute_command("NavPalChk|Navigator_Info", CMDParams{}));
    EXPECT_FALSE(nav->infoVisible().getValue());
    EXPECT_TRUE(execute_command("NavPalChk|Navigator_Frame", CMDParams{}));
    EXPECT_FALSE(nav->frameVisible().getValue());
    // The frame item stays enabled and keeps its check in a modal state,
    // where the view and info items are disabled.
    modal_menu_state(true);
    for (bool frame : {false, true}) {
        nav->frameVisible().setValue(frame, nullptr);
        CMDUpdateParams p, view;
        EXPECT_TRUE(Pal::CMDToggleNavigatorFrameUpdate(p));
        EXPECT_EQ(p.checkState, frame ? 1 : 2);
        EXPECT_FALSE(Pal::CMDToggleNavigatorViewUpdate(view));
    }
    modal_menu_state(false);
}

} // namespace
} // namespace palettes_test
