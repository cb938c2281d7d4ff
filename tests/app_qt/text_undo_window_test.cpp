// Text changes undone and done again from the real main window's Edit menu
// on Qt's offscreen platform: a text layer made by a click of the text tool
// (and by its played script line), typed into, changed by the property bar
// and converted to layers and to shapes; after every step, its undo and its
// redo, the view, the layers panel and its thumbnails show the document.
#include "../commands/quiet_palette_object.h"
#include "commands/palette_dispatch.h"
#include "picture/canvas.h"
#include "support/session_text.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "window_fixture.h"

#include <QToolButton>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace {

using namespace Zantiq::Orvella;

class BarValue : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    int fixed = 0;
    short value = 0;
};

int TextLayerCount(Picture::canvas* c) {
    int n = 0;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        n += dynamic_cast<Picture::text_cruiser*>(Picture::cruiser::FromLink(q)) != nullptr;
    return n;
}

class TextUndoWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        area = screen_check::AreaOf(document);
        ViewAtActualPixelsInFocus();
        Text::TextToolControls::instance().settings_for = 0;
    }
    void ChooseTool(short number) {
        QToolButton* button = window().toolButton(number);
        if (button != nullptr)
            button->click();
        else
            Tools::set_tool(number);
        ASSERT_EQ(Tools::g_Tool().number(), number);
    }
    // The step, then Undo and Redo, the screen checked after each.
    void UndoAndRedo(const std::string& step) {
        ASSERT_EQ(Mismatch(), "") << step;
        Menu("MenuEdit|Undo");
        ASSERT_EQ(Mismatch(), "") << step << ", undone";
        Menu("MenuEdit|Redo");
        ASSERT_EQ(Mismatch(), "") << step << ", redone";
    }
};

TEST_F(TextUndoWindow, EveryTextChangeAndConversionUndoesAndRedoesWithTheScreenShowingTheDocument) {
    ChooseTool(Tools::kTextToolNumber);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(document->width / 2 - 60, document->height / 2));
    ASSERT_EQ(TextLayerCount(document), 1) << "the click made a text layer";
    QTest::keyClicks(view, "Ab");
    ASSERT_NE(Text::current_text_layer(), nullptr);
    EXPECT_EQ(std::string(Text::current_text_layer()->text->placedText.GetUTF8()), "Ab");
    // Home and End move the caret in the line and keep the text being
    // edited: what is typed after them goes in at the caret.
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClicks(view, "x");
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, "y");
    ASSERT_NE(Text::current_text_layer(), nullptr);
    EXPECT_EQ(std::string(Text::current_text_layer()->text->placedText.GetUTF8()), "xAby");
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kTextToolNumber);
    for (int i = 0; i < 2; ++i) Menu("MenuEdit|Undo");
    ASSERT_EQ(std::string(Text::current_text_layer()->text->placedText.GetUTF8()), "Ab");
    // The text tool's overlay (caret and text box) is the window's, not the
    // document's: the layer adjuster shows the document alone.
    ChooseTool(2);
    screen_check::SettleThrottledRedraws(view);
    const char* const steps[] = {"the second letter", "the first letter", "the click's text layer"};
    for (const char* step : steps) {
        ASSERT_EQ(Mismatch(), "") << step;
        Menu("MenuEdit|Undo");
    }
    EXPECT_EQ(TextLayerCount(document), 0);
    for (int i = 2; i >= 0; --i) {
        ASSERT_EQ(Mismatch(), "") << steps[i] << ", undone";
        Menu("MenuEdit|Redo");
    }
    ASSERT_EQ(Mismatch(), "") << "all redone";
    ASSERT_NE(Text::current_text_layer(), nullptr);
    EXPECT_EQ(std::string(Text::current_text_layer()->text->placedText.GetUTF8()), "Ab");

    struct Change {
        const char* function;
        int fixed;
        short value;
    };
    const Change changes[] = {
        {"Set Text Point Size", 48 << 16, 0},
        {"Set Text Shadow State", 0, 1},
        {"Set Text Opacity", 1 << 15, 0},
        {"Set Text Blur", 2 << 16, 0},
        {"Set Text Tracking", 1 << 14, 0},
        {"Set Text Align", 0, 0},
        {"Set Text Point Size", 20 << 16, 0},
        // Sharp again: a blurred text has no outlines to convert to shapes.
        {"Set Text Blur", 0, 0},
    };
    for (const Change& c : changes) {
        BarValue control;
        control.fixed = c.fixed;
        control.value = c.value;
        function_dispatcher(c.function, &control, 0, 0);
        UndoAndRedo(c.function);
    }

    for (const char* conversion : {"MenuLayers|Convert_To_Default_Layer", "MenuLayers|Convert_Text_to_Shapes"}) {
        Menu(conversion);
        EXPECT_EQ(TextLayerCount(document), 0) << conversion;
        UndoAndRedo(conversion);
        Menu("MenuEdit|Undo");
        ASSERT_EQ(TextLayerCount(document), 1) << conversion;
        ASSERT_EQ(Mismatch(), "") << conversion;
    }

    ASSERT_EQ(PlayLines("create.txt", "text_create x 30.5 y 40.0\n"), "");
    EXPECT_EQ(TextLayerCount(document), 2) << "the played line made a text layer";
    UndoAndRedo("a played text_create line");
}

