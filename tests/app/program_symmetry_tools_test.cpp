// The mirror painting and kaleidoscope tools in the started program: picking
// one puts the document into its mode with symmetrical painting on and
// records it; the bars' sources change the planes and the segments (held to
// the plane table); presses on the centre and on a plane line move and turn
// the planes, recording one line per drag; the reset event restores the
// defaults; the Symmetry menu switches modes and planes; the tool follows
// the mode of the document that becomes current.
#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/zoom.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "platform/binding/data_binding_events.h"
#include "databinding/events.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"
#include "transform/mirror_kaleidoscope_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_symmetry_tools_test {

namespace Orvella = Zantiq::Orvella;
namespace T = Zantiq::Orvella::Transform;
using Orvella::Document::DocPoint;

constexpr double kPi = std::numbers::pi;

// Keeps the cursor numbers the tool asks for.
struct CursorWatch : Orvella::Tools::IToolEnvironment {
    void SetCursor(int number) override { last = number; }
    // Starts at a number that no case expects, so a tool that never asks for a cursor cannot pass
    // by chance.
    int last = -99;
};

// Gives each test a started program with a 200 x 120 document of its own in front at actual
// pixels. Tests act through commands, the bars' sources or mouse events, then read the result from
// the document's symmetry data and from the sources.
class ProgramSymmetryTools : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // A fatal failure in the base's SetUp only leaves that function, so it has to be looked
        // for here before anything builds on the started program.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Orvella::Document::new_file(200, 120, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        ASSERT_NE(Area(), nullptr);
        // Points the inherited doc at the document just made. Sym() reads through doc, so it stays
        // with this document even after another becomes current.
        doc = Picture::canvas::GetCanvasMainBuffer();
        // At actual pixels a window pixel is a document pixel.
        Orvella::Document::zoom_window(0x10000, Area(), false, nullptr, false);
    }
    void TearDown() override {
        // A test may have registered a CursorWatch that lived in its own body and is gone by now.
        // It is unregistered first, so that nothing the tool switch does can call it.
        Orvella::Tools::ToolEnvironment::set(nullptr);
        (void)Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber);
        DocumentProgramTest::TearDown();
    }
    // An empty string means the command ran; anything else is the error text.
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    static Orvella::Document::EditArea* Area() { return Orvella::Document::EditArea::GetCurrent(); }
    static T::SymmetryToolSources& Sources() { return T::SymmetryToolSources::instance(); }
    // Null while the current tool is not a symmetry tool. Ask again after a tool switch instead of
    // keeping the pointer.
    T::CSymmetryTool* Tool() { return dynamic_cast<T::CSymmetryTool*>(Orvella::Tools::g_Tool().GetCurrentTool()); }
    Picture::CSymmetryData& Sym() { return doc->symmetry; }
    // The window point (whole pixels) that shows a document point.
    static DocPoint WindowOf(double x, double y) {
        // The conversions work in 16.16 fixed point, 65536 to a pixel: document x 100 goes in as
        // 6553600, and the result is divided back and rounded to a whole window pixel.
        int in[2] = {int(std::lround(x * 65536)), int(std::lround(y * 65536))}, out[2] = {0, 0};
        Area()->picture_fixed_to_window_fixed(in, out);
        return DocPoint{int32_t(std::lround(out[0] / 65536.0)), int32_t(std::lround(out[1] / 65536.0))};
    }
    // Puts the centre exactly on the document point that a window point shows.
    void CentreUnder(DocPoint window) {
        // WindowOf rounds, so the pixel it returns may show a point slightly off the one asked
        // for. Moving the centre to what the pixel really shows makes offsets from it exact in the
        // grab tests.
        int in[2] = {window.h * 65536, window.v * 65536}, out[2] = {0, 0};
        Area()->window_fixed_to_picture_fixed(in, out);
        Sym().centre_h = out[0] / 65536.0;
        Sym().centre_v = out[1] / 65536.0;
    }
    static Orvella::Document::DocEvent At(DocPoint window) {
        Orvella::Document::DocEvent e(Area());
        e.windowPoint = window;
        return e;
    }
    static DocPoint Off(DocPoint p, int dx, int dy) { return DocPoint{p.h + dx, p.v + dy}; }
};

