// The panel of a grain item (a paper or a flow map): it publishes the selected
// item's id, name and rendered preview and the item's parameters as named
// sources, keeps the parameters linked to the selected item's settings and
// redraws the preview whenever the selection or a parameter changes. The
// paper and flow map panels are two tables over this one behaviour.
#pragma once

#include "content/types/base_paper.h"
#include "databinding/data_source.h"
#include "databinding/ref_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/image/image_buffer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {
class Library;
class LibraryItem;
} // namespace Zantiq::Orvella::Content

namespace Zantiq::Orvella::Palettes {

// One parameter of the panel: its source's name, its value until an item is
// linked, and the item's setting it follows (a number or a flag).
struct GrainParameter {
    const char* name;
    float initial;
    Content::PaperSetting<float> Content::BasePaper::*number;
    Content::PaperSetting<bool> Content::BasePaper::*flag;
};

// What sets one kind of grain panel apart.
struct GrainPanelKind {
    const char* idSource;
    const char* nameSource;
    const char* renderedSource;
    // In the order the sources are made and bound (the last one binds with
    // an immediate call).
    const GrainParameter* parameters;
    std::size_t parameterCount;
    // Indexes into parameters, in the order they are linked to an item.
    const std::size_t* linkOrder;
    std::size_t linkCount;
    // The kind's current library, or null.
    Content::Library* (*currentLibrary)();
    // Draws the item's preview; false when it is no item of the kind or
    // cannot be drawn.
    bool (*render)(Content::LibraryItem& item, Platform::ImageBuffer& image);
};

class GrainItemPanel {
public:
    // The side of the preview picture, in pixels.
    static constexpr unsigned long kPreviewSide = 128;

    // Makes (and files by name) the panel's sources with their initial
    // values; nothing is bound or linked yet.
    explicit GrainItemPanel(const GrainPanelKind& kind);
    ~GrainItemPanel();
    GrainItemPanel(const GrainItemPanel&) = delete;
    GrainItemPanel& operator=(const GrainItemPanel&) = delete;

    // Makes the blank preview, publishes the current library's selected item
    // and binds the handlers (the id handler and one preview refresh run).
    void Initialize();
    // Shows the item that has just been installed (null: nothing).
    void updateSelectors(Content::LibraryItem* item);
    // Redraws the preview of the item the id names and announces it.
    void updatePreview();
    void onSelectedIdChanged(const DataBinding::IDataSource* source);
    void onParameterChanged(const DataBinding::IDataSource* source);

    DataBinding::DataSource<std::wstring>& selectedId() { return mSelectedId; }
    DataBinding::DataSource<std::wstring>& selectedName() { return mSelectedName; }
    DataBinding::DataSource<Platform::ImageBuffer*>& rendered() { return mRendered; }
    const Platform::ImageBuffer& preview() const { return mPreview; }
    // The parameter source of that name; null when the panel has none of
    // that name and type.
    DataBinding::RefDataSource<float>* number(const std::string& name);
    DataBinding::RefDataSource<bool>* flag(const std::string& name);

private:
    // One parameter's source: a number or a flag.
    struct Parameter {
        const GrainParameter* row;
        std::unique_ptr<DataBinding::RefDataSource<float>> number;
        std::unique_ptr<DataBinding::RefDataSource<bool>> flag;
        DataBinding::IDataSource* source() const;
    };

    // Links every parameter to the item's settings, in the kind's link order.
    void linkTo(Content::BasePaper& item);

    const GrainPanelKind& mKind;
    DataBinding::DataSource<std::wstring> mSelectedId;
    DataBinding::ReflectBinding<GrainItemPanel> mIdBinding;
    DataBinding::DataSource<std::wstring> mSelectedName;
    DataBinding::VirtualReflectManyBindings mParameterBindings;
    DataBinding::DataSource<Platform::ImageBuffer*> mRendered;
    std::vector<Parameter> mParameters;
    Platform::ImageBuffer mPreview;
    bool mLinking = false;
};

} // namespace Zantiq::Orvella::Palettes
