// Every enabled item of every menu of the main window, run on a document of
// two painted layers as a click on it runs it: nothing crashes, the screen
// still equals the document afterwards, and taking back what the item put
// on the undo list gives back the document bit for bit. Dialogs an item
// opens are cancelled and windows it opens closed. The walk prints how many
// items of each menu are disabled.
#include "app/headless_documents.h"
#include "canvasedit/clipboard_holder.h"
#include "utility/queues.h"
#include "commands/brush_keys.h"
#include "commands/help_links.h"
#include "commands/panel_commands.h"
#include "databinding/data_source.h"
#include "document/documents.h"
#include "document_qt/qt_doc_window.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "tools/tool_selector.h"

#include "window_fixture.h"

#include "platform/timer/run_loop.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

using namespace Zantiq::Orvella;

// Help pages are kept here instead of opening a browser.
class KeptLinks : public Commands::ILinkOpener {
public:
    bool Reachable(const std::string&) override { return true; }
    bool Open(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    void Tell(const std::wstring&) override { ++told; }
    std::vector<std::string> opened;
    int told = 0;
};

int UndoCount(Picture::canvas* document) { return countqueue(document->get_undo_stack()); }

struct WalkItem {
    std::string menu; // the title of the menu bar's menu it is under
    std::string name; // its command key, or its text for items listed by name
    QAction* action;
};

void CollectItems(QMenu* menu, const std::string& title, std::vector<WalkItem>& items) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            CollectItems(sub, title, items);
            continue;
        }
        const std::string key = action->objectName().toStdString();
        items.push_back({title, key.empty() ? action->text().toStdString() : key, action});
    }
}

// Cancels every dialog that comes up while it lives, and remembers their
// titles.
class DialogCanceller {
public:
    DialogCanceller() {
        const auto look = [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                titles.push_back(dialog->windowTitle().toStdString());
                dialog->reject();
            }
        };
        QObject::connect(&mTimer, &QTimer::timeout, look);
        new window_test::DialogShowWatch(&mTimer, look);
        mTimer.start(2);
    }
    std::vector<std::string> titles;

private:
    QTimer mTimer;
};

// What a user could see change besides the document's layers: the view,
// the menus' check marks, the panels shown and every value the panels' and
// property bars' controls show.
std::string Fingerprint(Picture::canvas* document, QMainWindow& window) {
    std::string out = std::to_string(document->zoom) + "," + std::to_string(document->rotation) + "," +
                      std::to_string(document->visible_raster_rect.left) + "," +
                      std::to_string(document->visible_raster_rect.top) + "," +
                      std::to_string(countqueue(document->get_redo_stack())) + "," +
                      std::to_string(Tools::g_Tool().number()) + "|";
    auto& brush = Commands::BrushKeyHost::get();
    out += std::to_string(brush.Radius()) + "," + std::to_string(brush.Opacity()) + "," +
           std::to_string(brush.Grain()) + "|";
    for (QAction* action : window.findChildren<QAction*>()) {
        out += action->text().toStdString();
        if (action->isCheckable()) out += action->isChecked() ? '1' : '0';
    }
    out += '|';
    if (auto* panel = window.findChild<UI::LayersPanel*>(QStringLiteral("layers-panel")))
        for (QTreeWidgetItem* row : panel->selectedItems()) out += row->text(0).toStdString() + ",";
    out += '|';
    for (QDockWidget* dock : window.findChildren<QDockWidget*>()) out += dock->isVisible() ? '1' : '0';
    out += '|';
    for (QAbstractSlider* slider : window.findChildren<QAbstractSlider*>())
        out += std::to_string(slider->value()) + ",";
    for (QAbstractSpinBox* box : window.findChildren<QAbstractSpinBox*>()) out += box->text().toStdString() + ",";
    for (QComboBox* box : window.findChildren<QComboBox*>()) out += std::to_string(box->currentIndex()) + ",";
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isCheckable()) out += button->isChecked() ? '1' : '0';
    return out;
}

class MenuWalkWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Commands::LinkOpener::set(&links);
        // Items ask and show what they would ask a person; the walk cancels.
        UI::SetAttendance(UI::Attendance::Attended);
    }
    void TearDown() override {
        Commands::LinkOpener::set(nullptr);
        WindowTest::TearDown();
    }

    // Closes documents the item opened and windows it showed, and brings the
    // walked document back to the front.
    void CloseWhatTheItemOpened(const std::set<QWidget*>& windowsBefore) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !windowsBefore.count(top) && top != &window() && !qobject_cast<QMenu*>(top))
                top->close();
        for (Picture::canvas* other : std::vector<Picture::canvas*>(Document::open_documents())) {
            if (other == document) continue;
            auto* doc = dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(other));
            if (doc != nullptr && doc->contentWidget() != nullptr)
                window().removeDocumentWindow(doc->contentWidget());
            Document::close_document(other, false);
        }
        screen_check::Settle();
        if (Picture::canvas::GetCanvasMainBuffer() != document) Document::make_buffer_active(document);
        screen_check::Settle();
    }

    std::vector<WalkItem> Items() {
        std::vector<WalkItem> items;
        for (QAction* title : window().menuBar()->actions())
            if (title->menu()) CollectItems(title->menu(), title->text().remove(QLatin1Char('&')).toStdString(), items);
        return items;
    }

    KeptLinks links;
};

// The items disabled on a document of two painted layers and a selection,
// each with what will enable it: an area not built yet, or what the item
// needs that such a document lacks.
const Rect kSelected{20, 30, 90, 150};
// Items that change the document or a setting without an undo step: Lock,
// like the layers panel's lock box, only flags the layer; the Brush menu's
// switches set the brush, the colour readout, the mixer and the selector
// (clone colour left on would make Auto Clone run until stopped).
const std::set<std::string> kTogglesWithoutUndo = {
    "MenuLayers|Lock",
    "MenuOther|Toggle_Snap_To_Path",
    "MenuColorsPal|Use_Clone_Color",
    "MenuColorSetPal|Display_as_RGB",
    "MenuMixerPal|Use_Subtractive_Mixing",
    "MenuMixerPal|Dirty_Brush_Mode",
    "MenuBrushPalette|ShowRecent",
    "MenuBrushPalette|ShowPreview",
    "MenuBrushPalette|Use_Stroke_Data",
    "MenuWindow|Hide_Application_UI",
    "MenuWindow|Presentation_Mode",
    "MenuOther|ShowHide_TemporalColors",
    "MenuOther|ShowHide_CenteredTempCol",
    // Proofing shows the canvas through the proofing profile, which the
    // screen check does not: it is switched off again.
    "MenuCanvas|CM_ColorProofingToggle",
};