// Starts from mirror mode with painting off, so that both the mode and the switch have to change
// when the kaleidoscope tool is picked.
TEST_F(ProgramSymmetryTools, PickingAToolSetsItsModeOnAndRecordsIt) {
    Sym().symmetricalPainting = false;
    Sym().paintingMode = 0;
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Command("Toolbox|Kaleidoscope"), "");
        // The channel ends with this block, so its text is copied out for the checks below.
        recorded = channel.text();
    }
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), T::kKaleidoscopeToolNumber);
    EXPECT_EQ(Sym().paintingMode, 1);
    EXPECT_TRUE(Sym().symmetricalPainting);
    EXPECT_EQ(Sym().planeCount, 3);
    EXPECT_EQ(Sources().segmentNumber.getValue(), 3.0f);
    EXPECT_TRUE(Sources().enableSymmetricalPainting.getValue());
    // Compares the last symmetry line, so earlier ones in the recording do not matter.
    const size_t last = recorded.rfind("symmetry ");
    ASSERT_NE(last, std::string::npos) << recorded;
    // The 50 characters end inside the word "painting", before the switch's value; that painting
    // is on is checked on the document above.
    EXPECT_EQ(recorded.compare(last, 50, "symmetry painting mode Kaleidoscope symmetrical pa"), 0) << recorded;

    // The mirror painting tool: one vertical plane, then both, then none
    // with symmetrical painting still on.
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    EXPECT_EQ(Sym().paintingMode, 0);
    ASSERT_EQ(Sym().planeCount, 1);
    EXPECT_EQ(Sym().planeAngles[0], 0.0);
    Sources().horizontalPlane.setValue(true, nullptr);
    ASSERT_EQ(Sym().planeCount, 2);
    // The vertical plane stays first at angle 0 and the horizontal one follows a quarter turn on.
    EXPECT_DOUBLE_EQ(Sym().planeAngles[1], kPi / 2);
    Sources().verticalPlane.setValue(false, nullptr);
    Sources().horizontalPlane.setValue(false, nullptr);
    // The number of planes and the painting switch are independent: removing the last plane must
    // not turn painting off.
    EXPECT_EQ(Sym().planeCount, 0);
    EXPECT_TRUE(Sym().symmetricalPainting);
    // The bar's painting switch turns it off and records it.
    {
        orvella_test::RecordingChannel channel;
        Sources().symmetricalPainting.setValue(false, nullptr);
        EXPECT_NE(channel.text().find("symmetrical painting Off"), std::string::npos);
    }
    EXPECT_FALSE(Sym().symmetricalPainting);
}

// The document stores a whole number from 0 to 12, while the source keeps its fraction unless the
// value had to be held. So 5.7 stores 5 and still shows 5.7, but 40 stores 12 and shows 12.
TEST_F(ProgramSymmetryTools, TheSegmentNumberIsTruncatedAndHeldToThePlaneTable) {
    ASSERT_EQ(Command("Toolbox|Kaleidoscope"), "");
    struct Case {
        float value;
        int32_t stored;
        float shown; // what the source holds afterwards
    };
    // NaN has no number to hold to, so the previous one is kept and put back in the source. Its
    // case must therefore stay right after the one that sets 7.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {5.7f, 5, 5.7f},  {12.0f, 12, 12.0f}, {40.0f, 12, 12.0f}, {1e30f, 12, 12.0f},
        {-3.0f, 0, 0.0f}, {0.5f, 0, 0.5f},    {7.0f, 7, 7.0f},    {nan, 7, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Sources().segmentNumber.setValue(c.value, nullptr);
        EXPECT_EQ(Sym().segmentNumber, c.stored);
        EXPECT_EQ(Sym().planeCount, c.stored);
        // NaN never equals itself, so the last case also proves that the source no longer holds
        // it.
        EXPECT_EQ(Sources().segmentNumber.getValue(), c.shown);
    }
}

