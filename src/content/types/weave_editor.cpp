// The weave editor's operations: fibre type and settings, draft update, Edit
// Weave, the colour exchange with the colour sets and Save Weave, on the
// current weaving and the shared fibre settings.
#include "content/types/weave_editor.h"

#include "content/types/color_set_library.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_language.h"
#include "content/types/weaving.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// Pins a wide value to the nearest 16-bit end, so a sum of 40000 becomes 32767 instead of wrapping
// to a negative number.
int16_t clamp16(long long v) {
    return int16_t(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
}

// Which setting a procedure applies.
enum class Fibre { HScale, VScale, HThickness, VThickness };

bool horizontal(Fibre f) { return f == Fibre::HScale || f == Fibre::HThickness; }
bool isScale(Fibre f) { return f == Fibre::HScale || f == Fibre::VScale; }

// The settings into the current weaving's warp (horizontal) or weft fields;
// false when there is no weaving.
bool applyFibre(Fibre f) {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    if (!w) return false;
    WeaveGlobals& g = WeaveGlobals::instance();
    const bool h = horizontal(f);
    // Both settings of the side are read whichever one changed, because the thread is their
    // product. The cell follows the scale alone, so a thickness change divides the existing cell
    // anew. Scale 10.0 with thickness 0.5 gives a cell of 10, a thread of 5 and a spacing of 5.
    const int32_t scale = h ? g.h_scale : g.v_scale;
    const int32_t thickness = h ? g.h_thickness : g.v_thickness;
    int16_t& cell = h ? g.cell_width : g.cell_height;
    if (isScale(f)) cell = fiber_cell_size(scale);
    const int16_t thread = fiber_thread_size(scale, thickness);
    (h ? w->warp_thickness : w->weft_thickness) = thread;
    (h ? w->warp_spacing : w->weft_spacing) = clamp16(long(cell) - long(thread));
    w->changed = true;
    return true;
}

struct FibreRow {
    int16_t parameter;
    int16_t category;
    bool changePreview; // the change procedure re-renders the panel preview
    int32_t WeaveGlobals::*setting;
};

const FibreRow& rowOf(Fibre f) {
    // Indexed by the value of Fibre, so the rows must stay in the order of that enumeration.
    static const FibreRow rows[] = {
        {kParamWeaveHScale, kWeaveHScaleCategory, false, &WeaveGlobals::h_scale},
        {kParamWeaveVScale, kWeaveVScaleCategory, true, &WeaveGlobals::v_scale},
        {kParamWeaveHThickness, kWeaveHThicknessCategory, false, &WeaveGlobals::h_thickness},
        {kParamWeaveVThickness, kWeaveVThicknessCategory, true, &WeaveGlobals::v_thickness},
    };
    return rows[int(f)];
}

// The recording path: the panel preview is redrawn for each of the four settings. Without a
// weaving it stops at once and nothing is recorded.
void respond(Fibre f) {
    if (!applyFibre(f)) return;
    refresh_weave_controls(false, true);
    WeaveEditRecorder().recordLong(rowOf(f).parameter, WeaveGlobals::instance().*rowOf(f).setting);
}

// The slider path passes the flag as true, pushes the value back to its own control and records
// nothing. The vertical settings redraw the panel preview here, the horizontal ones do not.
void change(Fibre f) {
    if (!applyFibre(f)) return;
    const FibreRow& row = rowOf(f);
    refresh_weave_controls(true, row.changePreview);
    WeaveEditorHost().updateFixed(row.category, WeaveGlobals::instance().*row.setting, true);
}

// Leaves the weaving alone: its thicknesses and spacings follow when the matching respond or
// change procedure runs. A current weaving is not needed, as the setting lives in WeaveGlobals.
void setSetting(Fibre f, int32_t value) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const FibreRow& row = rowOf(f);
    WeaveGlobals::instance().*row.setting = value;
    WeaveEditorHost().updateFixed(row.category, value, false);
}

void fiberType(bool shaded) {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    const int16_t type = shaded ? kWeaveShaded : kWeaveFlat;
    if (!w || w->render_type == type) return;
    w->changed = true;
    w->render_type = type;
    IWeaveEditorHost& host = WeaveEditorHost();
    host.updateShort(kWeaveFiberTypeCategory, type, false);
    refresh_weave_controls(false, true);
    host.updateBool(kWeaveFiberTypeCategory, shaded, false);
    WeaveEditRecorder().recordShort(kParamWeaveFiberType, shaded ? 1 : 0);
}