const std::map<std::string, const char*> kWaitsFor = {
    {"MenuSelect|Transform_Selection", "no pixel selection to trace"},
    {"MenuFile|Place", "placing a picture file as a layer: not built yet"},
    {"MenuMovie|Add_Frames", "the document is no movie"},
    {"MenuMovie|Delete_Frames", "the document is no movie"},
    {"MenuMovie|Insert_Movie", "the document is no movie"},
    {"MenuMovie|Clear_New_Frames", "the document is no movie"},
    {"MenuMovie|Toggle_Onion_Skin", "the document is no movie"},
    {"MenuMovie|Apply_Script_To_Movie", "the document is no movie"},
    {"MenuMovie|Apply_Stroke_To_Movie", "the document is no movie"},
    {"MenuMovie|Set_Movie_Clone_Source", "the document is no movie"},
    {"MenuOther|Play_Movie", "the document is no movie"},
    {"MenuMovie|Export_Numbered_Files", "the document is no movie"},
    {"MenuOther|First_FrameNode", "the document is no movie"},
    {"MenuOther|Previous_FrameNode", "the document is no movie"},
    {"MenuOther|Next_FrameNode", "the document is no movie"},
    {"MenuOther|Last_FrameNode", "the document is no movie"},
    {"MenuFile|Revert", "the document has no saved file to go back to"},
    {"MenuSelect|Merge_Paths", "the selection is no selected path selection beside another rendered one"},
    {"MenuSelect|Subtract_Paths", "the selection is no selected path selection beside another rendered one"},
    {"MenuFile|SaveSketchbook", "no sketchbook is open"},
    {"MenuFile|SaveSketchbookAs", "no sketchbook is open"},
    {"MenuPage|New_Page", "no sketchbook is open"},
    {"MenuPage|Duplicate", "no sketchbook is open"},
    {"MenuPage|Remove", "no sketchbook is open"},
    {"MenuWindow|Next_Canvas", "no sketchbook is open"},
    {"MenuWindow|Previous_Canvas", "no sketchbook is open"},
    {"MenuPage|Import", "no sketchbook is open"},
    {"MenuPage|Export", "no sketchbook is open"},
    {"MenuWindow|ImageBrowser", "no sketchbook is open"},
    {"MenuFile|Print", "printing: not built yet"},
    {"MenuFile|HideOthers", "an X desktop has no service that hides other programs' windows"},
    {"MenuFile|ShowAll", "nothing was hidden by Hide Others"},
    {"MenuEdit|Redo", "nothing was taken back"},
    {"MenuBrushPalette|Playback_Stroke", "no stroke is recorded"},
    {"MenuBrushPalette|Auto_Playback", "no stroke is recorded"},
    {"MenuBrushPalette|Save_Stroke", "no stroke is recorded to save"},
    {"MenuUnknown|DeleteStroke", "no stroke is saved"},
    {"MenuOrientation|ResetRef", "no transform is open: the transform tool is not current"},
    {"MenuOrientation|Commit", "no transform is open and the current layer is no reference layer"},
    {"MenuOther|CancelTransformation", "no transform is open: the transform tool is not current"},
    {"MenuEdit|Fade", "the last step is no stroke or effect that Fade weakens"},
    {"MenuCanvas|Tracing_Paper", "the document has no clone source"},
    {"MenuLayers|Layer_Attributes", "the layer attributes dialog is not built yet"},
    {"MenuLayers|Options", "the current layer is no plug-in, shape or liquid ink layer"},
    {"MenuLayers|Collapse", "one layer is chosen, and it is no group"},
    {"MenuLayers|Convert_To_Default_Layer", "the current layer is an image layer already"},
    {"MenuLayers|Convert_Text_to_Shapes", "the current layer is no text layer"},
    {"MenuUnknown|CommitPluginFloater", "the current layer is no plug-in layer"},
    {"MenuLayers|Revert_to_Original", "the current layer is no plug-in layer built on a layer"},
    {"MenuLayers|Enable_Layer_Mask", "the layer has no layer mask"},
    {"MenuLayers|Apply_Layer_Mask", "the layer has no layer mask"},
    {"MenuLayers|Delete_Layer_Mask", "the layer has no layer mask"},
    {"MenuLayers|Selection_From_Layer_Mask", "the layer has no layer mask"},
    {"MenuLayers|Dry_Watercolor_Layer", "the current layer is no watercolour layer"},
    {"MenuLayers|Wet_Entire_WC_Layer", "the current layer is no watercolour layer"},
    {"MenuLayers|Dry_Digital_Watercolor", "the document holds no digital watercolour"},
    {"MenuLayers|Diffuse_Digital_WC", "the document holds no digital watercolour"},
    {"MenuOrientation|Set_Transform", "the current layer is no reference layer"},
    {"MenuModify|Widen", "the selection is no path selection"},
    {"MenuModify|Contract", "the selection is no path selection"},
    {"MenuModify|Border", "the selection is no path selection"},
    {"MenuModify|Smooth", "the selection is no path selection"},
    {"MenuShapes|Convert_To_Layer", "the document has no shape"},
    {"MenuShapes|Convert_To_Selection", "the document has no shape"},
    {"MenuShapes|Show_Shape_Marquee", "the document has no shape"},
    {"MenuShapes|Blend", "fewer than two alike shapes or groups are selected"},
    {"MenuShapes|Join_Endpoints", "no two end anchors of open paths are selected"},
    {"MenuShapes|Average_Points", "fewer than two anchors are selected"},
    {"MenuShapes|Make_Compound", "no two closed shapes are selected"},
    {"MenuShapes|Release_Compound", "no compound shape is selected"},
    {"MenuShapes|Duplicate", "no layer is selected"},
    {"MenuMasksPal|Duplicate", "no channel is chosen in the Channels panel"},
    {"MenuMasksPal|Delete", "no channel is chosen in the Channels panel"},
    {"MenuMasksPal|Invert", "no channel is chosen in the Channels panel"},
    {"MenuMasksPal|Feather", "no channel is chosen in the Channels panel"},
    {"MenuMasksPal|Clear", "no channel is chosen in the Channels panel"},
    {"MenuMasksPal|Channel_Attributes", "no channel is chosen in the Channels panel"},
    {"MenuEsoterica|Auto_Quorrin", "a layer is selected: only the canvas is rendered"},
    {"MenuEsoterica|Auto_Clone", "the brush the walk's tools leave current does not clone"},
    {"MenuWindow|Reset_Rotate_Document", "the view is not rotated"},
    {"MenuUnkown|BuildBrush", "the dab is built: no setting that shapes it has changed"},
    {"MenuFile|Remove_Variant", "the brush came with the program: it is not the user's to remove"},
    {"MenuFile|Remove_Brush_Category", "the user has made no brush category of his own"},
    {"MenuWindow|Delete_Layout", "no palette layout of the user's to remove: the walk saves none"},
    {"MenuWorkspace|Delete_Workspace", "one workspace: the last one is never deleted"},
};

