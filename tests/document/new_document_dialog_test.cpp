// The New document dialog, driven headless through its data sources' names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/data_source_lookup.h"
#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"
#include "document/guide_options_dialog.h"
#include "document/new_document_dialog.h"

namespace {

using namespace Zantiq::Orvella::Document;
namespace db = Zantiq::Orvella::DataBinding;
namespace DataBinding = Zantiq::Orvella::DataBinding;

using orvella_test::registered_source;

// The text a formatter source shows for a value source.
std::wstring Shown(const std::string& formatter, const std::string& value) {
    // Both names are looked up on every call, so a change of unit or value made since the last
    // call shows in the text.
    DataBinding::IDataFormatter* f = registered_source<DataBinding::IDataFormatter*>(formatter)->getValue();
    return f->represent(db::BindingServices()->findDataSource(value, false), nullptr);
}

// Stands in for the user at a modal dialog: it notes the layout asked for, then lets the callback
// edit the named sources and return the closing result. With no callback it returns -1, which the
// dialog code takes as not confirmed.
class ScriptedDialog : public IDocumentDialogs {
public:
    int runModal(const std::string& layout) override {
        layouts.push_back(layout);
        return user ? user() : -1;
    }
    std::function<int()> user;
    std::vector<std::string> layouts;
};

class Sources : public INewDocumentSources {
public:
    unsigned int currentPaperColor() override { return 0x00F0E0D0; }
    std::wstring currentPaperId() override { return L"paper-7"; }
    // An empty optional means the application has no default resolution; the dialog then starts at
    // 300.
    std::optional<float> defaultResolution() override { return resolution; }
    std::optional<float> resolution;
};

class NewDocumentDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        DocumentDialogs::set(&dialog);
        NewDocumentSources::set(&sources);
    }
    void TearDown() override {
        DocumentDialogs::set(nullptr);
        NewDocumentSources::set(nullptr);
    }
    ScriptedDialog dialog;
    Sources sources;
};

TEST_F(NewDocumentDialogTest, StartsFromTheDefaultsAndTheCurrentPaper) {
    // The first pass has no application default and expects 300; the second sets 150 and expects
    // that instead.
    for (std::optional<float> appDefault : {std::optional<float>(), std::optional<float>(150.0f)}) {
        sources.resolution = appDefault;
        NewDocumentDialogData data;
        EXPECT_EQ(registered_source<float>("Dialog-FileNew-Width")->getValue(), 5000.0f);
        EXPECT_EQ(registered_source<float>("Dialog-FileNew-Height")->getValue(), 3000.0f);
        EXPECT_EQ(registered_source<float>("Dialog-FileNew-Resolution")->getValue(), appDefault ? 150.0f : 300.0f);
        // True is landscape, which matches the default size of 5000 by 3000.
        EXPECT_TRUE(registered_source<bool>("Dialog-FileNew-Orientation")->getValue());
        EXPECT_EQ(registered_source<unsigned int>("file-new-selected-color")->getValue(), 0x00F0E0D0u);
        EXPECT_EQ(registered_source<std::wstring>("file-new-selected-paper-id")->getValue(), L"paper-7");
        EXPECT_FALSE(registered_source<std::wstring>("Dialog-FileNew-Name")->getValue().empty());
        EXPECT_EQ(Shown("Dialog-FileNew-Dim-Format", "Dialog-FileNew-Width"), L"5000");
    }
    // The dialog data went out of scope at the end of each pass and took its named sources with
    // it.
    EXPECT_EQ(db::BindingServices()->findDataSource("Dialog-FileNew-Width", false), nullptr);
}

