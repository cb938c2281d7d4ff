// The colour mixer in the started program: the brush engine and the
// framework find the mixer's wells and its pad, the mixer palette's menu
// items run through the command table, and a played brush-size line reaches
// the pad's tools. The colour sets beside it: posterizing to the current set
// from the Effects menu and its script line, Find Color from the set panel's
// menu, and a set out through Save Colour Set and in through Open Colour Set.
#include "app/headless_documents.h"
#include "color/color_sets.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "resources/file_dialogs.h"
#include "ui/qt_framework.h"
#include "brush/engine/mixer_brush_wells.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_palette.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "platform/services/color_mixer.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <fstream>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using window_test::WindowTest;

class MixerPaletteWindow : public WindowTest {
protected:
    // The played script runs on the window's event loop.
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
    // Plays the lines and waits for the window's script to finish.
    void Played(const std::string& lines) {
        ASSERT_EQ(PlayLines("lines.txt", lines), "");
        FinishWindowScript();
    }
    std::vector<uint32_t> Colours() {
        std::vector<uint32_t> out(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, document->width,
                                            out.data() + size_t(y) * size_t(document->width)));
        for (uint32_t& p : out) p &= 0x00FFFFFFu;
        return out;
    }
    void TearDown() override {
        MixerBrushSizeSetting() = 0x00180000;
        Mixer::State().somethingChanged = false;
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
        WindowTest::TearDown();
    }
};