TEST_F(MenuWalkWindow, EveryEnabledItemRunsWithoutHarm) {
    ASSERT_NO_FATAL_FAILURE(MakeTwoLayers());
    ASSERT_TRUE(Selection::make_rect_selection(document, kSelected, Selection::kNew, true));
    screen_check::Settle();
    ASSERT_EQ(Mismatch(), "");

    window().refreshCommandStates();
    // Items are found again by their menu and name before each is run: an
    // item may build the menu bar anew (a workspace layout).
    const std::vector<WalkItem> items = Items();
    ASSERT_GT(items.size(), 100u);

    std::map<std::string, std::pair<int, int>> counts; // menu: items, disabled
    std::map<std::string, std::vector<std::string>> disabled; // menu: its disabled items
    std::vector<std::string> silent;                   // enabled items that showed nothing
    std::vector<std::string> menus;                    // in the menu bar's order
    // The document before each item, and the layers as they are after it:
    // their storage serves every item.
    screen_check::DocumentState before;
    std::vector<screen_check::LayerState> layersNow;
    for (const WalkItem& listed : items) {
        WalkItem item = listed;
        for (const WalkItem& now : Items())
            if (now.menu == listed.menu && now.name == listed.name) item = now;
        const std::string& name = item.name;
        SCOPED_TRACE(item.menu + " > " + name);
        if (!counts.count(item.menu)) menus.push_back(item.menu);
        ++counts[item.menu].first;
        // Each item meets the document with its selection (an item run
        // before may have taken it, or Select > None did).
        if (!Selection::is_selection(document))
            ASSERT_TRUE(Selection::make_rect_selection(document, kSelected, Selection::kNew, false));
        // And with a layer chosen, as the user chooses one (Layers > Deselect
        // leaves none).
        if (document->selected_cruiser == nullptr || !document->selected_cruiser->selected) {
            Picture::cruiser* first = nullptr;
            Layers::for_all_floaters_in_group(document, [&](Picture::cruiser* c) {
                if (first == nullptr) first = c;
            });
            if (first != nullptr) {
                document->set_selected_cruiser(first);
                first->selected = true;
            }
            panel->rebuild();
        }
        window().refreshCommandStates();
        if (!item.action->isEnabled()) {
            ++counts[item.menu].second;
            disabled[item.menu].push_back(name);
            continue;
        }
        ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), document);
        screen_check::SnapshotInto(document, before);
        const int history = UndoCount(document);
        const std::string seenBefore = Fingerprint(document, window());
        const short toolBefore = short(Tools::g_Tool().number());
        const size_t linksBefore = links.opened.size() + size_t(links.told);
        const size_t reportsBefore = reporter.lines.size();
        // A new clip is made before the one it replaces goes, so a copy
        // always leaves another clip in the holder.
        const Picture::cruiser* clipBefore = CanvasEdit::get_scrap_holder().clip;
        std::set<QWidget*> windowsBefore;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) windowsBefore.insert(top);
        bool asked = false;
        {
            DialogCanceller canceller;
            item.action->trigger();
            // A script the item plays in the window (its steps come from the
            // program's loop) plays on for a while and is then stopped, as
            // Stop Script does: while it plays every other item waits for it.
            for (int turn = 0; turn < 200 && App::WindowScriptBusy(); ++turn) {
                Platform::RunLoop::current().advanceBy(std::chrono::milliseconds(10));
                QCoreApplication::processEvents();
            }
            if (App::WindowScriptBusy()) App::StopWindowScript();
            screen_check::Settle();
            screen_check::Settle();
            asked = !canceller.titles.empty();
        }
        // A toggle that keeps no undo step is put back by choosing it again,
        // once what it changed has been seen.
        const bool toggle = kTogglesWithoutUndo.count(name) != 0;
        bool opened = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            opened |= top->isVisible() && !windowsBefore.count(top) && top != &window() && !qobject_cast<QMenu*>(top);
        // Whether anything the user can see came of the item.
        const bool acted = asked || opened || UndoCount(document) != history ||
                           Picture::canvas::GetCanvasMainBuffer() != document || Document::open_documents().size() != 1 ||
                           links.opened.size() + size_t(links.told) != linksBefore ||
                           reporter.lines.size() != reportsBefore ||
                           CanvasEdit::get_scrap_holder().clip != clipBefore || Fingerprint(document, window()) != seenBefore ||
                           !screen_check::DifferenceFrom(before, document, layersNow).empty();
        if (!acted) silent.push_back(name);
        if (toggle) {
            DialogCanceller canceller;
            item.action->trigger();
            screen_check::Settle();
        }
        ASSERT_EQ(terminations, 0) << "the item ended the program";
        ASSERT_TRUE(std::count(Document::open_documents().begin(), Document::open_documents().end(), document))
            << "the item closed the document";
        if (Picture::canvas* front = Picture::canvas::GetCanvasMainBuffer(); front != nullptr && front != document)
            EXPECT_EQ(screen_check::ScreenMismatch(front, *panel), "") << "the document the item opened";
        CloseWhatTheItemOpened(windowsBefore);
        EXPECT_EQ(Mismatch(), "") << "after the item";
        // What the item put on the undo list is taken back (and what it took
        // back, Undo itself, is done again).
        while (UndoCount(document) != history) {
            const bool more = UndoCount(document) > history;
            window().refreshCommandStates();
            QAction* back = window().action(more ? "MenuEdit|Undo" : "MenuEdit|Redo");
            ASSERT_TRUE(back && back->isEnabled()) << "the item's change cannot be taken back";
            back->trigger();
        }
        // And the tool it chose is left for the one before.
        if (Tools::g_Tool().number() != toolBefore) ASSERT_TRUE(Tools::set_tool(toolBefore));
        EXPECT_EQ(screen_check::DifferenceFrom(before, document, layersNow), "")
            << "the document is not what it was before the item";
        EXPECT_EQ(Mismatch(), "") << "after undo";
    }

    std::string table;
    for (const std::string& menu : menus) {
        table += "  " + menu + ": " + std::to_string(counts[menu].second) + " of " +
                 std::to_string(counts[menu].first) + " disabled\n";
        for (const std::string& name : disabled[menu]) {
            const auto waits = kWaitsFor.find(name);
            table += "    " + name + ": " + (waits != kWaitsFor.end() ? waits->second : "?") + "\n";
            EXPECT_NE(waits, kWaitsFor.end()) << name << " is disabled on a document of two layers and a selection";
        }
    }
    std::fprintf(stderr, "Disabled menu items on a document of two layers and a selection:\n%s", table.c_str());
    // An enabled item that shows nothing must have nothing to do on this
    // document; any other is work that is not there behind an enabled item.
    static const std::map<std::string, const char*> kNothingToDo = {
        {"MenuCanvas|Set_Paper_Color", "the paper already has the background colour"},
        {"MenuCanvas|Clear_Impasto", "Surface Lighting gave the canvas depth; the current layer has none"},
        {"MenuLayers|Move_to_Top", "the current layer is on top"},
        {"MenuLayers|Move_Up_One_Layer", "the current layer is on top"},
        {"MenuLayers|Ungroup", "the current layer is no group"},
        {"MenuDrawingMode|Anywhere", "the document already paints anywhere"},
        {"MenuSelect|Mask_Color", "the walk cancels the colour picker"},
        {"MenuOther|Increase_Brush_Opacity", "the brush is fully opaque"},
        {"MenuOther|Increase_Brush_Grain", "the grain is at its most"},
        {"MenuWindow|Center_Document", "the view is centred"},
        {"MenuOther|Next_Document", "the only document"},
        {"MenuOther|Previous_Document", "the only document"},
        {"Default", "the workspace layout in use"},
        {"MenuEsoterica|Auto_Clone", "the clone mapping still awaits its destination points"},
        {"MenuOrientation|RotateDlg", "the selection holds nothing of the current layer to transform"},
        {"MenuOrientation|ScaleDlg", "the selection holds nothing of the current layer to transform"},
        {"MenuOrientation|FlipHorizontalTransform", "the selection holds nothing of the current layer to transform"},
        {"MenuOrientation|FlipVerticalTransform", "the selection holds nothing of the current layer to transform"},
        {"MenuScriptsPal|Edit_Script", "the walk's script host shows no script editor"},
        {"MenuOther|Insert_Script_Delay", "the pause goes into the script being recorded, which nothing shows"},
        {"MenuFile|Set_Default_Variant", "the variant's own default is written to its file, which nothing shows"},
        {"MenuOther|Toggle_Snap_To_Path", "no control of the window shows align to path"},
        {"MenuOther|Swap_colors", "the two colours show only in the colour panel's swatches"},
        {"MenuInfoRGB|Actual_Values", "the info panel shows actual values already"},
        {"MenuColorsPal|Standard_Colors", "the colour panel has its standard size already"},
        {"MenuInfoPal|Canvas_Preview", "the info panel previews the canvas already"},
        {"MenuBrushPalette|Record_Stroke", "the next stroke becomes the recorded one, which nothing shows"},
    };
    for (const std::string& name : silent)
        EXPECT_TRUE(kNothingToDo.count(name)) << name << " is enabled but does nothing";
}

