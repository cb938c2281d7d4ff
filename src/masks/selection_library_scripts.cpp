// The selection library's script lines and the placing of its items.
#include "masks/selection_library_scripts.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "commands/menu_refresh.h"
#include "content/content_folders.h"
#include "content/db_library_item.h"
#include "content/library_collection.h"
#include "content/types/stored_libraries.h"
#include "masks/drawing_mode.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/geometry_mapping.h"
#include "script/playback.h"
#include "script/portfolio_tokens.h"
#include "script/script_controls.h"
#include "script/token_descriptor.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Masks {

namespace {

namespace S = Zantiq::Orvella::Script;
using Zantiq::Orvella::Content::PortfolioSelectionLibrary;

// Records and plays two kinds of script line, the choice of a selection library and the placing of
// one of its items, and carries out the placing on the canvas. A descriptor for each line is
// shared by its recorder, through PutToken, and its handler, through HandleToken, which is given
// the play function. Playing a placing maps the point, finds the item by name, hands its bytes to
// place_packed_selection and records the result again. Library names are made portable for
// recording and turned back before a lookup. The name of the last placed item is state shared
// through set_path and cur_res_name.
constexpr short kLibraryChangeToken = kFrisketLibraryChangeScriptLine.token,
                kPlaceToken = kFrisketPlaceScriptLine.token;
// The selection content type and the undo name of a placed selection.
constexpr int kSelectionContentType = 3;
// The lost-item question's type: a selection library item.
constexpr short kLostSelectionItem = 1;

// Compares character by character after towlower, so the result for letters outside ASCII follows
// the current C locale.
bool selection_names_match(const std::wstring& a, const std::wstring& b) {
    // Must come first: the loop indexes b with a's length.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

struct LibraryChangeLine {
    std::string library;
};

// The point is 16.16 fixed point, so 98304 is 1.5; the item name is UTF-8.
struct PlaceLine {
    int32_t x = 0, y = 0;
    std::string item;
};

// Runs both as the descriptor's recorded hook and from the direct recorder. Applying it twice is
// harmless, since a name already in portable form comes out unchanged.
void keep_portable_library(LibraryChangeLine& line) {
    line.library = w_to_utf8(portable_selection_library_name(utf8_to_w(line.library)));
}

const S::TokenDescriptor<LibraryChangeLine> kLibraryChangeLine = [] {
    S::TokenDescriptor<LibraryChangeLine> d{
        kLibraryChangeToken,
        "path_library_change",
        {{"", &LibraryChangeLine::library, {0, 255}, S::kAnyValue, "%d", S::PascalString(kLibraryChangeLabel), false,
          true}}};
    d.length_check = S::LengthCheck::kAtLeast;
    d.values_fill = true;
    d.recorded = keep_portable_library;
    return d;
}();

const S::TokenDescriptor<PlaceLine> kPlaceLine = [] {
    S::TokenDescriptor<PlaceLine> d{
        kPlaceToken,
        "place_path",
        {{"x", &PlaceLine::x, S::kAnyValue, S::kAnyValue, "%8.3f", S::FixedValue(kPlaceHLabel, -32768, 32767), false,
          false, true},
         {"y", &PlaceLine::y, S::kAnyValue, S::kAnyValue, "%8.3f", S::FixedValue(kPlaceVLabel, -32768, 32767), false,
          false, true},
         {"", &PlaceLine::item, {0, 255}, S::kAnyValue, "%d", S::PascalString(kPlaceItemLabel), false, true}}};
    // Indices into the field list above: the text form puts the item name (2) before x (0) and y
    // (1), while the fields themselves are declared x, y, item.
    d.text_order = {2, 0, 1};
    d.length_check = S::LengthCheck::kAtLeast;
    d.values_fill = true;
    return d;
}();

// A function-local static is built on first call, so the name can be used whatever the order in
// which other globals are initialised.
std::wstring& placed_name() {
    static std::wstring name;
    return name;
}

// The item's stored bytes (empty without data).
std::vector<uint8_t> selection_item_bytes(Zantiq::Orvella::Content::LibraryItem* item) {
    // The cast gives null for a null item as well as for an item of another class; both end as an
    // empty vector.
    auto* stored = dynamic_cast<Zantiq::Orvella::Content::DBLibraryItem*>(item);
    unsigned long size = 0;
    const unsigned char* data = stored != nullptr ? stored->GetData(size) : nullptr;
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// The item of that name: in the current selection library first, then in
// each library of the collection in the order of its keys.
Zantiq::Orvella::Content::LibraryItem* find_selection_item(const std::wstring& name) {
    // When several libraries hold an item of the same name, the current library's one wins; after
    // that the first key that has it decides.
    if (PortfolioSelectionLibrary* current = PortfolioSelectionLibrary::Current())
        if (auto* item = current->LookUp(name)) return item;
    auto& collection = PortfolioSelectionLibrary::Collection();
    for (const std::wstring& key : collection.GetAllKeys())
        if (auto* library = collection.GetLibraryByKey(key))
            if (auto* item = library->LookUp(name)) return item;
    return nullptr;
}

// Shows a placed selection and records the placing again.
void show_placed(Picture::canvas* c, const int32_t point[2], const std::wstring& name) {
    Selection::activate(c);
    Selection::set_marquee_state(c, true);
    frisket_draw_select(2);
    menu_update();
    Selection::update_rt_corner_info(false);
    // The point is the one actually used, after any mapping by the playback, so the new line holds
    // the mapped position and not the played one.
    rec_frisket_place(point, TKvoStringUTF8(name));
}

// The default library's name in the platform form `to` when the name is
// (ignoring case) its name in the form `from`; any other name as it is.
std::wstring default_name_swapped(const std::wstring& name, int from, int to) {
    using Zantiq::Orvella::Content::ContentsManager;
    const std::wstring known = ContentsManager::GetDefaultFileName(kSelectionContentType, from);
    // Without the test for an empty default, an empty name would match it and be swapped for the
    // other form's default.
    return !known.empty() && selection_names_match(name, known)
               ? ContentsManager::GetDefaultFileName(kSelectionContentType, to)
               : name;
}

// Every path answers true, so a line that changes no library still counts as played.
bool play_library_change(const LibraryChangeLine& line) {
    const std::wstring name = working_selection_library_name(utf8_to_w(line.library));
    PortfolioSelectionLibrary* current = PortfolioSelectionLibrary::Current();
    // Choosing the library that is already current returns early and records nothing.
    if (current != nullptr && selection_names_match(current->GetKey(), name)) return true;
    auto* library = PortfolioSelectionLibrary::Collection().GetLibraryByKey(name);
    // A name no library has changes nothing.
    if (library == nullptr || !library->MakeCurrentAndSelectItem()) return true;
    // The working name is passed on; the recorder turns it into the portable form.
    rec_frisket_library_change(TKvoStringUTF8(name));
    return true;
}

bool play_place(const PlaceLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Without a window (a script played headless) the canvas alone takes it.
    if (c == nullptr) return false;
    // A copy, because the line is const and the mapping below rewrites both coordinates.
    int32_t point[2] = {line.x, line.y};
    if (playback_state* pbs = script_playback().global_pbs; pbs != nullptr && pbs->mapped) {
        point[0] = xform_fixed_h(*pbs, point[0]);
        point[1] = xform_fixed_v(*pbs, point[1]);
    }
    std::wstring name = utf8_to_w(line.item);
    Zantiq::Orvella::Content::LibraryItem* item = find_selection_item(name);
    if (item == nullptr) {
        unsigned char pascal[256] = {};
        // A Pascal string has one length byte, so the name is cut to 255 bytes, which with that
        // byte just fills the buffer. "Leaf" becomes 4 followed by its four letters.
        const std::string bytes = line.item.substr(0, 255);
        pascal[0] = uint8_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), pascal + 1);
        // A refusal stops the playback through the aborted flag as well as failing this step.
        // Otherwise the item selected in the current library takes the lost one's place.
        if (!handle_lost_lib_item(kLostSelectionItem, pascal, 0)) {
            aborted = true;
            return false;
        }
        PortfolioSelectionLibrary* current = PortfolioSelectionLibrary::Current();
        item = current != nullptr ? current->GetSelected(false) : nullptr;
        if (item == nullptr) return true;
        name = cur_res_name();
    }
    const std::vector<uint8_t> bytes = selection_item_bytes(item);
    // An item without readable path selections leaves the selection as it is.
    if (!place_packed_selection(c, bytes.data(), bytes.size(), point)) return true;
    // Reached only after a successful placing, so a failed one keeps the earlier name.
    set_path(item->GetKey());
    show_placed(c, point, name);
    return true;
}

} // namespace

