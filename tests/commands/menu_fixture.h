// Shared set-up of the menu tests: a document on the picture model made
// current on request, the command rows restored after each test, a command
// host and message presenter that record, and menu facts a test sets.
#pragma once

#include "commands/command_table.h"
#include "commands/menu_categories.h"
#include "commands/menu_state.h"
#include "commands_fixture.h"
#include "commands/ui_item_strings.h"
#include "picture/cruiser.h"
#include "picture/undo_names.h"
#include "picture/undo_fixture.h"

namespace orvella_test {

// Answers the questions of the menu rules from public fields. The defaults describe an idle
// program: no selection, an empty clipboard, no grid, and the layers panel enabled. The canvas and
// layer arguments are ignored, so a test has to keep the fields in step with the document it
// builds.
class SettableFacts : public Zantiq::Orvella::Commands::IMenuFacts {
public:
    bool IsSelection(Zantiq::Orvella::Picture::canvas*, bool* kind) override {
        // The kind is optional, so a caller that only wants the yes or no may pass null.
        if (kind) *kind = selectionKind;
        return selection;
    }
    Zantiq::Orvella::Commands::LayerSelectionFacts SelectionStats(Zantiq::Orvella::Picture::canvas*) override { return stats; }
    // Taken from the same record as SelectionStats, so the two answers cannot disagree.
    int CountSelectedLayers(Zantiq::Orvella::Picture::canvas*) override { return stats.selected; }
    bool LayersUIEnabled() override { return layersUI; }
    bool LayerMaskDisabled(Zantiq::Orvella::Picture::cruiser*) override { return maskDisabled; }
    bool GridShown() override { return grid; }
    bool GridPerspective() override { return perspective; }
    // At most one palette number counts as visible at a time.
    bool PaletteVisible(int palette) override { return palette == visiblePalette; }
    bool ToolbarInterface() override { return toolbar; }
    short ReportRGBMode() override { return rgbMode; }
    bool ClipboardHasItem() override { return clipboardItem; }
    long ClipboardTextSize() override { return clipboardText; }
    int ClipboardLayerKind() override { return clipboardKind; }
    bool LayerMarqueeShown() override { return layerMarquee; }
    int InfoNumberMode() override { return infoNumberMode; }
    Zantiq::Orvella::Commands::MenuBrushFacts BrushFacts() override { return brush; }

    bool selection = false, selectionKind = false, layersUI = true, maskDisabled = false;
    bool grid = false, perspective = false, toolbar = false, clipboardItem = false, layerMarquee = false;
    int visiblePalette = -1, clipboardKind = -1, infoNumberMode = 0;
    short rgbMode = 0;
    long clipboardText = 0;
    Zantiq::Orvella::Commands::LayerSelectionFacts stats;
    Zantiq::Orvella::Commands::MenuBrushFacts brush;
};

// The item captions of the menu strings, as the program links them.
class MenuStringCaptions : public Zantiq::Orvella::Picture::IUIItemStrings {
public:
    bool GetUIItemString(const std::string& key, std::wstring& text) override {
        // The leading colons are needed: without them the name would find this member function
        // instead of the global one.
        return ::GetUIItemString(key, text);
    }
};

// Base of the menu tests. The slots are members, so they are filled before SetUp runs and stay
// filled until TearDown has finished.
class MenuTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        // Tests may attach handlers to rows, so the whole table is copied before the test body can
        // change it.
        saved.assign(rows, rows + count);
        Zantiq::Orvella::Commands::CommandHostSlot::set(&host);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&presenter);
        in_modal_menu_state = false;
    }
    void TearDown() override {
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        // The rows are written back in place, in their old order, which relies on the table still
        // having at least as many rows as were saved.
        std::copy(saved.begin(), saved.end(), rows);
        Zantiq::Orvella::Commands::CommandHostSlot::set(nullptr);
        in_modal_menu_state = false;
        UndoTest::TearDown();
    }

    // A layer of that kind on top of the document, made its current layer.
    Zantiq::Orvella::Picture::layer* AddLayer(Zantiq::Orvella::Picture::canvas* doc, int16_t kind = Zantiq::Orvella::Picture::kCruiserImage) {
        auto* l = new Zantiq::Orvella::Picture::layer();
        l->kind = kind;
        // The layer's own selected flag and the document's current layer, set below, are separate,
        // so both are set to agree.
        l->selected = true;
        append_cruiser(&doc->children, l);
        doc->selected_cruiser = l;
        return l;
    }

    orvella_test::ShippedStrings resources; // the shipped texts, read afresh
    // Fixes the language, since tests compare captions with English texts such as "Lock".
    ScopedEnv lang{"LANG", "en_US.UTF-8"};
    RecordingHost host;
    MessagePresenter presenter;
    std::vector<UIITEM_DATA> saved;
    SettableFacts facts;
    ScopedSlot<Zantiq::Orvella::Commands::MenuFacts> factsSlot{&facts};
    MenuStringCaptions captions;
    ScopedSlot<Registered<Zantiq::Orvella::Picture::IUIItemStrings>> captionsSlot{&captions};
};

} // namespace orvella_test
