// The scripts panel: the item list of the current script library (through the
// library list helper) and the picked script's name and preview as named
// sources for the Scripts palette. A pick in "script-list" makes the script
// current in its library; the panel only follows that selection.
#pragma once

#include "content/types/script_item.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "palettes/library_list_helper.h"
#include "palettes/panel_instance.h"
#include "platform/image/image_buffer.h"

#include <string>

namespace Zantiq::Orvella::Palettes {

class ScriptPalette : public LibraryListHelper<Content::ScriptItemLibrary>, public PanelInstance<ScriptPalette> {
public:
    // Follows the script collection and publishes the id of the current
    // library's selected script (the default one when none is selected).
    void Initialize();

    // The mirror's selection changed: the panel shows the selected script.
    void onPropertyChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::DataSource<std::wstring>& selectedId() { return mSelectedId; }
    DataBinding::DataSource<Platform::ImageBuffer*>& rendered() { return mRendered; }
    DataBinding::DataSource<std::wstring>& name() { return mName; }
    const Platform::ImageBuffer& preview() const { return mPreview; }

private:
    friend class PanelInstance<ScriptPalette>;
    ScriptPalette();

    DataBinding::DataSource<std::wstring> mSelectedId;
    ItemMirror* mList;
    DataBinding::EventHandler<ScriptPalette> mListHandler;
    DataBinding::DataSource<Platform::ImageBuffer*> mRendered;
    Platform::ImageBuffer mPreview;
    DataBinding::DataSource<std::wstring> mName;

};

// The script items' view of the main window's document (its thumbnail
// cache), registered at start-up and taken back at shut-down.
void InstallScriptPictures();
void RemoveScriptPictures();

} // namespace Zantiq::Orvella::Palettes