TEST_F(ProgramSymmetryTools, PressesGrabTheCentreOrAPlaneAndSetTheCursor) {
    CursorWatch cursors;
    Orvella::Tools::ToolEnvironment::set(&cursors);
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    ASSERT_EQ(Sym().planeCount, 1);
    const DocPoint centre = WindowOf(100, 60);
    CentreUnder(centre);
    struct Case {
        int dx, dy;
        uint8_t state; // 1 the centre, 2 a plane, 0 nothing
        int cursor;
    };
    // The centre is grabbed in a square reaching 4 pixels each way: (4, 4) hits though it is
    // farther away than (5, 0), which misses. The vertical plane is grabbed up to 2 pixels to
    // either side, so (2, 20) hits and (3, 20) does not. Where both are in reach the centre wins.
    const Case cases[] = {
        {4, 4, 1, 216},   {-4, -4, 1, 216}, {0, 0, 1, 216},  {5, 0, 0, -1},   {0, 5, 2, 217},
        {2, 20, 2, 217},  {-2, -30, 2, 217}, {3, 20, 0, -1}, {40, 40, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        T::CSymmetryTool* tool = Tool();
        ASSERT_NE(tool, nullptr);
        // Each release moves the centre or turns the planes: both start again.
        CentreUnder(centre);
        Sources().planeAngleOffset.setValue(0.0f, nullptr);
        const DocPoint p = Off(centre, c.dx, c.dy);
        // The cursor shown while hovering and the thing grabbed by a press at the same point have
        // to agree.
        tool->OnTrackCursor(At(p));
        EXPECT_EQ(cursors.last, c.cursor);
        Orvella::Tools::g_Tool().OnMouseDown(At(p));
        EXPECT_EQ(tool->DragState(), c.state);
        EXPECT_EQ(tool->busy, c.state != 0);
        Orvella::Tools::g_Tool().OnMouseUp(At(p));
        EXPECT_EQ(tool->DragState(), 0);
        EXPECT_FALSE(tool->busy);
    }
    // Hidden planes or painting off: nothing to grab.
    for (bool hide : {true, false}) {
        // The first pass hides the planes with painting on, the second shows them with painting
        // off; either alone must prevent a grab.
        Sym().planesVisibility = !hide;
        Sym().symmetricalPainting = hide;
        // The fields were written directly, past the sources, so the planes are brought up to date
        // by hand.
        Sym().UpdatePlanes();
        // The pointer is on the centre, which gave cursor 216 in the cases above.
        Tool()->OnTrackCursor(At(centre));
        EXPECT_EQ(cursors.last, -1);
        Orvella::Tools::g_Tool().OnMouseDown(At(centre));
        EXPECT_EQ(Tool()->DragState(), 0);
    }
}

TEST_F(ProgramSymmetryTools, DraggingTheCentreStaysOnThePictureAndRecordsOnceAtTheRelease) {
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    const DocPoint centre = WindowOf(Sym().centre_h, Sym().centre_v);
    auto& entry = Orvella::Tools::g_Tool();
    orvella_test::RecordingChannel channel;
    entry.OnMouseDown(At(centre));
    ASSERT_EQ(Tool()->DragState(), 1);
    entry.OnMouseMove(At(WindowOf(-50, -40)));
    // The centre is held to 0 through the full width and height, both ends included: (-50, -40)
    // becomes (0, 0) and (900, 700) becomes (200, 120).
    EXPECT_EQ(Sym().centre_h, 0.0);
    EXPECT_EQ(Sym().centre_v, 0.0);
    entry.OnMouseMove(At(WindowOf(900, 700)));
    EXPECT_EQ(Sym().centre_h, 200.0);
    EXPECT_EQ(Sym().centre_v, 120.0);
    // No move comes before this point, so the release itself has to move the centre there.
    entry.OnMouseUp(At(WindowOf(50, 30)));
    // One pixel of tolerance, because WindowOf rounds to whole window pixels.
    EXPECT_NEAR(Sym().centre_h, 50.0, 1.0);
    EXPECT_NEAR(Sym().centre_v, 30.0, 1.0);
    const std::string text = channel.text();
    const size_t first = text.find("symmetry ");
    ASSERT_NE(first, std::string::npos) << "the release records";
    EXPECT_EQ(text.find("symmetry ", first + 1), std::string::npos) << "once: " << text;
    EXPECT_NE(text.find("center X 50"), std::string::npos) << text;
}

TEST_F(ProgramSymmetryTools, DraggingAPlaneTurnsThePlanesAndThePointerOnTheCentreKeepsTheAngle) {
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    const DocPoint centre = WindowOf(100, 60);
    CentreUnder(centre);
    auto& entry = Orvella::Tools::g_Tool();
    // Held by pointer so that it can be ended before the release, whose line goes to a channel of
    // its own.
    auto during = std::make_unique<orvella_test::RecordingChannel>();
    // Thirty pixels above the centre is outside the centre's square but on the vertical plane, so
    // the press takes the plane.
    entry.OnMouseDown(At(Off(centre, 0, -30)));
    ASSERT_EQ(Tool()->DragState(), 2);
    struct Step {
        int dx, dy;
        double offset;
    };
    // The dragged vertical plane follows the pointer round the centre.
    const Step steps[] = {{50, 0, 3 * kPi / 2}, {0, -50, 2 * kPi}, {-50, 0, kPi / 2}, {30, 30, 5 * kPi / 4}};
    // Offsets run counter-clockwise from straight up, with y growing downwards: left is a quarter
    // turn, right three quarters, and (30, 30), down to the right, 5/8 of a turn. Straight up
    // reads as a full turn, not 0.
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.dx << ", " << s.dy);
        entry.OnMouseMove(At(Off(centre, s.dx, s.dy)));
        EXPECT_NEAR(Sym().angleOffset, s.offset, 1e-6);
        EXPECT_FLOAT_EQ(Sources().planeAngleOffset.getValue(), float(s.offset));
    }
    // Exactly on the centre the pointer has no direction: the angle stays.
    const double before = Sym().angleOffset;
    entry.OnMouseMove(At(centre));
    EXPECT_TRUE(std::isfinite(Sym().angleOffset));
    // Compared exactly: the angle must be left alone, not worked out again to nearly the same
    // value.
    EXPECT_EQ(Sym().angleOffset, before);
    EXPECT_TRUE(std::isfinite(Sources().planeAngleOffset.getValue()));
    EXPECT_EQ(during->text().find("symmetry "), std::string::npos) << "nothing recorded during the drag";
    during.reset();
    orvella_test::RecordingChannel channel;
    entry.OnMouseUp(At(centre));
    EXPECT_EQ(Sym().angleOffset, before);
    const std::string text = channel.text();
    // The recording is in degrees: the last step's 5/4 pi is 225, kept through the release on the
    // centre.
    EXPECT_NE(text.find("rotation 225"), std::string::npos) << text;
}

