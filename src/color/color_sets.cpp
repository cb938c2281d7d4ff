/*
 * Keeps, edits and searches named lists of colours, and builds new ones from picture pixels. The
 * sets, the current position and the grid state sit in the one ColorSets object. An edit changes
 * the current set, then ColorSets::publish refills the list data source and mirrors the set to its
 * library; adding and deleting also write its file. A choice in that list comes back through
 * onColourChosen and becomes the active colour. For a set from a picture, control runs from the
 * dialog through colorsFrom and reduceRows to add_colors_to_set. References into sets hold only
 * until a set is added or the vector is replaced.
 */
#include "color/color_sets.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "color/color_set_storage.h"
#include "color/current_color.h"
#include "color/quantize.h"
#include "color/shell_colors.h"
#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/builtin_vocabulary.h"
#include "utility/pixel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <tuple>
#include "color/color_set_scripts.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Color {

// The source's colours into `out` (cleared first): how many were found.
int colorsFrom(int source, uint32_t* out, int count);

namespace {

constexpr short kStopLocked = 287;
constexpr short kStopNoMemory = 11;
constexpr short kTokenNewColorSet = kNewColorSetScriptLine.token;
constexpr short kTokenAddColor = kAddColorToColorSetScriptLine.token;
constexpr short kTokenSquareStore = kColorSetSquareStoreScriptLine.token;
constexpr int kQuantizeBits = 5;

// Converts to 16.16 fixed point, adding a half before the truncation so that values from 0 up
// round to nearest: 0.1 gives 6553.6 + 0.5, stored as 6554, and 0.5 gives 32768.
int32_t varianceOf(float v) { return int32_t(std::trunc(double(v) * 65536.0 + 0.5)); }

// An entry keeps the brush's hue, saturation and value jitter as its variances.
void takeVariances(ColorSetEntry& entry, const BrushDef::BrushDefinition& brush) {
    entry.hv = varianceOf(brush.h_jitter);
    entry.sv = varianceOf(brush.s_jitter);
    entry.vv = varianceOf(brush.v_jitter);
}

// The fallback is used only when the table reports the key as not found; a text that is found but
// empty is returned as it is.
std::wstring generalText(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"General", key, found);
    return found ? text : std::wstring(fallback);
}

// Sort keys of a colour from its HLS word.
std::tuple<int, int, int> hlsOf(uint32_t colour) {
    // The word holds hue, saturation, lightness from the top byte down, while the tuple puts
    // lightness second: 0x12345600 gives (0x12, 0x56, 0x34). The lowest byte is ignored.
    const uint32_t w = Utility::rgb2hsv(colour);
    return {int(w >> 24), int(w >> 8 & 0xFF), int(w >> 16 & 0xFF)}; // hue, lightness, saturation
}

// Sends the stored grid values first and the valueless id 113 last, so whatever reacts to 113 can
// already read the new numbers. It also puts the row scroll back to 0, so it is more than a plain
// resend.
void publishDisplayState() {
    ColorSets& s = ColorSets::instance();
    update_short_dispatcher(123, s.ct_height, false);
    update_short_dispatcher(124, s.ct_width, false);
    update_short_dispatcher(121, s.ct_rows, false);
    update_short_dispatcher(116, s.ct_cols, false);
    update_bool_dispatcher(118, s.ct_textheight != 0, false);
    update_bool_dispatcher(117, s.ct_spacing != 0, false);
    update_bool_dispatcher(119, s.color_set_locked, false);
    update_short_dispatcher(122, s.global_sorttype, false);
    s.g_nSwatchRowScroll = 0;
    update_void_dispatcher(113, false);
}

// A one-row grid follows the count; a taller grid grows by rows.
void growGrid(int n) {
    // A single row already at least n - 1 wide is set to exactly n. It therefore grows by one per
    // added colour and can also shrink: 10 columns with n = 3 become 3. With n = 0 the unsigned
    // last wraps to the largest value and the grid normally stays as it is.
    ColorSets& s = ColorSets::instance();
    const unsigned last = unsigned(n - 1);
    if (s.ct_rows == 1) {
        if (unsigned(s.ct_cols) >= last) s.ct_cols = int16_t(n);
    } else if (s.ct_cols == 1) {
        if (unsigned(s.ct_rows) >= last) s.ct_rows = int16_t(n);
    } else if (s.ct_rows * s.ct_cols < n) {
        // Rounds up to whole rows and leaves the columns alone: 101 colours in 10 columns need
        // (101 + 9) / 10 = 11 rows. A grid with room to spare is not reduced.
        s.ct_rows = int16_t((n + s.ct_cols - 1) / s.ct_cols);
    }
}