// The thread colours are copies of palette entries, so a palette change does not reach them until
// this runs. The index sequences must already be expanded, with each index inside the palette.
void recolour(weaving& w) {
    w.warp_colors.resize(w.warp_color_indices.size());
    for (std::size_t i = 0; i < w.warp_color_indices.size(); ++i) w.warp_colors[i] = w.palette[w.warp_color_indices[i]];
    w.weft_colors.resize(w.weft_color_indices.size());
    for (std::size_t i = 0; i < w.weft_color_indices.size(); ++i) w.weft_colors[i] = w.palette[w.weft_color_indices[i]];
}

// A caption of string list 1 holding one "%d", filled with n.
std::wstring sizeCaption(short entry, const wchar_t* fallback, long n) {
    // The listed text is used if its first percent sign starts a "%d" and no other percent sign
    // follows; anything else gives way to the fallback.
    std::wstring format;
    if (!GetIndexString(format, 1, entry) || format.find(L"%d") == std::wstring::npos ||
        format.find(L'%') != format.find(L"%d") || format.find(L'%', format.find(L"%d") + 1) != std::wstring::npos)
        format = fallback;
    const std::size_t at = format.find(L"%d");
    std::wstring caption = format.substr(0, at) + std::to_wstring(n) + format.substr(at + 2);
    return caption.substr(0, 255);
}

} // namespace

// Adding half a unit before the shift rounds halves up: 10.5 is 688128, plus 32768 is 720896,
// shifted 11. The sum is made in 64 bits because a scale near the 32-bit maximum would overflow;
// it reaches 32768 there and is pinned to 32767.
int16_t fiber_cell_size(int32_t scale) {
    return clamp16((static_cast<long long>(scale) + 0x8000) >> 16);
}

int16_t fiber_thread_size(int32_t scale, int32_t thickness) {
    // The product of two 16.16 numbers carries 32 fraction bits, so one division by 65536 brings
    // it back to 16.16. Scale 3.0 and thickness 0.5 give 98304, which is 1.5, and round to a
    // thread of 2.
    const double product = std::trunc(double(thickness) * double(scale) / 65536.0);
    const long long pixels = (static_cast<long long>(product) + 0x8000) >> 16;
    // A thickness of 0 still leaves a thread of one pixel, and applyFibre then makes the spacing
    // the cell less 1.
    return pixels <= 0 ? int16_t(1) : clamp16(pixels);
}

// The panel is told first, because fiberType returns early when there is no weaving or the type is
// already set.
void fiber_type_changeproc(bool shaded) {
    WeaveEditorHost().setPanelFiberType(shaded ? 1 : 0);
    fiberType(shaded);
}
void fiber_type_change_work(bool shaded) { fiberType(shaded); }

void set_fiber_h_scale(int32_t value) { setSetting(Fibre::HScale, value); }
void set_fiber_v_scale(int32_t value) { setSetting(Fibre::VScale, value); }
void set_fiber_h_thickness(int32_t value) { setSetting(Fibre::HThickness, value); }
void set_fiber_v_thickness(int32_t value) { setSetting(Fibre::VThickness, value); }

void fiber_h_respond_proc() { respond(Fibre::HScale); }
void fiber_v_respond_proc() { respond(Fibre::VScale); }
void fiber_h_thick_respond_proc() { respond(Fibre::HThickness); }
void fiber_v_thick_respond_proc() { respond(Fibre::VThickness); }

// The address goes out, not a copy, so the slider writes straight into the shared setting and no
// setter runs. The weaving follows when the matching changeproc is called afterwards.
int32_t* fiber_h_stuffer(slider_object*) { return &WeaveGlobals::instance().h_scale; }
int32_t* fiber_v_stuffer(slider_object*) { return &WeaveGlobals::instance().v_scale; }
int32_t* fiber_h_thick_stuffer(slider_object*) { return &WeaveGlobals::instance().h_thickness; }
int32_t* fiber_v_thick_stuffer(slider_object*) { return &WeaveGlobals::instance().v_thickness; }

void fiber_h_changeproc() { change(Fibre::HScale); }
void fiber_v_changeproc() { change(Fibre::VScale); }
void fiber_h_thick_changeproc() { change(Fibre::HThickness); }
void fiber_v_thick_changeproc() { change(Fibre::VThickness); }

void refresh_weave_controls(bool flag, bool panelPreview) {
    IWeaveEditorHost& host = WeaveEditorHost();
    host.updateVoid(kWeavePreviewCategory, flag);
    if (panelPreview) WeaveControls().previewChanged();
    const WeaveGlobals& g = WeaveGlobals::instance();
    long rows = 0, columns = 0;
    if (const weaving* w = weaving::instance()) {
        rows = long(g.cell_height) * w->treadling_length;
        columns = long(g.cell_width) * w->threading_length;
    }
    // These controls take 16 bits, so their numbers are pinned, while the display size gets the
    // full product: a cell height of 20 over 2000 treadling steps is pushed as 32767 rows but
    // displayed as 40000.
    host.updateShort(kWeaveRowsCategory, clamp16(rows), flag);
    host.updateShort(kWeaveColumnsCategory, clamp16(columns), flag);
    WeaveControls().setDisplaySize(int32_t(std::labs(columns)), int32_t(std::labs(rows)));
    host.updateVoid(kFillPreviewUpdateCategory, flag);
}