// Form 0 is the working name and form 1 the portable one; the function below swaps the other way.
std::wstring portable_selection_library_name(const std::wstring& name) { return default_name_swapped(name, 0, 1); }

std::wstring working_selection_library_name(const std::wstring& name) { return default_name_swapped(name, 1, 0); }

void rec_frisket_library_change_direct(session_channel* channel, const TKvoStringUTF8& name) {
    LibraryChangeLine line{w_to_utf8(std::wstring(name))};
    keep_portable_library(line);
    S::PutToken(kLibraryChangeLine, channel, line);
}

void rec_frisket_library_change(const TKvoStringUTF8& name) { rec_frisket_library_change_direct(nullptr, name); }

void rec_frisket_place(const int32_t point[2], const TKvoStringUTF8& name) {
    S::PutToken(kPlaceLine, nullptr, PlaceLine{point[0], point[1], w_to_utf8(std::wstring(name))});
}

void set_path(const std::wstring& name) { placed_name() = name; }
const std::wstring& cur_res_name() { return placed_name(); }

// Works in a fixed order: unpack and move the new paths, open the undo step, clear the old
// selection, append and render, then update the canvas state and redraw. All changes to the canvas
// come after the unpacking, the only step that can fail the call once there is a canvas.
bool place_packed_selection(Picture::canvas* c, const uint8_t* bytes, size_t length, const int32_t offset[2]) {
    if (c == nullptr) return false;
    // Read first: bytes that are not path selections change nothing.
    Utility::queue read;
    initqueue(&read);
    if (!unpack_frisket_queue(&read, bytes, length, true, nullptr)) return false;
    translate_frisket_queue(&read, offset);
    // Has to precede the first change so that the old selection can be restored. The result is
    // kept because done_with_undo may only close a step that was opened here.
    const bool undo_open = save_frisket_only_undo(c, kPlaceUndoCode);
    // The old selection goes: every pixel unselected, the path selections kept
    // but no longer rendered.
    derender_all_friskets(c);
    // One row of 255, the unselected value, is reused for the whole height; max keeps a negative
    // width from turning into a huge size.
    const std::vector<uint8_t> unselected(size_t(std::max<int>(c->width, 0)), 255);
    // A refused row ends the clearing, but the placing goes on.
    for (int row = 0; row < c->height; ++row)
        if (!Selection::put_mask_row(c, row, 0, c->width, unselected.data())) break;
    // A null next link marks a queue that was never initialised, and appending needs a valid head.
    if (c->frisket_queue.next == nullptr) initqueue(&c->frisket_queue);
    for_each_frisket(&read, [&](frisket* f) {
        // An entry can be linked into one queue only, so it leaves the local queue before joining
        // the canvas's. The local head lives on the stack, and no entry may still point to it on
        // return.
        Utility::remqueue(f);
        append_frisket(&c->frisket_queue, f);
    });
    // Saved before the bounds are overwritten, so that the place the old selection leaves is
    // redrawn too.
    const Rect old_area = c->selection_bounds;
    Rect area{0, 0, 0, 0};
    lock_frisket_queue(&c->frisket_queue);
    render_frisket_queue(c, &c->frisket_queue, area);
    unlock_frisket_queue(&c->frisket_queue);
    c->selection_bounds = area;
    c->selection_rect = area;
    c->has_path_selection = true;
    c->has_mask_selection = false;
    c->changes = true;
    c->Invalidate(old_area);
    // The redraw reaches 4 pixels beyond the new area on each side: top 10, left 20, bottom 50,
    // right 60 becomes 6, 16, 54, 64.
    c->Invalidate(Rect{short(area.top - 4), short(area.left - 4), short(area.bottom + 4), short(area.right + 4)});
    if (undo_open) Picture::done_with_undo();
    Registered<Picture::IMasks>::get().fri_reset(true);
    return true;
}

bool proc_frisket_library_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    return S::HandleToken(kLibraryChangeLine, play_library_change, request, channel, header, text);
}

bool proc_frisket_place(short request, session_channel* channel, token_header* header, char** text, bool) {
    return S::HandleToken(kPlaceLine, play_place, request, channel, header, text);
}

// Detaching passes null for the same two names, so a handler added here needs its line in this
// function for both directions.
void attach_selection_library_scripts(bool attach) {
    attach_script_handler("proc_frisket_library_change", attach ? proc_frisket_library_change : nullptr);
    attach_script_handler("proc_frisket_place", attach ? proc_frisket_place : nullptr);
}

} // namespace Zantiq::Orvella::Masks
