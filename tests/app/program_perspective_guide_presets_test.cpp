// The perspective guides' presets in the started program: the first switch-on
// sets a canvas's guides up from the shipped default preset (again after the
// tool's reset), choosing a preset from the list applies it to the canvas,
// Add and Delete keep and drop the user's own presets, and a preset file's
// settings are checked whole, each number in its range, before any is used.
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "commands/command_table.h"
#include "picture/guide_settings.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "own_document_window.h"
#include "program_fixture.h"
#include "resources/preset_records.h"
#include "tools/tool_selector.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guide_presets.h"
#include "transform/perspective_guides_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_perspective_guide_presets_test {

namespace Orvella = Zantiq::Orvella;
namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;
using Orvella::Transform::PerspectiveGuidesPresets;

// Answers the name dialog with the names given, one a question.
class Names : public Orvella::Resources::INameDialog {
public:
    // Takes over the program's one name dialog slot and keeps the previous holder, which the
    // destructor puts back. Nested instances must therefore end in reverse order.
    Names() { before_ = Orvella::Resources::NameDialogSlot::set(this); }
    ~Names() override { Orvella::Resources::NameDialogSlot::set(before_); }
    // A copy would put the previous dialog back when it ended, while the first instance was still
    // meant to answer.
    Names(const Names&) = delete;
    Names& operator=(const Names&) = delete;
    std::wstring askName(const std::string&, const std::string&, const std::wstring&) override {
        // Running out of answers gives the same empty name as a cancelled dialog, so an unexpected
        // extra question adds no preset and does not hang the test.
        if (answers.empty()) return {};
        std::wstring next = answers.front();
        answers.erase(answers.begin());
        return next;
    }
    std::vector<std::wstring> answers;

private:
    Orvella::Resources::INameDialog* before_ = nullptr;
};