// The selected entry of the current set is saved and the list published.
void finishEdit(ColorSet& set, long selected) {
    // The selection must be stored first because publish reads it from the set. publish works on
    // the current set whatever is passed here, so the argument has to be the current set, or one
    // set would be shown and another written.
    set.selected = selected;
    ColorSets::instance().publish();
    StoreColorSet(set);
}

// Adds the entry to the current set, selected, and grows the grid to show
// it; the set is marked changed.
void appendEntry(ColorSet& set, const ColorSetEntry& entry) {
    // The entry joins the set before its size is read, so size - 1 is the new entry's position and
    // the size itself is the count the grid must hold.
    ColorSets& s = ColorSets::instance();
    set.addAndIndex(entry);
    finishEdit(set, long(set.entries.size()) - 1);
    growGrid(int(set.entries.size()));
    update_short_dispatcher(121, s.ct_rows, false);
    update_short_dispatcher(116, s.ct_cols, false);
    update_void_dispatcher(113, false);
    s.color_set_changes = true;
}

// Full playback passes a locked set without an alert, so a recorded addition is carried out again.
// Otherwise a locked set raises the alert, and true tells the caller to leave before changing or
// recording anything.
bool lockedRefuses() {
    if (isFullPlayback() || !ColorSets::instance().color_set_locked) return false;
    stop_alert(kStopLocked);
    return true;
}

// The colours of the rectangle, read row by row through `read`: the number
// of colours found, or -1 when the row buffer cannot be had.
template <class ReadRow>
int reduceRows(const Rect& r, int count, uint32_t* colours, ReadRow read) {
    // The right and bottom edges are exclusive, so an empty or inverted rectangle, like a count of
    // 0, gives 0 before any memory is asked for. The -1 is kept apart from 0 so that callers can
    // tell a failed row buffer from a picture without colours.
    const int width = r.right - r.left;
    if (width <= 0 || r.bottom <= r.top || count <= 0) return 0;
    std::vector<uint32_t> row;
    try {
        row.resize(std::size_t(width));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // One histogram gathers the whole rectangle while the single row buffer is reused. A row whose
    // read returns false is left out, and the remaining rows still count.
    PopularityHistogram histogram(kQuantizeBits);
    for (int y = r.top; y < r.bottom; ++y)
        if (read(y, int(r.left), width, row.data())) histogram.add(row.data(), width);
    // The number asked for is capped, so 5000 becomes 4095. The copy relies on medianCut returning
    // no more than it was asked for, since colours has room for count entries only.
    const std::vector<uint32_t> found = histogram.medianCut(std::min(count, kMostSetColours));
    std::copy(found.begin(), found.end(), colours);
    return int(found.size());
}

// Rect is filled in the order top, left, bottom, right, which is why the height comes before the
// width.
Rect wholeCanvas(const Picture::canvas& c) { return Rect{0, 0, c.height, c.width}; }

// Makes a set from the document: the dialog, the colours, the set.
void makeSetFrom(int source) {
    // The dialog comes before any pixel is read, so cancelling leaves the sets and the grid
    // untouched.
    std::wstring name;
    int count = 256;
    if (!request_color_set_name_and_max_colors(name, count)) return;
    count = std::clamp(count, 0, kMostSetColours);
    std::vector<uint32_t> colours(std::size_t(count), 0u);
    // A count of 0 skips the read, and the empty array then makes no set. When 16 colours are
    // asked for and none are found, the 16 zeros are passed on and add_colors_to_set reduces them
    // to a single black entry.
    const int found = count > 0 ? colorsFrom(source, colours.data(), count) : 0;
    // A picture of fewer colours than asked for gives only its own: the
    // unfilled entries are not black colours of the picture. With nothing
    // read, the set is the array as it stands.
    add_colors_to_set(colours.data(), found > 0 ? found : count, name);
}

void CMDAddColorToColorSet(const CMDParams&) { add_color_to_color_set(); }
void CMDNewEmptyColorSet(const CMDParams&) { new_color_set(); }
void CMDNewColorSetImage(const CMDParams&) { do_color_set_from_image(); }
void CMDNewColorSetSelection(const CMDParams&) { do_color_set_from_selection(); }
void CMDNewColorSetLayer(const CMDParams&) { do_color_set_from_layer(); }
void CMDColSetShowGrid(const CMDParams&) { colorset_toggle_grid(); }
void CMDColSetShowName(const CMDParams&) { colorset_toggle_name(); }
// The numbers 0 to 3 in these four handlers are the types ColorSet::sort switches on, so the two
// must be changed together.
void CMDSortSaved(const CMDParams&) { sort_colors(0); }
void CMDSortHLS(const CMDParams&) { sort_colors(1); }
void CMDSortLHS(const CMDParams&) { sort_colors(2); }
void CMDSortSHL(const CMDParams&) { sort_colors(3); }

// The colour-set panel's buttons fire these events.
class ColorSetEvents {
public:
    // Each handler is tied to its event name for as long as this object lives. The static object
    // in the ColorSets constructor keeps them connected once the colour sets are first used.
    ColorSetEvents()
        : mAdd("colorset-add-color", this, &ColorSetEvents::onAdd),
          mFromImage("colorset-new-from-image", this, &ColorSetEvents::onFromImage) {}

private:
    void onAdd(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) { add_color_to_color_set(); }
    void onFromImage(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        do_color_set_from_image();
    }
    DataBinding::EventHandler<ColorSetEvents> mAdd, mFromImage;
};

} // namespace

