// The Apply Screen dialog.
#include "effects/surface/apply_screen_dialog.h"

#include <string>

#include "content/library_collection.h"
#include "content/types/paper.h"
#include "content/types/pattern_item.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/dye_weight_rows.h"
#include "masks/channel_list.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kScreenSeparatorLabel = L"-";
// Read by apply_screen_uses_pattern to learn what the clone source panel takes; the wide text
// below is compared with that source's value exactly, case included.
constexpr const char* kScreenCloneSourceTypeName = "Panel-CloneSource-SourceType";
constexpr const wchar_t* kScreenCloneSourceImage = L"Image";

DataBinding::IDataSource* ScreenSourceNamed(const char* name) {
    return DataBinding::DataSourceRegistry::instance()->find(std::string(name), false);
}

// The current colour, from its registered source when the program has one.
uint32_t ScreenCurrentColour() {
    // The cast gives null both for a missing source and for one of another type, so either falls
    // through to the overlay colour. The mask drops the top byte, since the effect takes colours
    // up to 0xFFFFFF.
    if (const auto* rgb = dynamic_cast<const DataBinding::TypedDataSource<unsigned int>*>(
            ScreenSourceNamed("current-color-rgb")))
        return rgb->getValue() & 0x00FFFFFFu;
    return current_overlay_colour();
}

// A list item's text, through the string table when it has the text.
std::wstring ScreenItemText(const wchar_t* categoryAndKey) {
    // The '|' parts the category from the key, as in "Apply Screen|Paper". Without a text in the
    // table the row shows that whole string, category included, rather than a blank.
    const std::wstring text = Platform::String::Table::instance()->getString(categoryAndKey, '|');
    return text.empty() ? std::wstring(categoryAndKey) : text;
}

// A remembered value the effect would refuse goes back to its default.
void ScreenHeldThreshold(DataBinding::ResettableDataSource<float>& source) {
    const float value = source.getValue();
    // Written as a negated range test so that NaN, for which both comparisons are false, is reset
    // too. A remembered 2.5 is reset; 0 and 2 themselves stay.
    if (!(value >= kLeastScreenThreshold && value <= kMostScreenThreshold)) source.reset();
}
void ScreenHeldColour(DataBinding::ResettableDataSource<unsigned int>& source) {
    // The value is unsigned, so the upper bound is the whole test: 0x01000000 is reset, 0x00FFFFFF
    // stays.
    if (source.getValue() > 0x00FFFFFFu) source.reset();
}

// Makes the library item of `id` current when it is of kind Item.
template <class Item> void ScreenSelectItem(const DataBinding::IDataSource* source) {
    // A null source passes through the cast as null, so callers need not check it. An empty id
    // selects nothing.
    const auto* text = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (text == nullptr || text->getValue().empty()) return;
    const std::wstring id = text->getValue();
    // The lookup comes first to check the kind: an id that belongs to an item of another kind
    // leaves the current item as it is.
    if (dynamic_cast<Item*>(Content::LibraryCollection::lookUpLibraryItemByItemId(id, true)) != nullptr)
        (void)Content::LibraryCollection::selectLibraryItemByItemId(id);
}

} // namespace

bool apply_screen_uses_paper(int16_t usingSource) { return usingSource == kScreenFromPaper; }

// The clone source panel's type is read afresh at each call. When its source is absent or is not a
// wide string the answer is true, so the pattern selector is shown unless the panel plainly says
// "Image".
bool apply_screen_uses_pattern(int16_t usingSource) {
    if (usingSource != kScreenFromCloneSource) return false;
    const auto* type =
        dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(ScreenSourceNamed(kScreenCloneSourceTypeName));
    return type == nullptr || type->getValue() != kScreenCloneSourceImage;
}