void weaving_draft_update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    if (!w) return;
    // Expansion comes first because the drawdown is built for the new sequence lengths; in the
    // other order it would still follow the old draft.
    w->expand_texts();
    // Storage that cannot be had leaves the drawdown to the next rendering.
    (void)w->build_drawdown(w->drawdown_cols, w->drawdown_rows);
    w->changed = true;
    refresh_weave_controls(false, true);
}

WeaveDraft current_draft(const weaving& w) {
    WeaveDraft d;
    d.threading = w.threading_text;
    d.treadling = w.treadling_text;
    d.warpColors = w.warp_color_text;
    d.weftColors = w.weft_color_text;
    std::memcpy(d.tieup.data(), w.tieup, d.tieup.size());
    return d;
}

bool draft_expands(const WeaveDraft& draft, const weaving& w, std::string* which, int16_t* error) {
    char letters[kColorLettersSize];
    std::memcpy(letters, w.color_letters, sizeof letters);
    letters[kColorLettersSize - 1] = 0;
    const struct {
        const char* what;
        const std::string* text;
        const char* alphabet;
    } texts[] = {{"threading", &draft.threading, kShaftAlphabet},
                 {"treadling", &draft.treadling, kShaftAlphabet},
                 {"warp colour", &draft.warpColors, letters},
                 {"weft colour", &draft.weftColors, letters}};
    for (const auto& t : texts) {
        std::vector<uint8_t> indices;
        // A weaving keeps at most 1,023 bytes of a text, so a longer one would be cut when applied
        // and what was tested would not be what is stored.
        if (t.text->size() < 1024 && expand_pattern(t.text->c_str(), t.alphabet, indices) && !indices.empty())
            continue;
        if (which) *which = t.what;
        if (error) *error = PatternLanguage().last_error();
        return false;
    }
    return true;
}

bool apply_weaving_draft(const WeaveDraft& draft) {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    if (!w) return false;
    // The arguments run threading, warp, treadling, weft, unlike the members of WeaveDraft; all
    // four are strings, so a swap would compile unnoticed. The draft is not tested here:
    // draft_expands does that for a caller who needs it.
    w->set_texts(draft.threading, draft.warpColors, draft.treadling, draft.weftColors);
    std::memcpy(w->tieup, draft.tieup.data(), draft.tieup.size());
    weaving_draft_update();
    return true;
}

// Unlike weaving_draft_update this does not expand the texts again, so it relies on sequences that
// already match them.
void edit_weaving() {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    if (!w) return;
    (void)w->build_drawdown(w->drawdown_cols, w->drawdown_rows);
    w->changed = true;
    refresh_weave_controls(false, true);
    WeaveEditRecorder().recordDraft(*w);
}

// Letters are collected from the expanded texts, warp before weft. An expansion "abAC" yields
// "ABC", as a and A fall together. A text that does not expand adds nothing, and the other still
// counts.
std::string weaving_color_set_letters(weaving& w) {
    std::string letters;
    WeavePatternLanguage& language = PatternLanguage();
    for (const std::string* text : {&w.warp_color_text, &w.weft_color_text}) {
        language.initpats();
        language.sequence_definition(w.color_letters);
        const std::optional<std::string> expanded = language.getpat(text->c_str());
        if (!expanded) continue;
        for (char c : *expanded) {
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (c != 0 && letters.find(c) == std::string::npos) letters.push_back(c);
        }
    }
    return letters;
}

bool get_weaving_color_set() {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    if (!w) return false;
    const std::string letters = weaving_color_set_letters(*w);
    // The letters serve twice: as the colours' names and, converted in place in this copy, as
    // palette indices. The conversion relies on the sequence definition weaving_color_set_letters
    // left in the shared language, so no other definition may come between.
    std::vector<unsigned char> indices(letters.begin(), letters.end());
    PatternLanguage().string_to_index(indices.data(), int16_t(indices.size()));
    IWeaveColorSets& sets = WeaveColorSets();
    if (!sets.newColorSet()) return false;
    for (std::size_t i = 0; i < letters.size(); ++i)
        sets.addColor(w->palette[indices[i]], std::wstring(1, wchar_t(static_cast<unsigned char>(letters[i]))));
    WeaveEditRecorder().recordShort(kParamWeaveGetColorSet, 0);
    return true;
}

