/*
 * Keeps one bool source per palette and looks it up by palette number for each query or change.
 * Hide-all copies every source's value into mSavedVisibility before writing false, and that map
 * being non-empty is itself the sign that hide-all is in force. Show-all and finalize() write the
 * saved values back and empty the map, while showing a single palette just empties it. The Window
 * menu command drives this state together with the window's own panels and takes its caption from
 * the same test.
 */
#include "palettes/palette_visibility.h"

#include "commands/command_table.h"
#include "commands/menu_gantry.h"
#include "platform/core/main_thread.h"

using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::Palettes::PaletteAnimation;

namespace {

struct PaletteRow {
    short number;
    const char* name;
    bool visible;
    bool persistent;
};

// In the order the sources are made.
constexpr PaletteRow kPalettes[] = {
    {PaletteVisibility::kMediaControls, "media-controls-visible", true, true},
    {PaletteVisibility::kPropertyBar, "standard-visible", true, true},
    {PaletteVisibility::kColor, "color-visible", true, false},
    {PaletteVisibility::kToolbox, "tools-visible", true, true},
    {PaletteVisibility::kBrushSelector, "brushes-visible", true, true},
    {PaletteVisibility::kLayers, "layers-palette-visible", true, true},
    {PaletteVisibility::kSketchPad, "sketch-pad-palette-visible", true, true},
    {PaletteVisibility::kPaper, "paper-palette-visible", true, true},
    {PaletteVisibility::kNozzle, "nozzle-palette-visible", true, true},
    {PaletteVisibility::kLooks, "looks-palette-visible", true, true},
    {PaletteVisibility::kAutoPainting, "autopainting-palette-visible", false, true},
    {PaletteVisibility::kUnderpainting, "underpainting-palette-visible", false, true},
    {PaletteVisibility::kRestoration, "restoration-palette-visible", false, true},
};

// Opens and closes the framework's group of palette changes.
class ChangeGroup {
public:
    ChangeGroup() { PaletteAnimation::get().begin(); }
    ~ChangeGroup() { PaletteAnimation::get().end(); }
    ChangeGroup(const ChangeGroup&) = delete;
    ChangeGroup& operator=(const ChangeGroup&) = delete;
};

} // namespace

PaletteVisibility* PaletteVisibility::instance() {
    static PaletteVisibility visibility;
    return &visibility;
}

PaletteVisibility::PaletteVisibility() {
    for (const PaletteRow& row : kPalettes) addPalette(row.number, row.name, row.visible, row.persistent);
}

// Covers the case where finalize() was not called earlier; after such a call the saved map is
// empty and this does nothing. The sources are still alive here, as members go only after the
// body. An exception leaving a destructor would end the program, hence the catch.
PaletteVisibility::~PaletteVisibility() {
    try {
        finalize();
    } catch (...) {
        // Storing a value ran out of memory: it stays unsaved.
    }
}

// mMade owns the source and mVisibility only points to it. The pointers survive growth of the
// vector, because that moves the unique_ptr and not the source.
void PaletteVisibility::addPalette(short number, const std::string& name, bool visible, bool persistent) {
    mMade.push_back(std::make_unique<DataSource<bool>>(name, visible, persistent));
    mVisibility[number] = mMade.back().get();
}

DataSource<bool>* PaletteVisibility::source(short number) const {
    const auto found = mVisibility.find(number);
    return found == mVisibility.end() ? nullptr : found->second;
}

// Hiding a palette during hide-all leaves its saved value alone, so show-all still brings it back
// if it was open. Showing one forgets the saved values, and the others stay hidden.
void PaletteVisibility::changeVisibility(short number, bool visible) {
    ORVELLA_ASSERT_MAIN_THREAD();
    DataSource<bool>* s = source(number);
    if (s == nullptr) return;
    // Showing any one palette ends the hide-all state.
    if (visible) mSavedVisibility.clear();
    *s = visible;
}

// During hide-all every source reads false, so a toggle then shows the palette and ends hide-all.
void PaletteVisibility::toggle(short number) {
    if (source(number) == nullptr) return;
    changeVisibility(number, !isVisible(number));
}

bool PaletteVisibility::isVisible(short number) const {
    const DataSource<bool>* s = source(number);
    return s != nullptr && s->getValue();
}

bool PaletteVisibility::anyVisible() const {
    for (const auto& [number, s] : mVisibility)
        if (s->getValue()) return true;
    return false;
}

void PaletteVisibility::hideAll() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // A second pass would save the false values just written over the remembered ones, and
    // show-all would then open nothing.
    if (!mSavedVisibility.empty()) return;
    const ChangeGroup group;
    for (const auto& [number, s] : mVisibility) {
        mSavedVisibility[number] = s->getValue();
        *s = false;
    }
}

void PaletteVisibility::showAll() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Outside hide-all this acts only when nothing is visible; every palette is then opened,
    // including those that start hidden. A palette added during hide-all has no saved value and is
    // opened too.
    if (mSavedVisibility.empty() && anyVisible()) return;
    const ChangeGroup group;
    for (const auto& [number, s] : mVisibility) {
        const auto saved = mSavedVisibility.find(number);
        *s = saved == mSavedVisibility.end() ? true : saved->second;
    }
    mSavedVisibility.clear();
}

void PaletteVisibility::finalize() {
    for (const auto& [number, visible] : mSavedVisibility) {
        DataSource<bool>* s = source(number);
        if (s == nullptr) continue;
        // Nobody reacts: the source only takes back what it held.
        s->removeNotify();
        *s = visible;
    }
    mSavedVisibility.clear();
}

namespace Zantiq::Orvella::Palettes {

namespace {

// Panels are hidden while hide-all is in force or the window hid the ones
// that have no visibility source.
bool PanelsHidden() {
    return PaletteVisibility::instance()->allHidden() || Commands::MenuGantry::get().PanelsState() == 0;
}

void TogglePanels(const CMDParams&) {
    PaletteVisibility& visibility = *PaletteVisibility::instance();
    Commands::IMenuGantry& window = Commands::MenuGantry::get();
    // Either part being hidden counts as hidden, so one click shows both and they cannot stay out
    // of step.
    if (PanelsHidden()) {
        visibility.showAll();
        window.SetPanelsShown(true);
    } else {
        visibility.hideAll();
        window.SetPanelsShown(false);
    }
}

bool TogglePanelsUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    params.caption = PanelsHidden() ? L"Show Panels" : L"Hide Panels";
    return true;
}

} // namespace

void AttachPaletteVisibilityCommands() { attach_command("MenuWindow|Hide_Panels", &TogglePanels, &TogglePanelsUpdate); }

} // namespace Zantiq::Orvella::Palettes
