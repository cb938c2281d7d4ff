// The Colour Overlay dialog.
#include "effects/surface/color_overlay_dialog.h"

#include <string>

#include "databinding/data_source_registry.h"
#include "document/doc_event.h"
#include "document/pointer_entry.h"
#include "effects/dialog_memory.h"
#include "effects/surface/dye_weight_rows.h"
#include "masks/channel_list.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Ties four controls (colour, opacity, model and weight) to the effect's argument record, params.
// The constructor fills the weight list; setupEffect binds the listeners, reads the starting
// values into params and begins the run. After that each change goes from its source through a
// handler into params, and then asks for a preview. A list entry's place is what the program-wide
// memory keeps, and place + 1 is the effect's source number. disconnect takes the listeners off
// again, on cancel and on destruction.
constexpr const wchar_t* kColorOverlayCategory = L"ColorOverlayDialog";
// The entries before the channels: the four weights and the separator.
constexpr const wchar_t* kColorOverlayFixedEntries[] = {L"Uniform", L"Paper", L"ImageLuminance",
                                                        L"CloneLuminance", L"Separator"};
// Counted from 0 in the array above, so the two must change together.
constexpr unsigned long kCloneLuminanceEntry = 3;
// The cursor over the document while the dialog is open.
constexpr int kColorOverlayCursor = 154;
constexpr const wchar_t* kColorOverlayDyeModel = L"0";

// Gives a reference, so a value assigned through it outlives this dialog and reaches the next
// one's constructor.
ColorOverlayMemory& OverlayMemory() {
    return DialogMemoryOfProgram().colorOverlay.get();
}

int16_t OverlayModelOf(const std::wstring& text) {
    return int16_t(TKvoStringUTF8(text).ToInt32());
}

} // namespace

// No listener is bound yet, so filling the list and choosing an entry here asks for no preview.
ColorOverlayDialog::ColorOverlayDialog()
    : colourSource(kColourName, current_overlay_colour(), false),
      opacitySlider(declaration<ColorOverlayArguments>().line, declaration<ColorOverlayArguments>().dialog),
      modelSource(kModelName, kColorOverlayDyeModel, true),
      usingSource(kUsingName, std::string(), short(0), false) {
    const auto* table = Platform::String::Table::instance();
    usingSource.clear();
    short key = 0;
    for (const wchar_t* entry : kColorOverlayFixedEntries) {
        // The separator cannot be chosen from the list.
        usingSource.addBack(key, table->getString(kColorOverlayCategory, entry),
                            key != kSeparatorEntry);
        // The separator uses up a key too, which keeps key and place equal.
        ++key;
    }
    // The channels the effect takes (source numbers up to kMostOverlaySource).
    for (int i = 1; i <= kMaxUserMasks && key < kMostOverlaySource; ++i) {
        // Channel 1 gets key 5, which is source number 6. The last key let in is 10 (source 11),
        // so at most six channels are listed.
        mask_entry* channel = get_indexed_mask(i, false);
        if (channel == nullptr) break;
        usingSource.addBack(key++, std::wstring(channel->name), true);
    }
    // Keys are the entries' places, so the entry kept is found by either.
    const short last = OverlayMemory().lastEntry;
    // A remembered channel, say key 8, may not exist in this document; the paper is then chosen,
    // and the memory is not rewritten here.
    if (!usingSource.setSelectedKey(last))
        (void)usingSource.setSelectedKey(short(kWeightFromPaper - 1));
    applyChanges = true;
}

// Listeners go first, so finalizing a source cannot call back into a dialog that is being
// destroyed.
ColorOverlayDialog::~ColorOverlayDialog() {
    disconnect();
    opacitySlider.finalize();
    modelSource.finalize();
}

// Runs twice after a cancel: from onCancel and again from the destructor. Clearing currentColour
// keeps the second pass away from a source the dialog does not own.
void ColorOverlayDialog::disconnect() {
    if (currentColour != nullptr)
        currentColour->unregisterForChangeNotifications(&currentColourListener);
    currentColour = nullptr;
    colourSource.unregisterForChangeNotifications(&colourListener);
    opacitySlider.disconnect();
    modelSource.unregisterForChangeNotifications(&modelListener);
    usingSource.unregisterForChangeNotifications(&usingListener);
}

