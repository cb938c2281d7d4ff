// The look panel: the item list of the current look library (through the
// library list helper) and the picked look's id, name and preview as named
// sources for the Looks palette, with the "onInstallLookClick" event that
// installs the selected look. An id written by the palette selects that look
// in its library, which installs it; an id that names nothing deselects.
#pragma once

#include "content/types/stored_libraries.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/reflect_binding.h"
#include "palettes/library_list_helper.h"
#include "palettes/panel_instance.h"
#include "platform/image/image_buffer.h"

#include <string>

namespace Zantiq::Orvella::Palettes {

class LookPalette : public LibraryListHelper<Content::LookLibrary>, public PanelInstance<LookPalette> {
public:
    // Follows the look collection and shows its current library's selected
    // look.
    void Initialize();

    // The mirror's selection changed: the panel shows the selected item.
    void onPropertyChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // An id was written: the look it names is selected in its library.
    void onSelectorChanged(const DataBinding::IDataSource* source);
    // Installs the current library's selected look, also when it is
    // installed already.
    void onInstallLookClick(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::DataSource<std::wstring>& selectedId() { return mSelectedId; }
    DataBinding::DataSource<Platform::ImageBuffer*>& rendered() { return mRendered; }
    DataBinding::DataSource<std::wstring>& name() { return mName; }
    const Platform::ImageBuffer& preview() const { return mPreview; }

private:
    friend class PanelInstance<LookPalette>;
    LookPalette();

    DataBinding::DataSource<std::wstring> mSelectedId;
    DataBinding::EventHandler<LookPalette> mInstallHandler;
    ItemMirror* mList;
    DataBinding::EventHandler<LookPalette> mListHandler;
    DataBinding::DataSource<Platform::ImageBuffer*> mRendered;
    DataBinding::DataSource<std::wstring> mName;
    Platform::ImageBuffer mPreview;
    DataBinding::ReflectBinding<LookPalette> mSelectorBinding;

};

} // namespace Zantiq::Orvella::Palettes