TEST_F(ProgramSymmetryTools, TheResetEventRestoresTheDefaultsAndKeepsTheMode) {
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    Sources().horizontalPlane.setValue(true, nullptr);
    Sources().verticalPlane.setValue(false, nullptr);
    Sources().planeAngleOffset.setValue(1.0f, nullptr);
    Sources().planesVisibility.setValue(false, nullptr);
    Sources().selectedColour->colour().setValue(0x00123456u, nullptr);
    // Shows that the source reaches the document, so finding the default colour after the reset
    // means something.
    EXPECT_EQ(Sym().color, 0x00123456u);
    // Written straight to the document, so the reset must restore the centre itself as well as the
    // values set through the sources.
    Sym().centre_h = 5;
    auto* reset = Orvella::DataBinding::EventResponderRegistry::instance()->find("reset-symmetrical-painting");
    ASSERT_NE(reset, nullptr);
    reset->onEvent(nullptr, nullptr, nullptr);
    // The default is off, although picking the tool had turned painting on.
    EXPECT_FALSE(Sym().symmetricalPainting);
    EXPECT_TRUE(Sym().verticalPlane);
    EXPECT_FALSE(Sym().horizontalPlane);
    EXPECT_EQ(Sym().angleOffset, 0.0);
    EXPECT_TRUE(Sym().planesVisibility);
    EXPECT_EQ(Sym().color, Picture::CSymmetryData::defaultColor);
    // The default centre is the middle of the 200 x 120 document.
    EXPECT_EQ(Sym().centre_h, 100.0);
    EXPECT_EQ(Sym().centre_v, 60.0);
    EXPECT_TRUE(Sources().verticalPlane.getValue());
    EXPECT_FALSE(Sources().horizontalPlane.getValue());
    EXPECT_FALSE(Sources().symmetricalPainting.getValue());

    // In kaleidoscope mode the mode stays and the segments go back to 3.
    ASSERT_EQ(Command("Toolbox|Kaleidoscope"), "");
    Sources().segmentNumber.setValue(8.0f, nullptr);
    // Looked up again after the tool switch, so the test does not rely on the earlier responder
    // still being registered.
    reset = Orvella::DataBinding::EventResponderRegistry::instance()->find("reset-symmetrical-painting");
    ASSERT_NE(reset, nullptr);
    reset->onEvent(nullptr, nullptr, nullptr);
    EXPECT_EQ(Sym().paintingMode, 1);
    EXPECT_FALSE(Sym().symmetricalPainting);
    EXPECT_EQ(Sym().segmentNumber, 3);
    EXPECT_EQ(Sources().segmentNumber.getValue(), 3.0f);
}

