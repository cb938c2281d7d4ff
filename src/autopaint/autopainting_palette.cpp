// The auto-painting palette: its sources, its list and photo-painting
// handlers and the refresh from the current document.
#include "autopaint/autopainting_palette.h"

#include "autopaint/ap_style_files.h"
#include "autopaint/ap_styles.h"
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_controls.h"
#include "databinding/data_source_registry.h"
#include "document/edit_commands.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "platform/core/main_thread.h"

#include <string>

namespace Zantiq::Orvella::AutoPaint {

namespace DB = DataBinding;
namespace AP = AutoPaint;

namespace {

// The selected index of a list's "selection" change; nothing for any other
// property, another sender or no selection.
bool chosenIndexOf(const DB::IEventSender* sender, const DB::IEventArguments* arguments, unsigned long& index) {
    const auto* list = dynamic_cast<const DB::ListDataSource<short>*>(sender);
    const auto* changed = dynamic_cast<const DB::PropertyChangedEventArgs*>(arguments);
    if (!list || !changed || changed->propertyName() != DB::ListProperty::kSelection) return false;
    index = list->getSelectedIndex();
    // A negative 16-bit number is no selection.
    return index != DB::NoSelection && index < 0x8000;
}

// The brush selector's cloner mode (the auto-painting brushes are shown);
// off while there is no selector.
bool clonerModeShown() {
    auto* source = dynamic_cast<DB::DataSource<bool>*>(
        DB::DataSourceRegistry::instance()->find(std::string("brush-variant-show-cloner-mode"), false));
    return source != nullptr && source->getValue();
}

} // namespace

AutopaintingPalette::AutopaintingPalette()
    : mStrokeHandler(std::string(), this, &AutopaintingPalette::onStrokeChanged),
      mStyleHandler(std::string(), this, &AutopaintingPalette::onStyleChanged),
      mUseOpenImage("photopainting-use-open-image", this, &AutopaintingPalette::onUseOpenImage),
      mSelectImage("photopainting-select-image", this, &AutopaintingPalette::onSelectImage) {
    AP::AutopaintingStrokes().PropertyChanged()->registerForEvent(&mStrokeHandler);
    styles.PropertyChanged()->registerForEvent(&mStyleHandler);
    mTracingBinding.bind(&tracingPaper, this, &AutopaintingPalette::onShowTracingPaper, false);
}

AutopaintingPalette::~AutopaintingPalette() = default;

AutopaintingPalette* AutopaintingPalette::Instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!spInstance) spInstance = new AutopaintingPalette();
    return spInstance;
}

void AutopaintingPalette::Finalize() {
    delete spInstance;
    spInstance = nullptr;
}

void AutopaintingPalette::onStrokeChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    unsigned long index = 0;
    if (!chosenIndexOf(sender, arguments, index)) return;
    AP::AutoPainting::instance()->set_stroke(short(index));
}

void AutopaintingPalette::onStyleChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    if (mShowingStyle) return;
    unsigned long index = 0;
    if (!chosenIndexOf(sender, arguments, index)) return;
    // Entry i is listed style number i + 1, also while the custom style is
    // current (the controls drop it before they look the number up).
    AP::ChooseListedStyle(int(index) + 1);
}

void AutopaintingPalette::onUseOpenImage(const DB::IEventSender*, const DB::IEventArguments*) {
    AP::AutoPainting::instance()->CreateCloneSourceFromSelf();
}

void AutopaintingPalette::onSelectImage(const DB::IEventSender*, const DB::IEventArguments*) {
    (void)AP::AutoPainting::instance()->CreateCloneSourceFromImage();
}

void AutopaintingPalette::onShowTracingPaper(const DB::IDataSource*) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    if (doc == nullptr || doc->clone_prefs.tracing_paper == tracingPaper.getValue()) return;
    (void)Document::toggle_tracing_paper(false, false);
    // The box shows what the document does, also when it could not change.
    updateUI();
}

void AutopaintingPalette::updateUI() { updateFor(Picture::canvas::GetCanvasMainBuffer()); }

void AutopaintingPalette::updateFor(Picture::canvas* doc) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Play is offered while a document is open and no run plays.
    if (!AP::AutoPainting::isAutopaintingOrUnderpaintingPlaying())
        AP::AutopaintingEnabled().setValue(doc != nullptr, nullptr);
    if (doc != nullptr) {
        controlsEnabled.setValue(true, nullptr);
        showImageControls.setValue(doc->clone_images.empty(), nullptr);
        showThumbnail.setValue(!showImageControls.getValue(), nullptr);
        tracingPaperEnabled.setValue(!showImageControls.getValue(), nullptr);
        tracingPaper.setValue(doc->clone_prefs.tracing_paper, nullptr);
        const Picture::CloneSourceImage* image = CloneSourceImageFind(*doc);
        thumbnail.setValue(image != nullptr ? image->icon : nullptr, nullptr);
        checkboxEnabled.setValue(!clonerModeShown(), nullptr);
    } else {
        controlsEnabled.setValue(false, nullptr);
        showImageControls.setValue(true, nullptr);
        showThumbnail.setValue(!showImageControls.getValue(), nullptr);
        thumbnail.setValue(nullptr, nullptr);
        tracingPaperEnabled.setValue(false, nullptr);
        tracingPaper.setValue(false, nullptr);
        checkboxEnabled.setValue(false, nullptr);
    }
}

void AutopaintingPalette::setCheckboxState(bool state) {
    if (controlsEnabled.getValue()) checkboxEnabled.setValue(state, nullptr);
}

void AutopaintingPalette::fillStyles() {
    const AP::AutoPaintingStyleState& state = AP::StyleState();
    mShowingStyle = true;
    styles.clear();
    for (int i = 0; i < state.styles.count; ++i) styles.addBack(short(i + 1), state.styles.entries[i].name);
    mShowingStyle = false;
    showCurrentStyle();
}

void AutopaintingPalette::showCurrentStyle() {
    const AP::AutoPaintingStyleState& state = AP::StyleState();
    const int at = state.currentStyle - 1;
    const bool listed = !state.isCustomStyle && at >= 0 && (unsigned long)at < styles.count();
    mShowingStyle = true;
    styles.setSelectedIndex(listed ? (unsigned long)at : DB::NoSelection);
    mShowingStyle = false;
}

} // namespace Zantiq::Orvella::AutoPaint