// Overwrites whatever index the entry brought. Deleting does not lower nextIndex, so after entries
// 0, 1, 2 lose number 1 the next one gets 3, and sorting by type 0 still gives the order in which
// entries joined.
void ColorSet::addAndIndex(ColorSetEntry entry) {
    entry.index = nextIndex++;
    entries.push_back(std::move(entry));
}

void ColorSet::sort(short type) {
    // Builds a key whose first part decides and whose later parts break ties. A colour of hue 10,
    // lightness 200, saturation 50 sorts as (10, 200, 50) for type 1, (200, 10, 50) for type 2 and
    // (50, 10, 200) for type 3. Other types, 0 among them, use the running index.
    auto key = [type](const ColorSetEntry& e) -> std::tuple<int, int, int> {
        const auto [h, l, s] = hlsOf(e.colour);
        switch (type) {
        case 1:
            return {h, l, s};
        case 2:
            return {l, h, s};
        case 3:
            return {s, h, l};
        default:
            return {e.index, 0, 0};
        }
    };
    // The stable sort keeps entries with equal keys, such as two of the same colour, in the order
    // they had.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const ColorSetEntry& a, const ColorSetEntry& b) { return key(a) < key(b); });
}

// Without a pixel database the row is reported as unread, and reduceRows then leaves it out of the
// histogram.
bool IColorSetSources::compositeRow(Picture::canvas& document, int row, int left, int width, uint32_t* out) {
    if (!document.pixel_db) return false;
    return tile_store::get_row(document.pixel_db.get(), row, left, width, out);
}

// The bounds are filled in even when there is no database, so the return value must be tested
// before they are used.
bool IColorSetSources::layerSource(Picture::canvas& document, RIP::IPictureDatabase*& database, Rect& bounds) {
    database = document.pixel_db.get();
    bounds = wholeCanvas(document);
    return database != nullptr;
}

// The object is built on first use. Code run from its constructor must not call instance() again,
// because re-entering the initialisation of a local static is undefined behaviour.
ColorSets& ColorSets::instance() {
    static ColorSets sets;
    return sets;
}

namespace {
ColorSet FirstSet() {
    ColorSet first;
    first.name = generalText(L"NewColorSet", L"New Colour Set");
    return first;
}
} // namespace