// A typed text given a drop or a cast shadow from the property bar and
// converted with Layers > Convert To Default Layer becomes a group named
// after the text holding the shadow's layer and the text's, the drop shadow
// under the text and the cast one over it: in the document, in the Layers
// panel (the group's rows top to bottom) and on the screen. The conversion
// is recorded as its line, which converts the text again after Undo.
TEST_F(TextUndoWindow, ATextWithAShadowConvertsIntoAGroupTheLayersPanelShowsAndTheRecordingReplays) {
    const struct {
        const char* name;
        short control; // the shadow list's value
        int method;
    } shadows[] = {{"drop", 1, 1}, {"cast", 0, 2}};
    int x = document->width / 2 - 60;
    for (const auto& shadow : shadows) {
        SCOPED_TRACE(shadow.name);
        ChooseTool(Tools::kTextToolNumber);
        QTest::mouseClick(view, Qt::LeftButton, {}, At(x, document->height / 2));
        x -= 40;
        QTest::keyClicks(view, "Orvella");
        Picture::text_cruiser* t = Text::current_text_layer();
        ASSERT_NE(t, nullptr);
        BarValue control;
        control.value = shadow.control;
        function_dispatcher("Set Text Shadow State", &control, 0, 0);
        ASSERT_EQ(int(t->text->shadowMethod), shadow.method);
        ChooseTool(2);
        std::string recorded;
        {
            orvella_test::RecordingChannel recording;
            Menu("MenuLayers|Convert_To_Default_Layer");
            recorded = recording.text();
        }
        EXPECT_NE(recorded.find("text_to_layers\n"), std::string::npos) << recorded;
        const auto checkGroup = [&](const char* when) {
            SCOPED_TRACE(when);
            auto* group = dynamic_cast<Picture::cruiser_group*>(document->selected_cruiser);
            ASSERT_NE(group, nullptr) << "the current layer is the group";
            EXPECT_STREQ(group->name.GetUTF8(), "Orvella");
            std::vector<std::string> members;
            for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
                members.push_back(Picture::cruiser::FromLink(q)->name.GetUTF8());
            const std::vector<std::string> bottomUp =
                shadow.method == 1 ? std::vector<std::string>{"Shadow", "Orvella"}
                                   : std::vector<std::string>{"Orvella", "Shadow"};
            EXPECT_EQ(members, bottomUp);
            panel->rebuild();
            QTreeWidgetItem* row = RowOf(group);
            ASSERT_NE(row, nullptr) << "the panel shows the group";
            EXPECT_EQ(row->text(UI::LayersPanel::kName).toStdString(), "Orvella");
            // Opened as the user opens it by its arrow.
            if (!row->isExpanded()) {
                panel->expandItem(row);
                QCoreApplication::processEvents();
                panel->rebuild();
                row = RowOf(group);
                ASSERT_NE(row, nullptr);
            }
            ASSERT_EQ(row->childCount(), 2) << "its two layers under it";
            EXPECT_EQ(row->child(0)->text(UI::LayersPanel::kName).toStdString(), bottomUp[1]) << "the upper first";
            EXPECT_EQ(row->child(1)->text(UI::LayersPanel::kName).toStdString(), bottomUp[0]);
            EXPECT_EQ(Mismatch(), "");
        };
        checkGroup("converted from the menu");
        Menu("MenuEdit|Undo");
        ASSERT_EQ(Text::current_text_layer(), t) << "Undo brings the text back";
        ASSERT_EQ(Mismatch(), "");
        ASSERT_EQ(PlayLines("convert.txt", recorded.substr(recorded.find("text_to_layers\n"))), "");
        checkGroup("converted by the recorded line");
    }
}

} // namespace