// Shows the test document in its own window so that the guide data sources and the preset list act
// on its canvas. The preset list and the data sources are shared instances reached through
// getInstance, so each test initializes the list and switches the guides off at the end.
class ProgramPerspectiveGuidePresets : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The document in a window of its own, shown whole at 100 %.
        area = app_test::ShowInOwnWindow(*doc, window);
        ASSERT_NE(area, nullptr);
        Presets().initialize();
    }
    void TearDown() override {
        (void)Tools::set_tool(Tools::kBrushToolNumber);
        // Switched off while the document is still shown; the edit area and the window are
        // released after that.
        Orvella::Transform::PerspectiveGuideDataSources::getInstance().enabled.setValue(false, nullptr);
        Doc::EditArea::SetCurrent(nullptr);
        window.reset();
        DocumentProgramTest::TearDown();
    }
    static PerspectiveGuidesPresets& Presets() { return PerspectiveGuidesPresets::getInstance(); }
    // Positions are 16.16 fixed point in pixels, and the presets speak in fractions of the canvas.
    // On a canvas 400 wide, 0.1 is pixel 40, stored as 2621440; dividing by 65536 and then by 400
    // gives 0.1 again. The tests' tolerance of 1e-4 leaves room for rounding.
    double X(int point) const { return doc->perspective_guides.points[point].position.x / 65536.0 / doc->width; }
    double Y(int point) const { return doc->perspective_guides.points[point].position.y / 65536.0 / doc->height; }
    // The shipped preset file with one text replaced.
    static std::string ShippedWith(const std::string& from, const std::string& to) {
        std::ifstream in(w_to_utf8(::_AppServices()->getLocalizedFrameworkPath()) +
                         "/Presets/PropertyBar-PerspectiveGuides-Preset.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        // A text that is not found fails the test here but does not end it, since an ASSERT cannot
        // be used in a function that returns a value. The guard below then hands back the file
        // unchanged. When found, the first occurrence alone is replaced.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }

    std::unique_ptr<Doc::DocWindow> window;
    Doc::EditArea* area = nullptr;
};

// The in_use flag decides whether switching on applies the default preset: it is false on the new
// document, true once the guides are set up, and false again after the tool's reset.
TEST_F(ProgramPerspectiveGuidePresets, TheFirstSwitchOnSetsTheGuidesUpFromTheDefaultPreset) {
    ASSERT_FALSE(doc->perspective_guides.in_use);
    auto& sources = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
    sources.enabled.setValue(true, nullptr);
    // A reference into the document, so the checks after the reset and the second switch-on read
    // live values.
    const Picture::PerspectiveGuidesData& g = doc->perspective_guides;
    ASSERT_TRUE(g.in_use);
    EXPECT_TRUE(g.enabled);
    EXPECT_EQ(g.num_points, 2);
    EXPECT_TRUE(g.primary_visible);
    EXPECT_TRUE(g.horizon_visible);
    EXPECT_NEAR(X(0), 0.1, 1e-4);
    EXPECT_NEAR(Y(0), 0.4, 1e-4);
    EXPECT_NEAR(X(1), 0.9, 1e-4);
    EXPECT_EQ(g.points[0].num_control_points, 2);

    // Moved, then reset by the tool: the next switch-on applies the default
    // preset again.
    sources.points[0].x.setValue(0.3f, nullptr);
    // Setting the data source reaches the document at once, which proves the point has left 0.1
    // before the reset is tried.
    EXPECT_NEAR(X(0), 0.3, 1e-4);
    // The reset goes to whichever tool is current, so the guides tool has to be selected first.
    ASSERT_TRUE(Tools::set_tool(Orvella::Transform::kPerspectiveGuidesToolNumber));
    Tools::g_Tool().GetCurrentTool()->ResetTool();
    EXPECT_FALSE(g.in_use);
    sources.enabled.setValue(true, nullptr);
    EXPECT_TRUE(g.in_use);
    EXPECT_NEAR(X(0), 0.1, 1e-4);
}

// The names and the selectable entries are two views of one list and must agree in count and
// order, because a preset is chosen by its index.
TEST_F(ProgramPerspectiveGuidePresets, ChoosingFromTheListAppliesThatPreset) {
    Orvella::Transform::PerspectiveGuideDataSources::getInstance().enabled.setValue(true, nullptr);
    const std::vector<std::wstring> names = Presets().presetNames();
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(Presets().entries().count(), 3u);
    EXPECT_EQ(names[2], L"Three-Point Perspective");
    EXPECT_EQ(Presets().entries().getValueAtIndex(2), L"Three-Point Perspective");
    EXPECT_FALSE(Presets().hasUserPreset());

    ASSERT_TRUE(Presets().entries().setSelectedIndex(2));
    EXPECT_EQ(doc->perspective_guides.num_points, 3) << "the canvas's guides change at once";
    EXPECT_TRUE(doc->perspective_guides.points[2].enable);
    // Going from three points to one shows that a preset also takes points away; its single point
    // sits in the middle, at 0.5.
    ASSERT_TRUE(Presets().entries().setSelectedIndex(1));
    EXPECT_EQ(doc->perspective_guides.num_points, 1);
    EXPECT_NEAR(X(0), 0.5, 1e-4);
}

TEST_F(ProgramPerspectiveGuidePresets, AddAndDeleteKeepAndDropTheUsersOwnPresets) {
    auto& sources = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
    sources.enabled.setValue(true, nullptr);
    // Moved off the default 0.1, so the preset saved below can be told from the shipped ones by
    // its first point.
    sources.points[0].x.setValue(0.25f, nullptr);
    Names names;
    // Used up in order, one for each Add below: accepted, refused as a duplicate, accepted because
    // case counts, and cancelled.
    names.answers = {L"Mine", L"Mine", L"mine", L""};
    EXPECT_FALSE(is_command_enabled("PerspectiveGuidesPresets|Delete", ""));

    ASSERT_EQ(shell->handle({"command", "PerspectiveGuidesPresets|Add"}), "");
    ASSERT_EQ(Presets().presetNames().size(), 4u);
    // User presets follow the three shipped ones, so the first gets index 3.
    EXPECT_EQ(Presets().presetNames()[3], L"Mine");
    EXPECT_TRUE(Presets().hasUserPreset());
    EXPECT_TRUE(is_command_enabled("PerspectiveGuidesPresets|Delete", ""));

    // The same name again is refused and said; one differing in case is not.
    alerts.texts.clear();
    ASSERT_EQ(shell->handle({"command", "PerspectiveGuidesPresets|Add"}), "");
    EXPECT_EQ(Presets().presetNames().size(), 4u);
    // The alerts were cleared just before the command, so this one text belongs to the refusal.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("already"), std::string::npos) << alerts.texts[0];
    ASSERT_EQ(shell->handle({"command", "PerspectiveGuidesPresets|Add"}), "");
    EXPECT_EQ(Presets().presetNames().size(), 5u);
    // Cancelled: nothing added.
    ASSERT_EQ(shell->handle({"command", "PerspectiveGuidesPresets|Add"}), "");
    EXPECT_EQ(Presets().presetNames().size(), 5u);

    // The kept preset brings the moved point back.
    ASSERT_TRUE(Presets().entries().setSelectedIndex(0));
    // Choosing the shipped preset first moves the point back to 0.1; without that step, 0.25 could
    // simply be left over from before the save.
    EXPECT_NEAR(X(0), 0.1, 1e-4);
    ASSERT_TRUE(Presets().entries().setSelectedIndex(3));
    EXPECT_NEAR(X(0), 0.25, 1e-4);

    // Delete drops the chosen user preset; a factory preset stays.
    ASSERT_EQ(shell->handle({"command", "PerspectiveGuidesPresets|Delete"}), "");
    // With the first user preset gone, the second moves down from index 4 to 3, so the same index
    // is chosen again. The count goes from 5 to 4 to 3.
    ASSERT_TRUE(Presets().entries().setSelectedIndex(3));
    ASSERT_EQ(shell->handle({"command", "PerspectiveGuidesPresets|Delete"}), "");
    EXPECT_EQ(Presets().presetNames().size(), 3u);
    EXPECT_FALSE(Presets().hasUserPreset());
    ASSERT_TRUE(Presets().entries().setSelectedIndex(0));
    // Called directly and not through the menu command, so the refusal is shown to lie in the
    // preset list itself.
    Presets().deletePreset();
    EXPECT_EQ(Presets().presetNames().size(), 3u) << "factory presets cannot be deleted";
}

// The check of a preset file: a list naming another setting or another
// file's list, and any value out of its setting's range or not a number,
// refuses the preset before anything is applied.
TEST_F(ProgramPerspectiveGuidePresets, APresetIsCheckedWholeBeforeItIsApplied) {
    // Each case replaces one text in the shipped file and names a piece of the message expected,
    // so a refusal for some other reason fails the case.
    struct Case {
        const char* what;
        std::string from, to;
        const char* said; // empty: accepted
    };
    // The whole element is matched, name and value, so the edit cannot land on another setting
    // that also holds 0.1.
    const std::string vp1x = "<datasource name=\"PropertyBar-PerspectiveGuides-VP1_X\">0.1</datasource>";
    // Positions are fractions of the canvas and may lie outside it: -40 is accepted, while 1e30 is
    // a valid number but too far. The value nan is refused as well, although a number parser may
    // accept it, as no range comparison can be relied on to catch it.
    const Case cases[] = {
        {"the shipped file", "", "", ""},
        {"four points", ">2</datasource>", ">4</datasource>", "NumPoints is 4"},
        {"opacity above 1", "PrimaryLineOpacity\">0.5<", "PrimaryLineOpacity\">2<", "not 0 to 1"},
        {"a point far away", vp1x, "<datasource name=\"PropertyBar-PerspectiveGuides-VP1_X\">1e30</datasource>",
         "farther"},
        {"a point that is no number", vp1x, "<datasource name=\"PropertyBar-PerspectiveGuides-VP1_X\">nan</datasource>",
         "VP1_X"},
        {"a point in words", vp1x, "<datasource name=\"PropertyBar-PerspectiveGuides-VP1_X\">left</datasource>",
         "not a value it takes"},
        {"a point far beyond the canvas but within reach", vp1x,
         "<datasource name=\"PropertyBar-PerspectiveGuides-VP1_X\">-40</datasource>", ""},
        {"three control points", "VP2_NumCP\">2<", "VP2_NumCP\">3<", "not 0 to 2"},
        {"another setting", "<preset-format protected=\"true\">",
         "<preset-format protected=\"true\"><datasource name=\"primary-color-rgb\" />", "primary-color-rgb"},
        {"another file's list", "ID=\"PropertyBar-PerspectiveGuides-Preset\"", "ID=\"Other\"", "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Orvella::Platform::XML::Document file;
        // The edited text must still load as XML, so the refusals below come from the preset check
        // and not from the parser.
        ASSERT_TRUE(file.loadFromMemory(c.from.empty() ? ShippedWith("<presets", "<presets") : ShippedWith(c.from, c.to)));
        std::string error;
        const bool sound =
            Orvella::Transform::CheckPerspectiveGuidePreset(file, L"Two-Point Perspective", error);
        EXPECT_EQ(sound, std::string(c.said).empty()) << error;
        if (!sound) EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    Orvella::Platform::XML::Document shipped;
    ASSERT_TRUE(shipped.loadFromMemory(ShippedWith("<presets", "<presets")));
    std::string error;
    // The file is the unchanged one accepted in the first case, so the unknown name alone causes
    // the refusal.
    EXPECT_FALSE(Orvella::Transform::CheckPerspectiveGuidePreset(shipped, L"Missing", error));
    EXPECT_NE(error.find("no preset"), std::string::npos);
}

} // namespace program_perspective_guide_presets_test
