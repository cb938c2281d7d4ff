/*
 * Keeps the weaves panel's data sources in step with the weave library and the current weaving. A
 * picked id reaches onSelectedWeaveChanged, which selects the weave, and a flipped switch reaches
 * onFiberTypeChanged, which hands the type to the weave code. In the other direction two
 * forwarders stand in front of the controls registered before, call those first and then update
 * the panel. Everything shares one preview image that is redrawn in place, and it is drawn only
 * once Initialize has given it pixels. ConnectWeavesPalette puts the forwarders and the library
 * callback in place.
 */
#include "palettes/weaves_palette.h"

#include "content/library_collection.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "palettes/content_panels.h"
#include "palettes/preview_pixels.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Palettes {

namespace {

// The preview is square; its side must fit int16_t, because needUpdatePreview narrows both
// dimensions before rendering.
constexpr unsigned long kWeavePreviewSide = 128;

// Without application services the answer is false, so Initialize stops after making the blank
// picture.
bool WeavesFeatureOn() {
    Framework::ICombinedServices* services = _AppServices();
    return services != nullptr && services->FeatureEnabled(Content::WeaveLibraryTraits::kFeature);
}

// Stores a new value and tells every listener; an equal one tells nobody.
template <class T> void Publish(DataBinding::DataSource<T>& source, const T& value) {
    // The null names no binding to leave out, unlike showWeavingFiberType, which passes its own.
    source.setValue(value, nullptr);
}

} // namespace

WeavesPalette* WeavesPalette::instance() { return ContentPanelOfProgram(&ContentPanelSet::weaves); }

void WeavesPalette::Discard() { DiscardContentPanel(&ContentPanelSet::weaves); }

// mPreview publishes the address of mPreviewImage, not its pixels, so the image has to be declared
// before it and live as long as the source.
WeavesPalette::WeavesPalette()
    : mSelectedId("selected-weave-id", std::wstring(), false),
      mSelectedName("selected-weave-name", std::wstring(), false),
      mFiberType("weaving-fiber-type", 0, false),
      mDisplayHeight("selected-weave-height", 0u, false),
      mDisplayWidth("selected-weave-width", 0u, false),
      mPreview("selected-weave-preview", &mPreviewImage, false) {}

void WeavesPalette::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Made before the feature test, so the preview source points at a blank picture even when the
    // weaves are off.
    mPreviewImage.makeBlankPicture(kWeavePreviewSide, kWeavePreviewSide);
    if (!WeavesFeatureOn()) return;
    if (Content::WeaveLibrary* library = Content::WeaveLibrary::Current())
        if (Content::LibraryItem* item = library->GetSelected(false)) {
            Publish(mSelectedId, item->GetUniqueId());
            Publish(mSelectedName, item->GetDisplayName());
        }
    // Bound after the id is published: the last argument hands the current value to the handler at
    // once, as with the switch below.
    mIdBinding.bind(&mSelectedId, this, &WeavesPalette::onSelectedWeaveChanged, true);
    // The switch shows the current weaving's fibres before it is bound, so
    // that binding it hands back the type the weaving has.
    showWeavingFiberType();
    mFiberBinding.bind(&mFiberType, this, &WeavesPalette::onFiberTypeChanged, true);
    const Content::WeaveGlobals& g = Content::WeaveGlobals::instance();
    // Rows follow the treadling and columns the threading: a cell height of 3 and a treadling
    // length of 8 give 24 rows. Without a current weaving both sizes stay 0.
    long rows = 0, columns = 0;
    if (const Content::weaving* w = Content::weaving::instance()) {
        rows = long(g.cell_height) * w->treadling_length;
        columns = long(g.cell_width) * w->threading_length;
    }
    setDisplayHeight(int(rows));
    setDisplayWidth(int(columns));
    needUpdatePreview();
}

void WeavesPalette::needUpdatePreview() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mPreviewImage.pixels != nullptr && mPreviewImage.width > 0 && mPreviewImage.height > 0) {
        const auto width = int16_t(mPreviewImage.width), height = int16_t(mPreviewImage.height);
        uint32_t* pixels = mPreviewImage.pixels;
        // The renderer takes the height before the width.
        Content::render_weaving_preview(pixels, height, width);
        // Each freshly rendered word is converted in place for display. The single run over width
        // times height treats the rows as packed, with no padding between them.
        const std::size_t count = std::size_t(mPreviewImage.width) * mPreviewImage.height;
        for (std::size_t i = 0; i < count; ++i) pixels[i] = Palettes::OpaqueDisplayWord(pixels[i]);
    }
    mPreview.setValue(&mPreviewImage, nullptr);
    // The pointer is the same as before, so setValue alone would tell nobody; this call is what
    // makes listeners redraw the new pixels.
    mPreview.notify(nullptr);
}

// A changed type also reaches onFiberTypeChanged once that is bound. If the weave code calls back
// with the same type, the source tells nobody, and the round ends there.
void WeavesPalette::setFiberType(short type) {
    mFiberType.setValue(type, nullptr);
    needUpdatePreview();
}

void WeavesPalette::setDisplayWidth(int width) {
    mDisplayWidth.setValue(unsigned(std::labs(long(width))), nullptr);
}

void WeavesPalette::setDisplayHeight(int height) {
    mDisplayHeight.setValue(unsigned(std::labs(long(height))), nullptr);
}

