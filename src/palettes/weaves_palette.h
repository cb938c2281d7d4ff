// The weaves panel: the selected weave's id and name, the fibre-type switch,
// the size of one repeat of the current weaving and its rendered preview, as
// named data sources the Weaves palette binds to; a picked id installs that
// weave and shows its fibres on the switch, a flipped switch hands the fibre
// type to the weave code.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/image/image_buffer.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {
class LibraryItem;
}

namespace Zantiq::Orvella::Palettes {

class WeavesPalette {
public:
    // The panel the program and the weave code reach, made on first use.
    static WeavesPalette* instance();
    // Destroys the panel (its sources leave the registry); the next
    // instance() makes a fresh one. The shell's shut-down calls it, so that
    // a later start in the same process binds live sources again.
    static void Discard();

    WeavesPalette();
    WeavesPalette(const WeavesPalette&) = delete;
    WeavesPalette& operator=(const WeavesPalette&) = delete;

    // Blank preview; with the weave library on, shows its selection, binds
    // the id and fibre handlers, publishes the repeat size and renders.
    void Initialize();
    // Nothing: the panel lives on until Discard.
    void Finalize() {}

    // The switch (0 flat, 1 shaded); the preview is rendered every time.
    void setFiberType(short type);
    void needUpdatePreview();
    // Absolute values, announced only when changed.
    void setDisplayWidth(int width);
    void setDisplayHeight(int height);
    // The item just installed by the weave library (null: nothing).
    void updateSelectors(Content::LibraryItem* item);
    // After a save: the library's selected weave becomes the selected id.
    void updateCurrentlySelected();

    void onSelectedWeaveChanged(const DataBinding::IDataSource* source);
    void onFiberTypeChanged(const DataBinding::IDataSource* source);
    // The switch set to the current weaving's fibres (nothing without one).
    void showWeavingFiberType();

    DataBinding::DataSource<std::wstring> mSelectedId;
    DataBinding::DataSource<std::wstring> mSelectedName;
    DataBinding::DataSource<short> mFiberType;
    DataBinding::DataSource<unsigned int> mDisplayHeight;
    DataBinding::DataSource<unsigned int> mDisplayWidth;
    DataBinding::ReflectBinding<WeavesPalette> mIdBinding;
    DataBinding::ReflectBinding<WeavesPalette> mFiberBinding;
    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;
};

// Makes the weave code's panel calls (preview, repeat size, fibre switch,
// the mark after a save) reach the panel as well as the controls registered
// before, and the weave library's installed items reach updateSelectors.
void ConnectWeavesPalette();

} // namespace Zantiq::Orvella::Palettes