TEST_F(NewDocumentDialogTest, UnitsConvertTheShownValuesAndFollowTheResolution) {
    NewDocumentDialogData data;
    registered_source<int16_t>("Dialog-FileNew-DimUnit")->setValue(2, nullptr); // centimetres
    // The source goes on holding pixels and only the shown text is converted: 5000 / 300 * 2.54 =
    // 42.333.
    EXPECT_EQ(Shown("Dialog-FileNew-Dim-Format", "Dialog-FileNew-Width"), L"42.333");
    // The largest side limits what may be typed: 16382 / (300 / 2.54) cm.
    DataBinding::IDataFormatter* cm = registered_source<DataBinding::IDataFormatter*>("Dialog-FileNew-Dim-Format")->getValue();
    // 1000 cm at 300 per inch would be about 118110 pixels, so parsing has to cut the value to the
    // limit before it stores it.
    cm->parse(L"1000", db::BindingServices()->findDataSource("Dialog-FileNew-Width", false));
    EXPECT_NEAR(registered_source<float>("Dialog-FileNew-Width")->getValue(), 16382.0f, 0.5f);

    registered_source<float>("Dialog-FileNew-Width")->setValue(600.0f, nullptr);
    registered_source<float>("Dialog-FileNew-Resolution")->setValue(150.0f, nullptr);
    registered_source<int16_t>("Dialog-FileNew-DimUnit")->setValue(1, nullptr); // inches
    // 600 pixels at 150 per inch make 4 inches, so the format uses the resolution just set and not
    // the earlier 300. In columns of two inches the same width is 2.
    EXPECT_EQ(Shown("Dialog-FileNew-Dim-Format", "Dialog-FileNew-Width"), L"4.000");
    registered_source<int16_t>("Dialog-FileNew-DimUnit")->setValue(5, nullptr); // columns: two inches
    EXPECT_EQ(Shown("Dialog-FileNew-Dim-Format", "Dialog-FileNew-Width"), L"2.000");
    registered_source<int16_t>("Dialog-FileNew-DimUnit")->setValue(9, nullptr); // no such unit: the format stays
    EXPECT_EQ(Shown("Dialog-FileNew-Dim-Format", "Dialog-FileNew-Width"), L"2.000");

    registered_source<float>("Dialog-FileNew-Resolution")->setValue(300.0f, nullptr);
    EXPECT_EQ(Shown("Dialog-FileNew-Resolution-Format", "Dialog-FileNew-Resolution"), L"300.0");
    registered_source<int16_t>("Dialog-FileNew-ResUnit")->setValue(1, nullptr);
    // Per centimetre, 300 / 2.54 = 118.11, shown with one decimal.
    EXPECT_EQ(Shown("Dialog-FileNew-Resolution-Format", "Dialog-FileNew-Resolution"), L"118.1");
}

TEST(NewDocumentFormatters, PresetNamesOfResolutionAndOrientation) {
    // The formatters are registered here without any dialog data, so this test needs no fixture;
    // the matching call with false at the end removes them again.
    install_new_document_formatters(true);
    db::TypedDataSource<float> resolution(0.0f);
    DataBinding::IDataFormatter* named = registered_source<DataBinding::IDataFormatter*>("Dialog-FileNew-Format-Resolution")->getValue();
    // The preset's name is taken from the formatter itself at exactly 96 and compared from then
    // on, so the test does not depend on its wording.
    const std::wstring screen = [&] {
        resolution.setValue(96.0f, nullptr);
        return named->represent(&resolution, nullptr);
    }();
    EXPECT_FALSE(screen.empty());
    // A value 0.05 away from 96 still gets the preset's name and one 0.2 away does not. A
    // resolution without a preset gives an empty string.
    const std::pair<float, bool> cases[] = {{96.05f, true}, {95.95f, true}, {96.2f, false}, {120.0f, false}};
    for (auto [value, isScreen] : cases) {
        resolution.setValue(value, nullptr);
        EXPECT_EQ(named->represent(&resolution, nullptr), isScreen ? screen : std::wstring()) << value;
    }
    resolution.setValue(150.0f, nullptr);
    const std::wstring print = named->represent(&resolution, nullptr);
    EXPECT_NE(print, screen);
    // Parsing a preset's name writes its exact value over the 150; text that names no preset
    // leaves the source as it was.
    named->parse(screen, &resolution);
    EXPECT_EQ(resolution.getValue(), 96.0f);
    named->parse(L"something else", &resolution);
    EXPECT_EQ(resolution.getValue(), 96.0f);

    db::TypedDataSource<bool> orientation(true);
    DataBinding::IDataFormatter* side = registered_source<DataBinding::IDataFormatter*>("Dialog-FileNew-Format-Orientation")->getValue();
    const std::wstring landscape = side->represent(&orientation, nullptr);
    orientation.setValue(false, nullptr);
    EXPECT_NE(side->represent(&orientation, nullptr), landscape);
    side->parse(landscape, &orientation);
    EXPECT_TRUE(orientation.getValue());
    // Unknown text is not ignored here as it is for the resolution: the source was true after the
    // line above and must turn false.
    side->parse(L"Sideways", &orientation);
    EXPECT_FALSE(orientation.getValue());
    install_new_document_formatters(false);
    EXPECT_EQ(db::BindingServices()->findDataSource("Dialog-FileNew-Format-Resolution", false), nullptr);
}