// Only the id is set here; once bound, onSelectedWeaveChanged follows a changed id with the name
// and the fibre switch.
void WeavesPalette::updateSelectors(Content::LibraryItem* item) {
    if (item == nullptr) return;
    mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

void WeavesPalette::updateCurrentlySelected() {
    Content::WeaveLibrary* library = Content::WeaveLibrary::Current();
    Content::LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (item == nullptr) return;
    Publish(mSelectedId, item->GetUniqueId());
}

void WeavesPalette::onSelectedWeaveChanged(const DataBinding::IDataSource* source) {
    const auto* id = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (id == nullptr) return;
    const std::wstring value = id->getValue();
    // An id that finds no item, or an item that is not a weave, leaves the name and the switch as
    // they were.
    auto* weave = dynamic_cast<Content::Weave*>(Content::LibraryCollection::lookUpLibraryItemByItemId(value, false));
    if (weave == nullptr) return;
    // Select comes before showWeavingFiberType, which reads the current weaving and would
    // otherwise show the fibres of the previous one.
    weave->Select();
    Publish(mSelectedName, weave->GetDisplayName());
    showWeavingFiberType();
}

void WeavesPalette::showWeavingFiberType() {
    const Content::weaving* w = Content::weaving::instance();
    if (w == nullptr) return;
    // Shown, not handed back: the weaving has it already.
    mFiberType.setValue(short(w->render_type == Content::kWeaveShaded ? 1 : 0), &mFiberBinding);
}

void WeavesPalette::onFiberTypeChanged(const DataBinding::IDataSource* source) {
    const auto* type = dynamic_cast<const DataBinding::TypedDataSource<short>*>(source);
    if (type == nullptr) return;
    Content::fiber_type_change_work(type->getValue() != 0);
}

namespace {

// The weave code's panel calls, on to the controls registered before.
class WeavePanelControls final : public Content::IWeaveControls {
public:
    explicit WeavePanelControls(Content::IWeaveControls* earlier) : mEarlier(earlier) {}
    void updateShort(int16_t category, int16_t value) override { earlier().updateShort(category, value); }
    void updateFixed(int16_t category, int32_t value) override { earlier().updateFixed(category, value); }
    void updateText(int16_t category, const std::wstring& value) override { earlier().updateText(category, value); }
    void notify(int16_t category) override { earlier().notify(category); }
    void updateMenuCategory(int16_t category) override { earlier().updateMenuCategory(category); }
    void setFillWithWeave() override { earlier().setFillWithWeave(); }
    // The earlier controls hear of it before the panel renders again.
    void previewChanged() override {
        earlier().previewChanged();
        WeavesPalette::instance()->needUpdatePreview();
    }
    void setDisplaySize(int32_t width, int32_t height) override {
        earlier().setDisplaySize(width, height);
        WeavesPalette* panel = WeavesPalette::instance();
        panel->setDisplayHeight(height);
        panel->setDisplayWidth(width);
    }

private:
    // With nothing registered before, the calls go to the plain interface object. The earlier
    // controls are not owned, so they must outlive this forwarder.
    Content::IWeaveControls& earlier() { return mEarlier ? *mEarlier : mNone; }
    Content::IWeaveControls* mEarlier;
    Content::IWeaveControls mNone;
};

// The fibre-type command's and the save's panel calls, on to the editor's host.
class WeavePanelEditorHost final : public Content::IWeaveEditorHost {
public:
    explicit WeavePanelEditorHost(Content::IWeaveEditorHost* earlier) : mEarlier(earlier) {}
    void updateShort(int16_t category, int16_t value, bool flag) override {
        earlier().updateShort(category, value, flag);
    }
    void updateFixed(int16_t category, int32_t value, bool flag) override {
        earlier().updateFixed(category, value, flag);
    }
    void updateBool(int16_t category, bool value, bool flag) override { earlier().updateBool(category, value, flag); }
    void updateVoid(int16_t category, bool flag) override { earlier().updateVoid(category, flag); }
    // Any nonzero type becomes 1, the shaded position of the switch.
    void setPanelFiberType(int type) override {
        earlier().setPanelFiberType(type);
        WeavesPalette::instance()->setFiberType(type != 0 ? 1 : 0);
    }
    void markSelectedWeave() override {
        earlier().markSelectedWeave();
        WeavesPalette::instance()->updateCurrentlySelected();
    }
    // The two questions go to the earlier host alone and its answer is returned unchanged; the
    // panel takes no part.
    std::wstring askWeaveName(const std::wstring& offered) override { return earlier().askWeaveName(offered); }
    int askReplaceWeave(const std::wstring& name) override { return earlier().askReplaceWeave(name); }

private:
    Content::IWeaveEditorHost& earlier() { return mEarlier ? *mEarlier : mNone; }
    Content::IWeaveEditorHost* mEarlier;
    Content::IWeaveEditorHost mNone;
};

} // namespace

void ConnectWeavesPalette() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Connected again (a second start in one process): the forwarders
    // already in place stay, wrapping what they wrapped.
    Palettes::ContentPanelSet& panels = Palettes::ContentPanelsOfProgram();
    panels.weaveControls.connect<WeavePanelControls>();
    panels.weaveEditorHost.connect<WeavePanelEditorHost>();
    // The panel is looked up at each call, not captured, so after a Discard the callback reaches
    // the fresh one.
    RegisterContentPanel(Content::WeaveLibraryTraits::kExported,
                         [](Content::LibraryItem* item) { WeavesPalette::instance()->updateSelectors(item); });
}

} // namespace Zantiq::Orvella::Palettes