// The Window menu's interface items and Ruler Options, as a person reaches
// them from the menu bar and by their keys: each shows its state before and
// after, and what it hid or changed comes back.
TEST_F(MenuWalkWindow, WindowItemsAndRulerOptionsRunFromTheMenuBarAndTheirKeys) {
    const auto item = [this](const char* key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        EXPECT_NE(action, nullptr) << key;
        return action;
    };
    const auto key = [this](Qt::Key k) {
        QTest::keyClick(&window(), k, Qt::ControlModifier | Qt::AltModifier);
        screen_check::Settle();
    };
    const auto visibleDocks = [this] {
        int n = 0;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>()) n += dock->isVisible() ? 1 : 0;
        return n;
    };

    // The info panel's modes: one colour mode and one preview checked.
    const char* const colourModes[] = {"MenuInfoRGB|Actual_Values", "MenuInfoRGB|Percentage",
                                       "MenuInfoRGB|Hexadecimal"};
    for (const char* chosen : {"MenuInfoRGB|Hexadecimal", "MenuInfoRGB|Percentage", "MenuInfoRGB|Actual_Values"}) {
        Menu(chosen);
        for (const char* mode : colourModes) EXPECT_EQ(item(mode)->isChecked(), mode == chosen) << chosen;
    }
    Menu("MenuInfoPal|Page_Layout_Preview");
    EXPECT_TRUE(item("MenuInfoPal|Page_Layout_Preview")->isChecked());
    EXPECT_FALSE(item("MenuInfoPal|Canvas_Preview")->isChecked());
    Menu("MenuInfoPal|Canvas_Preview");
    EXPECT_TRUE(item("MenuInfoPal|Canvas_Preview")->isChecked());

    // Small Colours makes the colour panel's wheel small; Standard Colours
    // gives it back its size.
    QWidget* wheel = nullptr;
    if (QDockWidget* colours = window().palette("Colors"))
        for (QWidget* w : colours->findChildren<QWidget*>())
            if (std::string(w->metaObject()->className()).find("ColorWheel") != std::string::npos) wheel = w;
    ASSERT_NE(wheel, nullptr);
    Menu("MenuColorsPal|Small_Colors");
    screen_check::Settle();
    EXPECT_TRUE(item("MenuColorsPal|Small_Colors")->isChecked());
    EXPECT_FALSE(item("MenuColorsPal|Standard_Colors")->isChecked());
    EXPECT_LE(wheel->width(), 96);
    Menu("MenuColorsPal|Standard_Colors");
    screen_check::Settle();
    EXPECT_TRUE(item("MenuColorsPal|Standard_Colors")->isChecked());
    EXPECT_GE(wheel->width(), 120);

    // The temporary colours: the centred item shows the wheel over the
    // middle of the documents, the other one (which first clears the
    // centring) hides it, and shows it at the pointer.
    QDockWidget* temporary = window().palette("TemporalColors");
    ASSERT_NE(temporary, nullptr);
    EXPECT_FALSE(temporary->isVisible());
    EXPECT_FALSE(item("MenuOther|ShowHide_CenteredTempCol")->isChecked());
    Menu("MenuOther|ShowHide_CenteredTempCol");
    screen_check::Settle();
    ASSERT_TRUE(temporary->isVisible());
    EXPECT_TRUE(temporary->isFloating());
    EXPECT_TRUE(centered_temporal_palette().getValue());
    EXPECT_TRUE(item("MenuOther|ShowHide_CenteredTempCol")->isChecked());
    const QPoint middle = window().documentArea()->mapToGlobal(window().documentArea()->rect().center());
    EXPECT_LE((temporary->frameGeometry().center() - middle).manhattanLength(), 4) << "centred";
    Menu("MenuOther|ShowHide_TemporalColors");
    screen_check::Settle();
    EXPECT_FALSE(temporary->isVisible());
    EXPECT_FALSE(centered_temporal_palette().getValue());
    EXPECT_FALSE(item("MenuOther|ShowHide_TemporalColors")->isChecked());

    // Hide Application UI by its key: the panels and the menu bar go, the
    // key still works, and everything comes back.
    const int docks = visibleDocks();
    ASSERT_GT(docks, 0);
    EXPECT_EQ(item("MenuWindow|Hide_Application_UI")->text(), QStringLiteral("Hide Application UI"));
    key(Qt::Key_U);
    EXPECT_EQ(visibleDocks(), 0);
    EXPECT_FALSE(window().menuBar()->isVisible());
    EXPECT_EQ(item("MenuWindow|Hide_Application_UI")->text(), QStringLiteral("Show Application UI"));
    key(Qt::Key_U);
    EXPECT_TRUE(window().menuBar()->isVisible());
    EXPECT_EQ(visibleDocks(), docks);
    EXPECT_EQ(item("MenuWindow|Hide_Application_UI")->text(), QStringLiteral("Hide Application UI"));

    // Presentation Mode by its key: the document alone fills the window,
    // checked; Single Document View, checked meanwhile, takes it out (as the