TEST_F(ProgramSymmetryTools, AToolGoneLeavesNoBindingOnThePlaneColour) {
    auto& bindings = Sources().selectedColour->colourBindings();
    // Counted before a symmetry tool is picked; each of the two tools may add one binding and must
    // take it away when it goes.
    const size_t before = bindings.bindingCount();
    ASSERT_EQ(Command("Toolbox|Kaleidoscope"), "");
    EXPECT_EQ(bindings.bindingCount(), before + 1);
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    EXPECT_EQ(bindings.bindingCount(), before + 1) << "the kaleidoscope tool's binding went with it";
    (void)Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber);
    EXPECT_EQ(bindings.bindingCount(), before);
    // A colour chosen afterwards reaches no tool and changes no document.
    const uint32_t colour = Sym().color;
    // With the binding gone, the colour source changes but the document's plane colour must not.
    Sources().selectedColour->colour().setValue(0x00ABCDEFu, nullptr);
    EXPECT_EQ(Sym().color, colour);
}

TEST_F(ProgramSymmetryTools, TheSymmetryMenuSwitchesModesAndPlanes) {
    Sym().symmetricalPainting = false;
    Sym().paintingMode = 0;
    Sym().UpdatePlanes();
    // No symmetry tool current: the mirror item turns painting on, then off.
    ASSERT_EQ(Command("MenuSymmetry|MirrorMode"), "");
    EXPECT_TRUE(Sym().symmetricalPainting);
    EXPECT_EQ(Sym().planeCount, 1);
    EXPECT_TRUE(is_command_checked("MenuSymmetry|MirrorMode", ""));
    EXPECT_TRUE(is_command_enabled("MenuSymmetry|SHMirrors", ""));
    EXPECT_FALSE(is_command_enabled("MenuSymmetry|SHKaleidoscopePlanes", ""));
    // The caption names what the command will do, so it reads Hide while the planes are shown.
    EXPECT_EQ(get_command_caption("MenuSymmetry|SHMirrors", ""), L"Hide Mirror Planes");
    ASSERT_EQ(Command("MenuSymmetry|SHMirrors"), "");
    EXPECT_FALSE(Sym().planesVisibility);
    EXPECT_EQ(get_command_caption("MenuSymmetry|SHMirrors", ""), L"Show Mirror Planes");
    ASSERT_EQ(Command("MenuSymmetry|SHMirrors"), "");
    EXPECT_TRUE(Sym().planesVisibility);
    ASSERT_EQ(Command("MenuSymmetry|MirrorMode"), "");
    EXPECT_FALSE(Sym().symmetricalPainting);
    EXPECT_FALSE(is_command_checked("MenuSymmetry|MirrorMode", ""));
    // The kaleidoscope item on mirror painting switches to kaleidoscope, on.
    ASSERT_EQ(Command("MenuSymmetry|MirrorMode"), "");
    // Changing mode is not a toggle: painting was on for mirror mode and stays on.
    ASSERT_EQ(Command("MenuSymmetry|KaleidoscopeMode"), "");
    EXPECT_EQ(Sym().paintingMode, 1);
    EXPECT_TRUE(Sym().symmetricalPainting);
    EXPECT_TRUE(is_command_checked("MenuSymmetry|KaleidoscopeMode", ""));
    EXPECT_FALSE(is_command_checked("MenuSymmetry|MirrorMode", ""));
    EXPECT_FALSE(is_command_enabled("MenuSymmetry|SHMirrors", ""));
    // The planes are still visible, but they are the kaleidoscope's, so the disabled mirror item
    // offers Show.
    EXPECT_EQ(get_command_caption("MenuSymmetry|SHMirrors", ""), L"Show Mirror Planes");

    // With the mirror tool current, the kaleidoscope item hands over to the
    // kaleidoscope tool; with its own tool, the item switches painting and
    // the planes item the tool's switch.
    ASSERT_EQ(Command("Toolbox|Mirror Painting"), "");
    // This first call only changes the tool; the same command switches painting off once the
    // kaleidoscope tool is current.
    ASSERT_EQ(Command("MenuSymmetry|KaleidoscopeMode"), "");
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), T::kKaleidoscopeToolNumber);
    EXPECT_EQ(Sym().paintingMode, 1);
    ASSERT_EQ(Command("MenuSymmetry|KaleidoscopeMode"), "");
    EXPECT_FALSE(Sym().symmetricalPainting);
    EXPECT_FALSE(Sources().symmetricalPainting.getValue());
    // Turns painting on again before the planes item is tried.
    ASSERT_EQ(Command("MenuSymmetry|KaleidoscopeMode"), "");
    ASSERT_EQ(Command("MenuSymmetry|SHKaleidoscopePlanes"), "");
    EXPECT_FALSE(Sym().planesVisibility);
    EXPECT_FALSE(Sources().planesVisibility.getValue());
}

TEST_F(ProgramSymmetryTools, TheToolFollowsTheModeOfTheDocumentMadeCurrent) {
    ASSERT_EQ(Command("Toolbox|Kaleidoscope"), "");
    // Kept to return to later; making the second document does not change doc.
    Picture::canvas* kaleidoscope = doc;
    // A new document starts in mirror mode: the mirror painting tool takes over.
    ASSERT_TRUE(Orvella::Document::new_file(90, 70, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
    Picture::canvas* mirror = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(mirror, kaleidoscope);
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), T::kMirrorPaintingToolNumber);
    EXPECT_EQ(mirror->symmetry.paintingMode, 0);
    EXPECT_TRUE(mirror->symmetry.symmetricalPainting);
    // The other direction: going back to the first document must bring its kaleidoscope tool back,
    // with its mode unchanged by the mirror tool in between.
    Orvella::Document::make_buffer_active(kaleidoscope);
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), T::kKaleidoscopeToolNumber);
    EXPECT_EQ(kaleidoscope->symmetry.paintingMode, 1);
}

} // namespace program_symmetry_tools_test