ColorSets::ColorSets() {
    // Putting a set in at once makes currentSet() valid from the start, as it indexes sets without
    // a check.
    sets.push_back(FirstSet());
    mChoice.bind(&colours, this, &ColorSets::onColourChosen, false);
    static ColorSetEvents events;
}

// Does not go through publish, because that would mirror the new set into a library. The list is
// emptied here instead, with mPublishing set so that the change is not taken for a user's choice.
// References to the former sets are invalid afterwards.
void ColorSets::startAfresh() {
    sets.assign(1, FirstSet());
    current = 0;
    // As at a start: the new set has no library until it is edited.
    mPublishing = true;
    colours.batchChange(true);
    colours.clear();
    colours.batchChange(false);
    colours.setSelectedIndex(DataBinding::NoSelection);
    mPublishing = false;
}

// mPublishing stays set through the refill, the selection and the mirroring, so onColourChosen
// ignores changes caused here. Without it, showing a set would overwrite the active colour.
void ColorSets::publish() {
    mPublishing = true;
    const ColorSet& set = currentSet();
    colours.batchChange(true);
    colours.clear();
    for (const ColorSetEntry& e : set.entries) colours.addBack(e.colour, e.name);
    colours.batchChange(false);
    // Selected only after the list is filled, so that the position refers to an item already
    // there. A negative selection, as in an empty set, becomes NoSelection.
    colours.setSelectedIndex(set.selected >= 0 ? (unsigned long)set.selected : DataBinding::NoSelection);
    MirrorColorSet(set);
    mPublishing = false;
}

// publish adds the items in entry order, so a position in the list is also the position in entries
// and can be stored directly as the selection. The choice itself writes no file.
void ColorSets::onColourChosen(const DataBinding::IDataSource*) {
    if (mPublishing) return;
    const unsigned long at = colours.getSelectedIndex();
    if (at == DataBinding::NoSelection || at >= colours.count()) return;
    currentSet().selected = long(at);
    CurrentColor::instance().set_color_rgb(uint32_t(colours.getKeyAtIndex(at)) & 0xFFFFFFu, true);
}

void attach_color_set_commands() {
    attach_command("MenuOther|Add_Color_to_Color_Set", &CMDAddColorToColorSet, nullptr);
    attach_command("MenuColorSetPal|New_Empty_Color_Set", &CMDNewEmptyColorSet, &CMDGenericUpdate);
    attach_command("MenuColorSetPal|New_Color_Set_Image", &CMDNewColorSetImage, &CMDNoDocumentUpdate);
    attach_command("MenuColorSetPal|New_Color_Set_Sel", &CMDNewColorSetSelection, &CMDNoDocumentUpdate);
    attach_command("MenuColorSetPal|New_Color_Set_Layer", &CMDNewColorSetLayer, &CMDNoDocumentUpdate);
    attach_command("MenuColorSetPal|Show_Grid", &CMDColSetShowGrid, nullptr);
    attach_command("MenuColorSetPal|Display_Name", &CMDColSetShowName, nullptr);
    attach_command("MenuColorSort|Saved", &CMDSortSaved, &CMDGenericUpdate);
    attach_command("MenuColorSort|HLS", &CMDSortHLS, &CMDGenericUpdate);
    attach_command("MenuColorSort|LHS", &CMDSortLHS, &CMDGenericUpdate);
    attach_command("MenuColorSort|SHL", &CMDSortSHL, &CMDGenericUpdate);
}

// The nearest colour's index, or -1 for an empty set. Entries are searched
// in order; the first of equally near colours wins.
int32_t nearest_color_index(const ColorSet& set, uint32_t colour, bool* exact) {
    // Distances are squared, so no root is needed, and the largest, 3 * 255 * 255 = 195075, fits
    // easily. For 0x060000 against 0x000000 and 0x0A0000 they are 36 and 16, so the second wins.
    // The strict comparison keeps the earlier of two equals, and the top byte plays no part.
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (std::size_t i = 0; i < set.entries.size(); ++i) {
        const uint32_t c = set.entries[i].colour;
        const int32_t dr = int32_t(c >> 16 & 0xFF) - int32_t(colour >> 16 & 0xFF);
        const int32_t dg = int32_t(c >> 8 & 0xFF) - int32_t(colour >> 8 & 0xFF);
        const int32_t db = int32_t(c & 0xFF) - int32_t(colour & 0xFF);
        const int32_t d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) best = int32_t(i), bestDistance = d;
    }
    // For an empty set exact is not written, so a caller that reads it must give it a value
    // beforehand.
    if (best >= 0 && exact) *exact = bestDistance == 0;
    return best;
}