void fill_apply_screen_sources(DataBinding::ListDataSource<short>& list) {
    list.addBack(kScreenFromPaper, ScreenItemText(L"Apply Screen|Paper"), true);
    list.addBack(kScreenFromImage, ScreenItemText(L"Apply Screen|Image Luminance"), true);
    list.addBack(kScreenFromCloneSource, ScreenItemText(L"Apply Screen|Pattern Luminance"), is_clone_source_exist());
    // Entry 1 is the second in the list. Without it neither the separator nor a channel row is
    // added, so the list ends at the clone source.
    if (get_indexed_mask(1, false) == nullptr) return;
    // The separator's key 0 is no screen source: the effect's check refuses it, should it ever be
    // taken as the choice.
    list.addBack(0, kScreenSeparatorLabel, false);
    // Key and index advance together, key = i + 4: entry 1 gets key 5, entry 2 gets key 6.
    // FindScreenChannel undoes this by subtracting 4, so the two must change together.
    short key = kScreenFromFirstChannel;
    for (int i = 1; i <= kMaxUserMasks; ++i) {
        const mask_entry* channel = get_indexed_mask(i, false);
        // The first missing entry ends the list, so the keys stay without gaps.
        if (channel == nullptr) break;
        list.addBack(key++, std::wstring(channel->name), true);
    }
}

// Builds the sources from the argument struct's own defaults, repairs the remembered values,
// copies them into params, then fills the list and sets the two selectors from params.usingSource.
// Nothing previews yet: the effect is created in setupEffect.
ApplyScreenDialog::ApplyScreenDialog()
    : showPaper(kShowPaperName, true, true),
      showPattern(kShowPatternName, false, true),
      algorithms(kAlgorithmName, std::string(), short(kScreenFromPaper), false),
      threshold1(kThreshold1Name, ApplyScreenArgs{}.threshold1, true),
      threshold2(kThreshold2Name, ApplyScreenArgs{}.threshold2, true),
      colourHi(kColourHiName, ApplyScreenArgs{}.colour1, true),
      colourMid(kColourMidName, ApplyScreenArgs{}.colour2, true),
      colourLo(kColourLoName, ApplyScreenArgs{}.colour3, true),
      takeHi(kTakeHiName, this, &ApplyScreenDialog::onTakeHi),
      takeMid(kTakeMidName, this, &ApplyScreenDialog::onTakeMid),
      takeLo(kTakeLoName, this, &ApplyScreenDialog::onTakeLo) {
    // The repairs come before takeSources, so params start with values the effect's range checks
    // accept.
    ScreenHeldThreshold(threshold1);
    ScreenHeldThreshold(threshold2);
    ScreenHeldColour(colourHi);
    ScreenHeldColour(colourMid);
    ScreenHeldColour(colourLo);
    takeSources();
    // The fill function appends, so the list is emptied first to hold one set of rows.
    algorithms.clear();
    fill_apply_screen_sources(algorithms);
    (void)algorithms.setSelectedKey(params.usingSource);
    showPaper.setValue(apply_screen_uses_paper(params.usingSource), nullptr);
    showPattern.setValue(apply_screen_uses_pattern(params.usingSource), nullptr);
    // Bound after the row is selected and the selectors are set, so that this first selection does
    // not arrive at onAlgoChanged as a user's choice.
    algorithmListener.bind(&algorithms, this, &ApplyScreenDialog::onAlgoChanged, false);
}

ApplyScreenDialog::~ApplyScreenDialog() {
    // The listeners go first, so that nothing the finalize calls do to a source can come back to a
    // handler of a dialog being destroyed.
    disconnect();
    showPaper.finalize();
    showPattern.finalize();
    threshold1.finalize();
    threshold2.finalize();
    colourHi.finalize();
    colourMid.finalize();
    colourLo.finalize();
}

void ApplyScreenDialog::disconnect() {
    algorithms.unregisterForChangeNotifications(&algorithmListener);
    // These two belong to the registry, not to the dialog, and stay null until setupEffect has
    // found them.
    if (paperId != nullptr) paperId->unregisterForChangeNotifications(&paperListener);
    if (patternId != nullptr) patternId->unregisterForChangeNotifications(&patternListener);
    // Cleared so that a second call does not use the pointers again.
    paperId = patternId = nullptr;
    threshold1.unregisterForChangeNotifications(&threshold1Listener);
    threshold2.unregisterForChangeNotifications(&threshold2Listener);
    colourHi.unregisterForChangeNotifications(&colourHiListener);
    colourMid.unregisterForChangeNotifications(&colourMidListener);
    colourLo.unregisterForChangeNotifications(&colourLoListener);
}

