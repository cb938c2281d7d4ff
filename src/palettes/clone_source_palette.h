// The clone-source panel, which shows and steers where cloning takes its
// colour for the current document (an embedded image, the current pattern,
// or point-to-point sampling). It publishes the embedded images with their
// thumbnails, the open documents to take a new image from, tracing paper
// with its opacity and the clone reference switch as named data sources.
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Palettes {

// The source type's three texts.
inline constexpr const wchar_t* kCloneSourceImage = L"Image";
inline constexpr const wchar_t* kCloneSourcePattern = L"CurrentPattern";
inline constexpr const wchar_t* kCloneSourceSampling = L"Sampling";

// One embedded image of the current document in "clone-source-list".
class CloneSourceItem : public DataBinding::IImageListItem {
public:
    explicit CloneSourceItem(const TKvoStringUTF8& name) : mName(name) {}
    ~CloneSourceItem() override = default;
    // Asks the current document to rename its current image, then takes the
    // name whatever the document answered.
    void setName(const std::wstring& name) override;
    std::wstring getName() const override;
    bool isSelected() const override { return mSelected; }
    // Selecting makes the item's image the document's clone source.
    void setSelected(bool selected) override;
    // The image's thumbnail: a Platform::ImageBuffer (not copied), or null.
    const unsigned char* getIcon(unsigned long size) override;

    const TKvoStringUTF8& name() const { return mName; }

private:
    TKvoStringUTF8 mName;
    bool mSelected = false;
};

class SourceImagePalette {
public:
    static SourceImagePalette* Instance();
    // The panel if it exists, without making it.
    static SourceImagePalette* Existing() { return spSourceImagePalette; }
    // Binds the source type, the clone-reference switch and the opacity.
    void Initialize();
    // Destroys the singleton.
    void Finalize();

    void updateToBuffer(Picture::canvas& document);
    void updatePalette(Picture::canvas* document, bool reload);
    void reload(Picture::canvas* document, bool select);
    void reload(bool select);
    bool redoMenu();
    // The title and the list of open documents after a document was
    // renamed, opened or closed.
    void namesChanged();
    void setSelection();
    void reselect();
    void enableImageSourceUI(bool on);
    void setImageSourceUI(bool image);
    void enablePointToPointCloning();
    void disablePointToPointCloning();
    bool isImageCloningOn() const;

    void onSourceTypeChanged(const DataBinding::IDataSource* source);
    void onCloneSourceReferenceEvent(const DataBinding::IDataSource* source);
    void onToggleTracingPaper(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onTracingOpacityAmountChanged(const DataBinding::IDataSource* source);
    void onDeleteSourceImage(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onContextMenuEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);

    bool pointToPointCloning() const { return mPointToPoint; }
    bool tracingPaperToggled() const { return mTracingToggled; }

    DataBinding::DataSource<std::wstring> m_currentDocument{"current-document", L"", false};
    DataBinding::DataSource<std::wstring> m_sourceType{"Panel-CloneSource-SourceType", kCloneSourcePattern, false};
    DataBinding::DataSource<bool> m_enableImageSource{"enable-image-source", false, false};
    DataBinding::DataSource<bool> m_enableOffsetSampling{"enable-offset-sampling", false, false};
    DataBinding::ReflectBinding<SourceImagePalette> m_sourceTypeBinding;
    DataBinding::DataSource<bool> m_cloneReferenceEnabled{"CloneSource-ToggleCloneReference-Enabled", false, false};
    DataBinding::DataSource<bool> m_cloneReference{"CloneSource-ToggleCloneReference", false, false};
    DataBinding::ReflectBinding<SourceImagePalette> m_cloneReferenceBinding;
    DataBinding::DataSource<bool> m_enableTracingPaper{"enable-tracing-paper", false, false};
    DataBinding::DataSource<bool> m_tracingPaperOn{"tracing-paper-on", false, false};
    DataBinding::EventHandler<SourceImagePalette> m_tracingPaperEvent{
        "Panel-CloneSource-TracingPaper", this, &SourceImagePalette::onToggleTracingPaper};
    DataBinding::DataSource<float> m_opacity{"Panel-CloneSource-Opacity", 0.5f, false};
    DataBinding::ReflectBinding<SourceImagePalette> m_opacityBinding;
    DataBinding::DataSource<bool> m_enableOpenSource{"enable-open-source", false, false};
    DataBinding::EventHandler<SourceImagePalette> m_deleteEvent{"Panel-CloneSource-Delete", this,
                                                                &SourceImagePalette::onDeleteSourceImage};
    DataBinding::DataSource<bool> m_enableDeleteSource{"enable-delete-source", false, false};
    DataBinding::ListDataSource<DataBinding::IImageListItem*> m_cloneSourceList{"clone-source-list", nullptr,
                                                                                  false};
    DataBinding::ListDataSource<short> m_openFlyout{"clone-source-panel-open-flyout-list", 1, false};
    DataBinding::EventHandler<SourceImagePalette> m_flyoutHandler{"", this, &SourceImagePalette::onContextMenuEvent};

private:
    SourceImagePalette();
    ~SourceImagePalette();
    SourceImagePalette(const SourceImagePalette&) = delete;
    SourceImagePalette& operator=(const SourceImagePalette&) = delete;

    void setSourceType(const wchar_t* type) { m_sourceType.setValue(type, nullptr); }
    void writeLabel(const Picture::canvas& document);
    // Deletes the items the list holds and empties it.
    void dropItems();
    // Steps 2 to 5 of leaving point-to-point cloning.
    void leavePointToPoint();

    static SourceImagePalette* spSourceImagePalette;
    bool mPointToPoint = false;
    bool mTracingToggled = false;
};

// The file-name label of the panel: the template with every "{filename}"
// replaced by the name.
std::wstring CloneSourceLabel(std::wstring text, const std::wstring& fileName);

// The panel's two process-wide flags, read through the panel (false before
// it exists).
bool pt_to_pt_cloning();
bool toggleTracingPAperEnabled();

// Makes and binds the panel, registers it with the picture model, the
// document window and the brush options, and attaches its commands.
void InitializeCloneSourcePanel();
void FinalizeCloneSourcePanel();

} // namespace Zantiq::Orvella::Palettes