TEST_F(NewDocumentDialogTest, ConfirmedAnswersWithPortraitSwappedCancelKeepsThemUntouched) {
    // Runs while the dialog is up, the time when its named sources exist, and returns 1 to
    // confirm.
    dialog.user = [] {
        registered_source<float>("Dialog-FileNew-Width")->setValue(800.0f, nullptr);
        registered_source<float>("Dialog-FileNew-Height")->setValue(600.0f, nullptr);
        registered_source<bool>("Dialog-FileNew-Orientation")->setValue(false, nullptr);
        registered_source<int16_t>("Dialog-FileNew-DimUnit")->setValue(2, nullptr);
        registered_source<int16_t>("Dialog-FileNew-ResUnit")->setValue(1, nullptr);
        registered_source<std::wstring>("Dialog-FileNew-Name")->setValue(L"Sketch", nullptr);
        return 1;
    };
    NewDocumentAnswers answers;
    ASSERT_TRUE(new_picture_size(answers));
    EXPECT_EQ(dialog.layouts, std::vector<std::string>{"File New Dialog"});
    // Portrait swaps the sides: 800 by 600 was typed and 600 by 800 comes back.
    EXPECT_EQ(answers.width, 600);
    EXPECT_EQ(answers.height, 800);
    // The answers number the units from one, so the dialog's indexes 2 and 1 come back as 3 and 2.
    EXPECT_EQ(answers.dimUnit, 3);
    EXPECT_EQ(answers.resUnit, 2);
    EXPECT_EQ(answers.resolution, 300.0);
    EXPECT_EQ(answers.name, L"Sketch");
    EXPECT_EQ(answers.paperColor, 0x00F0E0D0u);
    EXPECT_EQ(answers.paperId, L"paper-7");

    // Neither of these results confirms. The user still changes the width to 10 first, so finding
    // 77 afterwards shows that the edit never reached the answers.
    for (int result : {2, -1}) {
        dialog.user = [result] {
            registered_source<float>("Dialog-FileNew-Width")->setValue(10.0f, nullptr);
            return result;
        };
        NewDocumentAnswers untouched;
        untouched.width = 77;
        EXPECT_FALSE(new_picture_size(untouched));
        EXPECT_EQ(untouched.width, 77);
    }
}

TEST_F(NewDocumentDialogTest, SizesThatAreNotNumbersOrTooLargeGiveDefinedSides) {
    // The dialog is still confirmed for these widths; only the side is pinned down. NaN and
    // infinity give 0, and 16382.9 loses its fraction. The two huge values give -1 and 0, which
    // are the low 16 bits, read as a short, of the largest and the smallest 32-bit integer.
    const std::pair<float, short> cases[] = {
        {NAN, 0}, {INFINITY, 0}, {1e20f, -1}, {-1e20f, 0}, {16382.9f, 16382}};
    for (auto [width, expected] : cases) {
        // A structured binding cannot be captured by its plain name before C++20, so the lambda
        // makes its own copy.
        dialog.user = [width = width] {
            registered_source<float>("Dialog-FileNew-Width")->setValue(width, nullptr);
            return 1;
        };
        NewDocumentAnswers answers;
        ASSERT_TRUE(new_picture_size(answers));
        EXPECT_EQ(answers.width, expected) << width;
    }
}

} // namespace