bool ColorOverlayDialog::setupEffect() {
    // Set before its listener is bound, so taking the current colour asks for no preview ahead of
    // the run.
    colourSource.setValue(current_overlay_colour(), nullptr);
    colourListener.bind(&colourSource, this, &ColorOverlayDialog::onColorSelectorChanged, false);
    currentColour =
        DataBinding::DataSourceRegistry::instance()->find(std::string(kCurrentColourName), false);
    if (currentColour != nullptr)
        currentColourListener.bind(currentColour, this, &ColorOverlayDialog::onCurrentColourChanged,
                                   false);
    opacitySlider.bind(params, [this] { executeEffectSoon(); });
    modelListener.bind(&modelSource, this, &ColorOverlayDialog::onModelRadioChanged, false);
    usingListener.bind(&usingSource, this, &ColorOverlayDialog::onUsingChanged, false);
    // Should the record still name the clone source when there is none, the effect's execute
    // weighs by the paper instead.
    if (!is_clone_source_exist())
        (void)usingSource.setIsEnabledAtIndex(kCloneLuminanceEntry, false);
    // Handlers report only later changes, so the starting values are read here. Place 7, the third
    // channel, gives source 8.
    const unsigned long chosen = usingSource.getSelectedIndex();
    params.usingSource =
        chosen == DataBinding::NoSelection ? kWeightFromPaper : int16_t(chosen + 1);
    params.model = OverlayModelOf(modelSource.getValue());
    // Clears the top byte: 0xFF336699 becomes 0x00336699.
    params.colour = colourSource.getValue() & 0x00FFFFFFu;
    // params must be complete by now, since the first preview follows at once. On false nothing is
    // previewed.
    if (!createEffect(kColorOverlayName, &params, false, kColorOverlayToken)) return false;
    executeEffect();
    return true;
}

void ColorOverlayDialog::onModelRadioChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (typed == nullptr) return;
    params.model = OverlayModelOf(typed->getValue());
    executeEffectSoon();
}

void ColorOverlayDialog::onColorSelectorChanged(const DataBinding::IDataSource*) {
    params.colour = colourSource.getValue() & 0x00FFFFFFu;
    executeEffectSoon();
}

void ColorOverlayDialog::onUsingChanged(const DataBinding::IDataSource*) {
    if (!applyChanges) return;
    const unsigned long chosen = usingSource.getSelectedIndex();
    // With nothing selected, the last weight stays in force.
    if (chosen == DataBinding::NoSelection) return;
    params.usingSource = int16_t(chosen + 1);
    // Stored at each change and not on OK, so a cancelled dialog also leaves its choice for the
    // next opening.
    OverlayMemory().lastEntry = short(chosen);
    executeEffectSoon();
}

void ColorOverlayDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kWeightFromPaper) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kWeightFromCloneSource))
        executeEffectSoon();
}

void ColorOverlayDialog::onColorSelectChanged() {
    // A colour that really changes previews through its listener.
    colourSource.setValue(current_overlay_colour(), nullptr);
}

// The new colour takes two steps: it is set in colourSource, whose own listener then writes params
// and asks for the preview.
void ColorOverlayDialog::onCurrentColourChanged(const DataBinding::IDataSource*) {
    onColorSelectChanged();
}

void ColorOverlayDialog::onSemiModalMouseMove(const Document::DocEvent&) {
    Document::CCursor::set_cursor(kColorOverlayCursor);
}

void ColorOverlayDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                       const DataBinding::IEventArguments* arguments) {
    // Makes onUsingChanged return early, which is why the weight and the memory are set by hand
    // below.
    applyChanges = false;
    executeEnabled = false;
    (void)usingSource.setSelectedKey(short(kWeightFromPaper - 1));
    params.usingSource = kWeightFromPaper;
    OverlayMemory().lastEntry = short(kWeightFromPaper - 1);
    // The handlers store the defaults without a run each.
    opacitySlider.reset();
    modelSource.reset();
    // Both flags must be up again before the base reset, or its preview would be held back too.
    executeEnabled = true;
    applyChanges = true;
    // The framework's reset puts the other controls back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void ColorOverlayDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

} // namespace Zantiq::Orvella::Effects
