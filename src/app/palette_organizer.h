// The custom palette organiser: the Window menu's modal dialog that lists the
// custom palettes and renames, deletes, imports, exports and saves them. The
// command owns the dialog object exactly while the dialog is on screen.
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"

#include <memory>
#include <string>
#include <vector>

struct CMDParams;

namespace Zantiq::Orvella::App {

class CustomPaletteOranizerDialog {
public:
    // Registers the five button events and the three sources, follows the
    // selection (told once at once) and fills the list from the custom
    // palettes.
    CustomPaletteOranizerDialog();
    // Releases the list source, the two value sources, the names, the
    // selection listener and the five events, in that order.
    ~CustomPaletteOranizerDialog();
    CustomPaletteOranizerDialog(const CustomPaletteOranizerDialog&) = delete;
    CustomPaletteOranizerDialog& operator=(const CustomPaletteOranizerDialog&) = delete;

    // Shows the dialog "Custom Palette Organizer" modally and returns when it
    // closes; does nothing when the framework makes no dialog.
    void showUI();
    // Reads the palette titles again and shows them; the selection stays.
    void updateListItems();

    void onSelectionChanged(const DataBinding::IDataSource* source);
    void onRenameClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onDeleteClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onImportClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onExportClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onSaveClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    const std::vector<std::wstring>& names() const { return mItems; }

private:
    // The list the dialog shows; a row chosen in it is the selected index.
    class PaletteList : public DataBinding::ListDataSource<short> {
    public:
        explicit PaletteList(DataBinding::DataSource<int>& selected);
        bool setSelectedIndex(const unsigned long& index) override;
        // Shows the names, the selected index's row chosen when there is one;
        // the selected index itself stays as it is.
        void refill(const std::vector<std::wstring>& names);

    private:
        DataBinding::DataSource<int>& mSelected;
        bool mRefilling = false;
    };

    // The selected index as a position in the names, or -1.
    long selectedPalette() const;

    // Built in this order and released in the reverse one.
    DataBinding::EventHandler<CustomPaletteOranizerDialog> mRename;
    DataBinding::EventHandler<CustomPaletteOranizerDialog> mDelete;
    DataBinding::EventHandler<CustomPaletteOranizerDialog> mImport;
    DataBinding::EventHandler<CustomPaletteOranizerDialog> mExport;
    DataBinding::EventHandler<CustomPaletteOranizerDialog> mSave;
    DataBinding::ReflectBinding<CustomPaletteOranizerDialog> mSelection;
    std::vector<std::wstring> mItems;
    DataBinding::DataSource<int> mSelected;
    DataBinding::DataSource<bool> mButtonsEnabled;
    std::unique_ptr<PaletteList> mListSource;
};

// The five event names of the organiser's buttons, in member order.
extern const char* const kOrganizerEvents[5];

// The Window menu's Custom Palette submenu: the program's own menu of that id
// in the menu table.
inline constexpr short kCustomPaletteMenuId = 200;
// Its items by name.
inline constexpr const char* kCustomPaletteMenuItems[] = {"Custom Palette Organizer", "Tear Off Menu"};

// "MenuWindow|Organizer": the organiser for as long as the dialog is open.
void CMDCustomPaletteOrganizer(const CMDParams& params);
// Binds the organiser's command to its row and fills the Custom Palette
// submenu (after the menu table is made afresh).
void init_palette_organizer();

} // namespace Zantiq::Orvella::App