TEST_F(MixerPaletteWindow, TheProgramHasTheMixerAndItsPalette) {
    EXPECT_TRUE(Brush::MixerBrushWells::isRegistered());
    EXPECT_EQ(Zantiq::Orvella::Framework::ColorMixerSource::get().getColorMixer(), &CColorMixCanvas::instance());

    // The palette's menu restores the swatches and marks the mixer changed.
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    const unsigned int first = swatches.GetColour(0);
    swatches.SetColour(0, first ^ 0x00FFFFFFu);
    Mixer::State().somethingChanged = false;
    window().runMenuItem("MenuMixerPal|Reset_Mixer_Colors");
    EXPECT_EQ(swatches.GetColour(0), first);
    EXPECT_TRUE(Mixer::State().somethingChanged);

    // A played line sets the pad tools' size.
    ASSERT_EQ(shell->handle({"play", scratch.write("mixer_size.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                     "mixer_brush_size_slider 3200 percent\n")}),
              "");
    FinishWindowScript();
    EXPECT_EQ(MixerBrushSizeSetting(), 0x00200000);
    EXPECT_EQ(CColorMixCanvas::instance().OilPaintTool().ToolSize(), 32.0f);
    EXPECT_EQ(CColorMixCanvas::instance().SmearTool().ToolSize(), 32.0f);
}

// Within the selection every pixel takes the nearer of the set's two
// colours, the rest stays; Undo puts it back and the script line gives the
// same pixels; an empty set is refused with a message.
TEST_F(MixerPaletteWindow, PosterizeUsingColorSetFromTheMenuAndItsLine) {
    namespace Color = Zantiq::Orvella::Color;
    const auto stroke = [](int y) {
        std::string s = "stroke_start\n";
        for (int x = 10; x <= 70; x += 30)
            s += "pnt x " + std::to_string(x) + ".0 y " + std::to_string(y) + ".0 time " + std::to_string(100 + x) +
                 " prs 1.0\n";
        return s + "stroke_end\n";
    };
    Played("new_color_set\ncolor red 0 green 0 blue 0\nadd_color\ncolor red 255 green 255 blue 255\n"
           "add_color\ncolor red 100 green 100 blue 100\n" + stroke(30) + stroke(80) +
           "rectangle_selection top 10 left 10 bottom 60 right 80\n");
    ASSERT_EQ(Color::ColorSets::instance().currentSet().entries.size(), 2u);
    const std::vector<uint32_t> before = Colours();
    ASSERT_TRUE(enabled("MenuTonalControl|Posterize_Color_Set"));
    window().runMenuItem("MenuTonalControl|Posterize_Color_Set");
    const std::vector<uint32_t> after = Colours();
    size_t blacks = 0;
    for (int y = 0; y < document->height; ++y)
        for (int x = 0; x < document->width; ++x) {
            const size_t at = size_t(y) * size_t(document->width) + size_t(x);
            if (!(y >= 10 && y < 60 && x >= 10 && x < 80)) {
                ASSERT_EQ(after[at], before[at]) << x << "," << y << " lies outside the selection";
                continue;
            }
            ASSERT_TRUE(after[at] == 0u || after[at] == 0xFFFFFFu) << x << "," << y;
            blacks += after[at] == 0u;
        }
    EXPECT_GT(blacks, 0u) << "the grey stroke became black";
    window().runMenuItem("MenuEdit|Undo");
    EXPECT_EQ(Colours(), before);
    Played("posterize_using_color_set\n");
    EXPECT_EQ(Colours(), after) << "the line gives the menu's pixels";

    // An empty set: a message, and nothing changes.
    Played("new_color_set\n");
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Unattended);
    window().runMenuItem("MenuTonalControl|Posterize_Color_Set");
    EXPECT_EQ(Colours(), after);
}

// Find Color opens beside the document from the set panel's menu: a typed
// name and Search show the colour found, and OK selects it in the set.
TEST_F(MixerPaletteWindow, FindColorSelectsTheColourFoundByName) {
    namespace Color = Zantiq::Orvella::Color;
    Played("new_color_set\ncolor red 200 green 0 blue 0\nadd_color\ncolor red 0 green 0 blue 200\nadd_color\n");
    Color::ColorSet& set = Color::ColorSets::instance().currentSet();
    ASSERT_EQ(set.entries.size(), 2u);
    set.entries[0].name = L"Crimson Red";
    set.entries[1].name = L"Deep Blue";
    set.selected = 0;
    Color::ColorSets::instance().publish();

    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    window().runMenuItem("MenuColorSetPal|Find_Swatch");
    ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "open beside the document";
    QDialog* dialog = nullptr;
    for (QDialog* d : window().findChildren<QDialog*>())
        if (d->isVisible() && d->objectName() == QStringLiteral("Find Color")) dialog = d;
    ASSERT_NE(dialog, nullptr);
    QLineEdit* name = dialog->findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    QPushButton *search = nullptr, *ok = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Search")) search = b;
        if (b->text() == QStringLiteral("OK")) ok = b;
    }
    ASSERT_NE(search, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled()) << "nothing found yet";
    QTest::keyClicks(name, QStringLiteral("BLUE"));
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    for (int turn = 0; turn < 10000 && Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Color::ColorSets::instance().currentSet().selected, 1);
}

// Save Colour Set writes the set chosen to the file asked for; Open Colour
// Set brings it back as a new current set named after the file.
TEST_F(MixerPaletteWindow, ASetGoesOutAndComesBackThroughItsFile) {
    namespace Color = Zantiq::Orvella::Color;
    Played("new_color_set\ncolor red 10 green 20 blue 30\nadd_color\ncolor red 255 green 255 blue 255\nadd_color\n");
    struct Answers : Zantiq::Orvella::Resources::IFileDialogPanel, Zantiq::Orvella::Content::ILibraryDialogs {
        bool run(const Zantiq::Orvella::Resources::FileDialogRequest&,
                 Zantiq::Orvella::Resources::FileDialogAnswer& answer) override {
            answer.location = folder;
            answer.fileName = L"Två färger.colors";
            return true;
        }
        int runDialog(const std::wstring&) override { return 1; }
        std::wstring folder;
    } answers;
    answers.folder = ::utf8_to_w(scratch.folder("exported") + "/");
    auto* filesBefore = Zantiq::Orvella::Resources::FileDialogPanel::set(&answers);
    auto* libraryBefore = Registered<Zantiq::Orvella::Content::ILibraryDialogs>::set(&answers);
    window().runMenuItem("MenuColorSetPal|Save_Color_Set");
    const bool written = std::ifstream(scratch.path() + "/exported/Två färger.colors").good();
    window().runMenuItem("MenuColorSetPal|Open_Color_Set");
    Zantiq::Orvella::Resources::FileDialogPanel::set(filesBefore);
    Registered<Zantiq::Orvella::Content::ILibraryDialogs>::set(libraryBefore);
    ASSERT_TRUE(written);
    const Color::ColorSet& opened = Color::ColorSets::instance().currentSet();
    EXPECT_EQ(opened.key, L"Två färger");
    ASSERT_EQ(opened.entries.size(), 2u);
    EXPECT_EQ(opened.entries[0].colour, 0x0A141Eu);
    ASSERT_NE(Zantiq::Orvella::Content::ColorSetLibrary::Current(), nullptr);
    EXPECT_EQ(Zantiq::Orvella::Content::ColorSetLibrary::Current()->GetKey(), L"Två färger");
}

// Save Colour Set saves the set the panel shows without first asking which
// set, in a file dialog that names the file type as colour sets (not by its
// four-character code).
TEST_F(MixerPaletteWindow, SaveColourSetSavesTheShownSetUnderItsTypeName) {
    Played("new_color_set\ncolor red 10 green 20 blue 30\nadd_color\n");
    struct Chooser : Zantiq::Orvella::Content::ILibraryDialogs {
        int runDialog(const std::wstring& layout) override {
            asked.push_back(::w_to_utf8(layout));
            return 0;
        }
        std::vector<std::string> asked;
    } chooser;
    auto* before = Registered<Zantiq::Orvella::Content::ILibraryDialogs>::set(&chooser);
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    const std::string file = scratch.folder("saved") + "/Shown.colors";
    QStringList filters;
    WhenDialogShows([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) {
            ADD_FAILURE() << "no file dialog but " << dialog.objectName().toStdString();
            return dialog.reject();
        }
        filters = files->nameFilters();
        files->selectFile(QString::fromStdString(file));
        dialog.accept();
    });
    window().runMenuItem("MenuColorSetPal|Save_Color_Set");
    Registered<Zantiq::Orvella::Content::ILibraryDialogs>::set(before);
    EXPECT_TRUE(chooser.asked.empty()) << "asked first: " << chooser.asked.front();
    EXPECT_EQ(filters, QStringList{QStringLiteral("Colour sets (*)")});
    std::ifstream in(file);
    ASSERT_TRUE(in.good()) << "the shown set was not saved";
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 19), "R:010, G:020, B:030");
}

} // namespace