// A new empty set, made current; null when it could not be made.
ColorSet* NewColorSet(std::wstring name) {
    ColorSets& s = ColorSets::instance();
    // The changed sets are written before another one is begun.
    if (!isFullPlayback() && s.color_set_changes) StoreAllColorSets();
    if (name.empty()) name = generalText(L"NewColorSet", L"New Colour Set");
    // Uniqueness is judged by the sets' names; the key field of ColorSet is not looked at.
    auto taken = [&s](const std::wstring& key) {
        return std::any_of(s.sets.begin(), s.sets.end(), [&](const ColorSet& set) { return set.name == key; });
    };
    if (taken(name)) {
        // With the fallback format, a taken name "Sky" is tried as "Sky 1", then "Sky 2", until
        // one is free. The replaced lengths 10 and 9 are those of the two placeholders and must
        // follow any change to them.
        const std::wstring format = generalText(L"NewColorSetFormatStr", L"{lib_name} {counter}");
        std::wstring base = format;
        if (const auto at = base.find(L"{lib_name}"); at != std::wstring::npos) base.replace(at, 10, name);
        for (int k = 1;; ++k) {
            std::wstring candidate = base;
            // A format without the counter placeholder gets the number appended. Otherwise each
            // round would give the same candidate and the loop would not end.
            if (const auto at = candidate.find(L"{counter}"); at != std::wstring::npos)
                candidate.replace(at, 9, std::to_wstring(k));
            else
                candidate += L" " + std::to_wstring(k);
            if (!taken(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    ColorSet set;
    set.name = name;
    // push_back may move the sets, so references taken before this call are invalid, and the
    // returned pointer holds only until sets changes again. current is set straight afterwards so
    // that publish shows the new set.
    s.sets.push_back(std::move(set));
    s.current = s.sets.size() - 1;
    // Starting from one row and one column lets growGrid widen the row by one for each colour
    // added. The changed flag set below matters because this function publishes the set but does
    // not write its file; the next new set made outside playback stores it.
    s.ct_width = 32, s.ct_height = 32, s.ct_rows = 1, s.ct_cols = 1;
    s.ct_textheight = 0, s.ct_spacing = 1, s.g_nSwatchRowScroll = 0;
    s.bColSetGrid = true, s.bColSetName = false;
    s.color_set_changes = true, s.color_set_locked = false;
    update_short_dispatcher(123, 32, false);
    update_short_dispatcher(124, s.ct_width, false);
    update_short_dispatcher(121, s.ct_rows, false);
    update_short_dispatcher(116, s.ct_cols, false);
    update_short_dispatcher(122, s.global_sorttype, false);
    update_bool_dispatcher(119, s.color_set_locked, false);
    s.publish();
    update_void_dispatcher(113, false);
    rec_token(kTokenNewColorSet);
    return &s.currentSet();
}

void publish_color_set_display_state() { publishDisplayState(); }

void grow_color_set_grid(int count) {
    growGrid(count);
    ColorSets& s = ColorSets::instance();
    update_short_dispatcher(121, s.ct_rows, false);
    update_short_dispatcher(116, s.ct_cols, false);
    update_void_dispatcher(113, false);
}

} // namespace Zantiq::Orvella::Color

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Color;

int32_t lookup_color2(uint32_t colour, bool* exact) {
    return nearest_color_index(ColorSets::instance().currentSet(), colour, exact);
}

int lookup_color(uint32_t colour, bool* exact, uint32_t* out, std::wstring& name) {
    const ColorSet& set = ColorSets::instance().currentSet();
    const int32_t at = nearest_color_index(set, colour, exact);
    // An empty set gives 0 with the name cleared and the colour 0, but leaves exact untouched.
    if (at < 0) {
        name.clear();
        if (out) *out = 0;
        return 0;
    }
    name = set.entries[std::size_t(at)].name;
    if (out) *out = set.entries[std::size_t(at)].colour;
    return 1;
}

// The caller must supply room for 256 colours. An empty set leaves the array as it was; otherwise
// unused places become 0 and entries after the 256th are left out.
void GetColorSetColors(uint32_t colours[256]) {
    const ColorSet& set = ColorSets::instance().currentSet();
    if (set.entries.empty()) return;
    std::fill(colours, colours + 256, 0u);
    for (std::size_t i = 0; i < set.entries.size() && i < 256; ++i) colours[i] = set.entries[i].colour;
}

void add_color_to_color_set() {
    add_color_to_color_set(Brush::ChosenBrush::get().brush().BSR.cur_color);
}

void add_color_to_color_set(uint32_t colour) {
    if (lockedRefuses()) return;
    // The top byte is dropped before the comparison, so 0xFF102030 is recognised as a stored
    // 0x102030. A colour already in the set ends the call quietly, with nothing added or recorded.
    const uint32_t c = colour & 0xFFFFFFu;
    ColorSets& s = ColorSets::instance();
    ColorSet& set = s.currentSet();
    if (std::any_of(set.entries.begin(), set.entries.end(), [c](const ColorSetEntry& e) { return e.colour == c; }))
        return;
    ColorSetEntry entry;
    entry.colour = c;
    takeVariances(entry, Brush::ChosenBrush::get().definition());
    appendEntry(set, entry);
    rec_token(kTokenAddColor);
}

// Takes the colour as given: unlike add_color_to_color_set it accepts duplicates, keeps the
// supplied name, leaves the variances at 0 and records no token.
void add_specific_color_to_set(uint32_t colour, const std::wstring& name) {
    ColorSets& s = ColorSets::instance();
    ColorSet& set = s.currentSet();
    ColorSetEntry entry;
    entry.name = name;
    entry.colour = colour & 0xFFFFFFu;
    appendEntry(set, entry);
}

void add_color_to_color_set_index(int16_t index) {
    ColorSets& s = ColorSets::instance();
    ColorSet& set = s.currentSet();
    // An index outside the set changes nothing and records nothing. A valid one replaces the
    // colour and variances, while the entry keeps its name and running index.
    if (index < 0 || std::size_t(index) >= set.entries.size()) return;
    ColorSetEntry& entry = set.entries[std::size_t(index)];
    const Brush::ActiveBrush& brush = Brush::ChosenBrush::get().brush();
    entry.colour = brush.BSR.cur_color;
    takeVariances(entry, brush.bdef);
    s.publish();
    // The 10 in the header equals the 8 header bytes plus the 2 index bytes put after it, so a
    // change to the payload must change this number as well.
    const token_header h{uint16_t(kTokenSquareStore), 0, 10};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(&index), 2, 1);
}

void delete_color_from_color_set() {
    ColorSets& s = ColorSets::instance();
    ColorSet& set = s.currentSet();
    if (set.entries.empty()) return;
    // Tested directly and not through lockedRefuses, so here a locked set refuses during playback
    // too.
    if (s.color_set_locked) {
        stop_alert(kStopLocked);
        return;
    }
    // Answer 2 leaves the set unchanged; any other answer goes on with the deletion.
    if (caution_alert(222, 183, TKvoStringUTF8(), 0) == 2) return;
    // The selection may be -1 even when the set has entries, and erasing at such a position would
    // be undefined behaviour.
    if (set.selected < 0 || std::size_t(set.selected) >= set.entries.size()) return;
    set.entries.erase(set.entries.begin() + set.selected);
    // The selection stays at the same position, which now holds the following entry, or moves back
    // to the new last one. Deleting position 2 of three selects 1, and deleting the only entry
    // gives -1.
    finishEdit(set, set.entries.empty() ? -1 : std::min<long>(set.selected, long(set.entries.size()) - 1));
    update_void_dispatcher(113, false);
    s.color_set_changes = true;
}

void sort_colors(int16_t type) {
    ColorSets& s = ColorSets::instance();
    if (s.color_set_locked) {
        // Sends the type still in force, so that a control which already shows the refused choice
        // can return to it.
        update_short_dispatcher(122, s.global_sorttype, true);
        stop_alert(kStopLocked);
        return;
    }
    s.global_sorttype = type;
    update_short_dispatcher(122, type, true);
    // The entries are reordered before publish, which copies them to the list and the library in
    // their new order. The file is not written here; the changed flag set below makes a later
    // NewColorSet outside playback store it.
    s.currentSet().sort(type);
    s.publish();
    update_void_dispatcher(113, false);
    s.color_set_changes = true;
}

bool new_color_set() { return NewColorSet(std::wstring()) != nullptr; }

void colorset_toggle_grid() {
    ColorSets& s = ColorSets::instance();
    s.bColSetGrid = !s.bColSetGrid;
}

bool colorset_grid_shown() { return ColorSets::instance().bColSetGrid; }

void colorset_toggle_name() {
    ColorSets& s = ColorSets::instance();
    s.bColSetName = !s.bColSetName;
}

// Resets only the view state and the changed and locked flags; the sets and the current position
// stay as they are. The values are assigned first and then sent together by publishDisplayState.
void init_old_color_set_selectors_statics() {
    ColorSets& s = ColorSets::instance();
    s.ct_width = 36, s.ct_height = 32, s.ct_rows = 10, s.ct_cols = 10;
    s.ct_textheight = 18, s.ct_spacing = 2, s.g_nSwatchRowScroll = 0;
    s.bColSetGrid = false, s.bColSetName = true;
    s.color_set_changes = false, s.color_set_locked = false;
    s.global_sorttype = 0;
    publishDisplayState();
}

bool request_color_set_name_and_max_colors(std::wstring& name, int& count) {
    // The name and limit are read back from these two sources after the dialog has run, so they
    // have to be created before it opens and outlive it. Their starting values are the default
    // name and 16 colours.
    DataBinding::DataSource<std::wstring> nameSource("create-new-colorset-name",
                                                      generalText(L"NewColorSet", L"New Colour Set"), true);
    DataBinding::DataSource<float> limitSource("create-new-colorset-limit", 16.0f, true);
    Framework::IDialog* dialog = ColorDialogs::get().openDialog(L"New Color Set With Limit");
    if (dialog == nullptr) return false;
    const int result = dialog->run();
    // Released before the result is tested, so that cancelling releases the dialog as well.
    dialog->release();
    if (result != 1) return false;
    // The small addition keeps a value just under a whole number from losing one: 15.9995 becomes
    // 16, while 16.7 still becomes 16. A value that is not finite ends as a count of 0, from which
    // makeSetFrom makes no set.
    const float limit = std::floor(limitSource.getValue() + 0.001f);
    // The limit is outside input: a value the colour table cannot hold is
    // brought into its range instead of overflowing it.
    count = std::isfinite(limit) ? int(std::clamp(limit, 0.0f, float(kMostSetColours))) : 0;
    name = nameSource.getValue();
    return true;
}

// The numbers 1, 2 and 3 are the cases that colorsFrom switches on.
void do_color_set_from_image() { makeSetFrom(1); }
void do_color_set_from_selection() { makeSetFrom(2); }
void do_color_set_from_layer() { makeSetFrom(3); }

void add_colors_to_set(const uint32_t* colours, int count, const std::wstring& name) {
    ColorSets& s = ColorSets::instance();
    s.ct_width = 8, s.ct_height = 8;
    std::vector<uint32_t> distinct;
    // Keeps the first appearance of each colour and its order: red, blue, red becomes red, blue.
    // The top byte is removed first, so colours differing only there count as one.
    for (int i = 0; i < count; ++i) {
        const uint32_t c = colours[i] & 0xFFFFFFu;
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
    }
    if (!distinct.empty()) {
        if (ColorSet* set = NewColorSet(name)) {
            // The entries are added directly and not through appendEntry, so the list is published
            // and the file written once for the whole set and not once per colour.
            for (uint32_t c : distinct) {
                ColorSetEntry entry;
                entry.colour = c;
                set->addAndIndex(entry);
            }
            finishEdit(*set, long(set->entries.size()) - 1);
        }
    }
    // This must follow NewColorSet, which puts the grid back to one by one. Up to 32 colours share
    // one row, with one column kept for none. Beyond that the rows are d / 32 rounded up: 33
    // colours give 2 rows and 4095 give 128.
    const int d = int(distinct.size());
    if (d <= 32) {
        s.ct_rows = 1;
        s.ct_cols = int16_t(d == 0 ? 1 : d);
    } else {
        s.ct_cols = 32;
        s.ct_rows = int16_t(std::ceil(float(d) * 0.03125f));
    }
    update_short_dispatcher(121, s.ct_rows, false);
    update_short_dispatcher(116, s.ct_cols, false);
    update_short_dispatcher(123, s.ct_height, false);
    update_short_dispatcher(124, s.ct_width, false);
    update_void_dispatcher(113, false);
    s.color_set_changes = true;
}

namespace Zantiq::Orvella::Color {
namespace {

int compositeColours(Picture::canvas& document, const Rect& r, int count, uint32_t* out) {
    IColorSetSources& sources = ColorSetSources::get();
    // Called once for the whole run, before reduceRows asks for the first row, as IColorSetSources
    // expects.
    sources.compositeStart(document);
    const int found = reduceRows(r, count, out, [&](int y, int left, int width, uint32_t* row) {
        return sources.compositeRow(document, y, left, width, row);
    });
    // A failed row buffer raises the alert here and then counts as no colours, so callers never
    // see the -1.
    if (found < 0) stop_alert(kStopNoMemory);
    return std::max(found, 0);
}

int databaseColours(RIP::IPictureDatabase* database, const Rect& r, int count, uint32_t* out) {
    const int found = reduceRows(r, count, out, [database](int y, int left, int width, uint32_t* row) {
        return tile_store::get_row(database, y, left, width, row);
    });
    // Here the -1 is passed on after the alert, because compute_color_set_database turns it into
    // false; colorsFrom raises it to 0.
    if (found < 0) stop_alert(kStopNoMemory);
    return found;
}

} // namespace

int colorsFrom(int source, uint32_t* out, int count) {
    if (out == nullptr || count <= 0) return 0;
    // Cleared before the document is looked for, so without one, or with an unknown source, the
    // caller still gets zeros and not old contents.
    std::fill(out, out + count, 0u);
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return 0;
    IColorSetSources& sources = ColorSetSources::get();
    switch (source) {
    case 1:
        return compositeColours(*document, wholeCanvas(*document), count, out);
    case 2: {
        // The whole canvas is the default, replaced only when a selection reports its bounds. Only
        // that rectangle is used, so pixels inside it count whatever the selection's shape.
        Rect bounds = wholeCanvas(*document);
        Rect selected{};
        if (sources.selectionBounds(*document, selected)) bounds = selected;
        return compositeColours(*document, bounds, count, out);
    }
    case 3: {
        RIP::IPictureDatabase* database = nullptr;
        Rect bounds{};
        // Both the result and the pointer are tested, so a source that returns true without a
        // database gives no colours.
        if (!sources.layerSource(*document, database, bounds) || database == nullptr) return 0;
        return std::max(databaseColours(database, bounds, count, out), 0);
    }
    default:
        return 0;
    }
}

} // namespace Zantiq::Orvella::Color

// out is not cleared here and the number found is not returned. When fewer than count colours are
// found, the remaining places keep what the caller put there.
void compute_color_set_from_flat_selection(uint32_t* out, const Rect* r, int count) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr || r == nullptr || out == nullptr) return;
    compositeColours(*document, *r, count, out);
}

void compute_color_set_from_flat_image(uint32_t* out, int count) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr || out == nullptr) return;
    compositeColours(*document, wholeCanvas(*document), count, out);
}

// A null argument gives false without an alert. True means only that the row buffer was available:
// an empty rectangle or a count of 0 also gives true, with nothing written to colours.
bool compute_color_set_database(RIP::IPictureDatabase* database, const Rect* r, int count, uint32_t* colours) {
    if (database == nullptr || r == nullptr || colours == nullptr) return false;
    return databaseColours(database, *r, count, colours) >= 0;
}

void create_color_set_from_image(int source, uint32_t* out, int count) { colorsFrom(source, out, count); }
