// The recorded stroke kept as a named 'STRK' preset in the preset record
// store, the list of saved strokes that the Strokes menu and auto-painting
// show, and loading one back into the recorded stroke or a caller's array.
#pragma once

#include "databinding/list_data_source.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "utility/stroke_point.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushParams {

// The preset type of a saved stroke: 'STRK'.
inline constexpr unsigned int kStrokePresetType = 0x5354524B;
// A record: a 16-bit count, then the points of 36 bytes, or of 28 in the
// older form (without rotation and the last value).
inline constexpr size_t kStrokePointBytes = 36;
inline constexpr size_t kOldStrokePointBytes = 28;
// The most points a stroke holds (the recorded stroke's array).
inline constexpr int kMostSavedStrokePoints = 1200;
// The tool state change that choosing a saved stroke asks for.
inline constexpr unsigned int kChooseStrokeStateChange = 842;
// The menu category that shows Use Stroke Data checked.
inline constexpr short kUseStrokeDataCategory = 103;

// The record of the first count points, in the current form.
std::vector<uint8_t> encode_stroke_record(const Utility::BrushSavePnt* points, int16_t count);

// Reads a record of either form into points (room for capacity points). A
// record whose count is negative, above capacity or 1200, or whose length is
// neither 2 + 36 x count nor 2 + 28 x count is refused: false, why says what
// is wrong, and neither points nor count is touched. An older-form point
// gets rotation 0 and keeps its last value.
bool decode_stroke_record(const uint8_t* record, size_t length, Utility::BrushSavePnt* points,
                          int capacity, int16_t& count, std::string& why);

// What saved strokes need of the areas above: the current tool's consent to
// a state change, the menu refresh and check marks, and auto-painting's own
// strokes list. The headless default consents and refreshes nothing.
class ISavedStrokesHost {
public:
    virtual ~ISavedStrokesHost() = default;
    virtual bool AcceptStateChange(unsigned int /*change*/) { return true; }
    virtual void MenuUpdate() {}
    virtual void UpdateMenuCategory(short /*category*/, int /*value*/) {}
    // Auto-painting rebuilds its strokes list from get_strokes.
    virtual void StrokesListRebuilt() {}
};
using SavedStrokesHost = Registered<ISavedStrokesHost>;

// The list of saved strokes, its name map and the current stroke's name.
class SavedStrokeList;
SavedStrokeList& saved_stroke_list();

// The list's data-source name.
inline constexpr const char* kStrokesListName = "Strokes-List-Datasource";

// Fills the list and sets the offered name to the default one.
void init_stroke_menu();
// Rebuilds the list from the store (no item marked afterwards).
void redo_stroke_menu();
long strokes_count();
// The display names in list order.
void get_strokes(std::vector<std::wstring>& names);
// Saves the recorded stroke under a name the user gives, asking before a
// preset of that name is replaced; with alerts off nothing is replaced.
void save_stroke_resource();
// Deletes the preset shown under the name after the user agreed; with
// alerts off nothing is deleted.
void delete_stroke_resource(const TKvoStringUTF8& name);
// Loads the preset shown under the name into the recorded stroke; false
// when there is none or its record is refused (the stroke is kept then).
bool set_stroke(const TKvoStringUTF8& name);
// The same into a caller's array of capacity points.
bool load_stroke_preset(const TKvoStringUTF8& name, Utility::BrushSavePnt* points, int capacity,
                        int16_t& count);
// Loads the preset at 1-based list position item; with mark the item
// becomes the marked one.
void open_stroke_resource(short item, bool mark);
// Decodes a record held in a handle into the caller's count and points
// (room for 1200); nothing when any pointer is null or the record is refused.
void set_stroke_array(char** record, int16_t* count, Utility::BrushSavePnt* points);
// Clears the list's selection (a new stroke was recorded).
void ClearSelectedPlaybackStroke();
void toggle_use_stroke_data();
// The name offered when saving, and the marked item (1-based, 0 for none).
const TKvoStringUTF8& current_stroke_name();
short last_checked_stroke_item();

} // namespace Zantiq::Orvella::BrushParams