// shortcut editor or a script runs it).
    EXPECT_FALSE(item("MenuWindow|Presentation_Mode")->isChecked());
    key(Qt::Key_F);
    EXPECT_TRUE(window().presenting());
    EXPECT_TRUE(item("MenuWindow|Presentation_Mode")->isChecked());
    EXPECT_TRUE(is_command_checked("MenuWindow|Single_Document_View", {}));
    EXPECT_EQ(visibleDocks(), 0);
    ASSERT_TRUE(execute_command("MenuWindow|Single_Document_View", CMDParams{}));
    screen_check::Settle();
    EXPECT_FALSE(window().presenting());
    EXPECT_FALSE(item("MenuWindow|Presentation_Mode")->isChecked());
    EXPECT_EQ(visibleDocks(), docks);
    EXPECT_TRUE(window().menuBar()->isVisible());
    EXPECT_FALSE(item("MenuWindow|Delete_Layout")->isEnabled()) << "no layout of the user's";

    // Ruler Options: a unit shows on the rulers at once, Cancel puts the
    // remembered one back, OK keeps the choice for the next opening.
    ASSERT_NE(document->ruler, nullptr);
    const auto choose = [](QDialog& dialog, int unit) {
        auto* units = dialog.findChild<QComboBox*>();
        ASSERT_NE(units, nullptr);
        ASSERT_EQ(units->count(), 5) << "pixels, inches, centimetres, points and picas";
        units->setCurrentIndex(unit);
        screen_check::Settle();
    };
    QDialog* dialog = OpenBeside("MenuRulers|Ruler_Options", QStringLiteral("Fx Ruler Options Dialog"));
    ASSERT_NE(dialog, nullptr);
    const int remembered = dialog->findChild<QComboBox*>()->currentIndex();
    choose(*dialog, 2);
    EXPECT_EQ(document->ruler->unit, 3) << "centimetres";
    CloseBeside(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(document->ruler->unit, remembered + 1) << "the remembered unit";
    dialog = OpenBeside("MenuRulers|Ruler_Options", QStringLiteral("Fx Ruler Options Dialog"));
    ASSERT_NE(dialog, nullptr);
    choose(*dialog, 4);
    CloseBeside(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(document->ruler->unit, 5) << "picas";
    dialog = OpenBeside("MenuRulers|Ruler_Options", QStringLiteral("Fx Ruler Options Dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QComboBox*>()->currentIndex(), 4) << "picas remembered";
    choose(*dialog, remembered);
    CloseBeside(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(Mismatch(), "");
}

} // namespace

// Reload User Interface (a key's command; no menu shows it) builds the menu
// bar again from its file once the command has returned: the old menus go,
// every command item comes back with its text, and the items still run.
TEST_F(MenuWalkWindow, ReloadUserInterfaceBuildsTheMenuBarAgainFromItsFile) {
    QPointer<QAction> before = window().action("MenuCanvas|Set_Paper_Color");
    ASSERT_FALSE(before.isNull());
    const QString text = before->text();
    // The command items (list menus fill themselves from their lists).
    const auto commands = [this] {
        std::multiset<std::string> keys;
        for (const WalkItem& i : Items())
            if (i.name.find('|') != std::string::npos) keys.insert(i.menu + " > " + i.name);
        return keys;
    };
    const std::multiset<std::string> was = commands();
    ASSERT_TRUE(execute_command("MenuOther|ReloadFramework",
                                CMDParams(0, 0, "MenuOther|ReloadFramework", "", "MenuOther|ReloadFramework")));
    EXPECT_FALSE(before.isNull()) << "the rebuild waits for the event loop";
    screen_check::Settle();
    EXPECT_TRUE(before.isNull()) << "the old menus are gone";
    QAction* after = window().action("MenuCanvas|Set_Paper_Color");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(), text);
    EXPECT_EQ(commands(), was);
    Menu("MenuWindow|Center_Document");
}