void put_weaving_color_set() {
    ORVELLA_ASSERT_MAIN_THREAD();
    weaving* w = weaving::instance();
    if (!w) return;
    WeavePatternLanguage& language = PatternLanguage();
    language.sequence_definition(w->color_letters);
    if (const ColorSetLibrary* set = ColorSetLibrary::Current())
        for (std::size_t i = 0; i < set->ItemCount(); ++i) {
            const ColorSetItem* colour = set->Colour(i);
            if (!colour) continue;
            const std::wstring key = colour->GetKey();
            // The low byte of the key's first character decides the entry. When two colours share
            // a letter, the later one in the set stays in the palette.
            unsigned char letter = key.empty() ? 0 : static_cast<unsigned char>(uint32_t(key[0]) & 0xFF);
            language.string_to_index(&letter, 1);
            w->palette[letter] = colour->colour;
        }
    // Reached without a colour set too: the palette is then unchanged, but the weaving is still
    // marked, redrawn and recorded. recolour must follow the palette loop, since it copies from
    // the palette.
    w->changed = true;
    recolour(*w);
    IWeaveEditorHost& host = WeaveEditorHost();
    host.updateVoid(kWeavePreviewCategory, false);
    WeaveControls().previewChanged();
    host.updateVoid(kFillPreviewUpdateCategory, false);
    WeaveEditRecorder().recordShort(kParamWeavePutColorSet, 0);
}

namespace {

// The weaving, its icon rendered at 64 x 64, stored into the weave and saved.
void StoreWeaving(Weave& weave, weaving& w) {
    weave.FromWeaving(&w);
    std::vector<uint32_t> pixels(64 * 64);
    render_weaving_preview(pixels.data(), 64, 64, &w);
    Platform::ImageBuffer icon;
    icon.fromRawPixels(64, 64, pixels.data(), 0xFF000000u);
    (void)weave.SetIconFromImage(icon, 64);
    weave.Save();
}

} // namespace

bool save_weaving_btn() {
    ORVELLA_ASSERT_MAIN_THREAD();
    WeaveLibrary* library = WeaveLibrary::Current();
    weaving* w = weaving::instance();
    if (!library || !w) return false;
    IWeaveEditorHost& host = WeaveEditorHost();
    const std::wstring name = host.askWeaveName(std::wstring(w->name.GetWide()));
    if (name.empty()) return false;
    // Deleting a weave selects another, which replaces the current weaving:
    // the draft is kept apart first.
    Weave snapshot;
    snapshot.FromWeaving(w);
    // The pointer may dangle once a deletion has replaced the current weaving, so the rest works
    // from the snapshot.
    w = nullptr;
    Weave* weave = nullptr;
    if (LibraryItem* existing = library->LookUp(name)) {
        if (host.askReplaceWeave(name) != 1) return false;
        auto* installed = dynamic_cast<Weave*>(existing);
        if (installed && installed->IsLocked()) {
            // An installed weave cannot be deleted, only hidden, and its key
            // would stay taken: the replacement goes to the user's store
            // under the same key, where it overrides the installed one.
            weave = installed;
        } else if (!library->DeleteItem(existing->GetKey())) {
            // The library's last weave shown stays, and nothing is saved
            // beside it under the same name.
            return false;
        }
    }
    // Still null here means the name was free or has just been freed; a locked weave is reused and
    // skips this. An added item of another class is taken out again.
    if (!weave) {
        LibraryItem* added = library->AddNewItem(name, L"AddedItems." + library->getDefaultExt());
        weave = dynamic_cast<Weave*>(added);
        if (!weave) {
            if (added) library->DeleteItem(added->GetKey());
            return false;
        }
    }
    // The icon is rendered from a weaving, and the current one may by now belong to another weave,
    // so the snapshot is turned back into a weaving of its own.
    weaving saved;
    if (!snapshot.ToWeaving(&saved)) return false;
    StoreWeaving(*weave, saved);
    library->Select(weave, false);
    // Looked up afresh, as the deletion or the selection may have replaced the instance.
    if (weaving* current = weaving::instance()) current->name = TKvoStringUTF8(name);
    host.markSelectedWeave();
    return true;
}

std::wstring weave_rows_text() {
    const weaving* w = weaving::instance();
    // The same product as in refresh_weave_controls, but not pinned to 16 bits: a cell height of 8
    // over 16 treadling steps reads "128 rows" with the fallback text.
    return sizeCaption(374, L"%d rows", w ? long(WeaveGlobals::instance().cell_height) * w->treadling_length : 0);
}

std::wstring weave_cols_text() {
    const weaving* w = weaving::instance();
    return sizeCaption(375, L"%d columns", w ? long(WeaveGlobals::instance().cell_width) * w->threading_length : 0);
}

} // namespace Zantiq::Orvella::Content
