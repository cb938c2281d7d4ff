// The nozzle panel: the item list of the current nozzle library (through the
// library list helper) and the picked nozzle's id, name, preview and picture
// size as named sources for the Nozzles palette; an id written by the palette
// selects that nozzle in its library, which installs it in the image hose.
#pragma once

#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "palettes/library_list_helper.h"
#include "palettes/panel_instance.h"
#include "platform/image/image_buffer.h"

#include <string>

namespace Zantiq::Orvella::Palettes {

class NozzlePalette : public LibraryListHelper<Content::NozzleLibrary>, public PanelInstance<NozzlePalette> {
public:
    // Follows the nozzle collection and shows its current library's
    // selected nozzle.
    void Initialize();

    // The mirror's selection changed: the panel shows the selected nozzle.
    void onPropertyChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // An id was written: the nozzle it names is selected in its library.
    void onSelectorChanged(const DataBinding::IDataSource* source);

    DataBinding::DataSource<std::wstring>& selectedId() { return mSelectedId; }
    DataBinding::DataSource<Platform::ImageBuffer*>& rendered() { return mRendered; }
    DataBinding::DataSource<std::wstring>& name() { return mName; }
    DataBinding::DataSource<std::wstring>& widthText() { return mWidth; }
    DataBinding::DataSource<std::wstring>& heightText() { return mHeight; }
    const Platform::ImageBuffer& preview() const { return mPreview; }

private:
    friend class PanelInstance<NozzlePalette>;
    NozzlePalette();

    DataBinding::DataSource<std::wstring> mSelectedId;
    ItemMirror* mList;
    DataBinding::EventHandler<NozzlePalette> mListHandler;
    DataBinding::DataSource<Platform::ImageBuffer*> mRendered;
    Platform::ImageBuffer mPreview;
    DataBinding::DataSource<std::wstring> mName;
    DataBinding::DataSource<std::wstring> mWidth;
    DataBinding::DataSource<std::wstring> mHeight;
    DataBinding::ReflectBinding<NozzlePalette> mSelectorBinding;

};

// The localised text with every "{1}" replaced by the number, scanning on
// after each replacement.
std::wstring WithNumber(std::wstring text, int number);

} // namespace Zantiq::Orvella::Palettes