// Copies the thresholds and colours into the arguments a run uses. The float thresholds widen to
// double without loss. usingSource is not touched here; onAlgoChanged sets it.
void ApplyScreenDialog::takeSources() {
    params.threshold1 = threshold1.getValue();
    params.threshold2 = threshold2.getValue();
    params.colour1 = colourHi.getValue();
    params.colour2 = colourMid.getValue();
    params.colour3 = colourLo.getValue();
}

// The panels are optional: without a registered paper or pattern source the dialog works, but does
// not follow that choice. The listeners are in place before the first preview, and if the effect
// cannot be created there is no preview and the caller gets false.
bool ApplyScreenDialog::setupEffect() {
    paperId = ScreenSourceNamed("selected-paper-id");
    if (paperId != nullptr) paperListener.bind(paperId, this, &ApplyScreenDialog::onPaperChanged, false);
    patternId = ScreenSourceNamed("selected-pattern-id");
    if (patternId != nullptr) patternListener.bind(patternId, this, &ApplyScreenDialog::onPatternChanged, false);
    threshold1Listener.bind(&threshold1, this, &ApplyScreenDialog::onPropertyChanged, false);
    threshold2Listener.bind(&threshold2, this, &ApplyScreenDialog::onPropertyChanged, false);
    colourHiListener.bind(&colourHi, this, &ApplyScreenDialog::onPropertyChanged, false);
    colourMidListener.bind(&colourMid, this, &ApplyScreenDialog::onPropertyChanged, false);
    colourLoListener.bind(&colourLo, this, &ApplyScreenDialog::onPropertyChanged, false);
    if (!createEffect(kApplyScreenName, &params, true, kApplyScreenToken)) return false;
    executeEffect();
    return true;
}

void ApplyScreenDialog::onAlgoChanged(const DataBinding::IDataSource*) {
    const unsigned long chosen = algorithms.getSelectedIndex();
    // The index is checked before the key is read, so an empty selection gives 0 and not a
    // leftover key. A chosen row hands over its key unchanged: the second channel row gives 6.
    params.usingSource = chosen == DataBinding::NoSelection || chosen >= algorithms.count()
                             ? int16_t(0)
                             : int16_t(algorithms.getSelectedKey());
    showPaper.setValue(apply_screen_uses_paper(params.usingSource), nullptr);
    showPattern.setValue(apply_screen_uses_pattern(params.usingSource), nullptr);
    executeEffectSoon();
}

void ApplyScreenDialog::onPaperChanged(const DataBinding::IDataSource* source) {
    ScreenSelectItem<Content::Paper>(source);
    executeEffectSoon();
}

void ApplyScreenDialog::onPatternChanged(const DataBinding::IDataSource* source) {
    ScreenSelectItem<Content::Pattern>(source);
    executeEffectSoon();
}

// Serves five sources and ignores which one called; it reads them all again, so params match the
// controls after any one change.
void ApplyScreenDialog::onPropertyChanged(const DataBinding::IDataSource*) {
    takeSources();
    executeEffectSoon();
}

void ApplyScreenDialog::onTakeHi(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // Sets the source and not params: the source's listener leads to onPropertyChanged, which
    // copies the colour and asks for the preview. The other two buttons work the same way.
    colourHi.setValue(ScreenCurrentColour(), nullptr);
}
void ApplyScreenDialog::onTakeMid(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    colourMid.setValue(ScreenCurrentColour(), nullptr);
}
void ApplyScreenDialog::onTakeLo(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    colourLo.setValue(ScreenCurrentColour(), nullptr);
}

void ApplyScreenDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                      const DataBinding::IEventArguments* arguments) {
    // The sources go back without a preview each; the base's reset runs the one preview.
    executeEnabled = false;
    // Each reset may call onPropertyChanged through its listener, which is why previews are held
    // off around them.
    threshold1.reset();
    threshold2.reset();
    colourHi.reset();
    colourMid.reset();
    colourLo.reset();
    // Read once more here so that params hold the defaults whether or not the resets notified a
    // listener.
    takeSources();
    // Must be on again before the base's reset, or its preview would be suppressed as well.
    executeEnabled = true;
    EffectsDialog::onResetEffect(sender, arguments);
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kApplyScreenShownSlidersEnds{130, [](const std::string& source) {
    return shown_in(kApplyScreenShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
