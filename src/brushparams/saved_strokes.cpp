// Saved strokes: 'STRK' records written and read with their count and length
// checked, the Strokes list rebuilt from the preset store, and saving,
// deleting, choosing and loading a stroke preset.
#include "brushparams/saved_strokes.h"

#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/preset_records.h"
#include "resources/reverse_lookup.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"
#include "script/recorded_stroke.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace Zantiq::Orvella::BrushParams {

namespace DB = DataBinding;

namespace {

// The name prompt of a stroke preset, and its default name (list 1, entry 6).
constexpr short kStrokeNameDialog = 318;
constexpr short kDefaultStrokeNameList = 1;
constexpr short kDefaultStrokeNameIndex = 6;
// The replace and delete questions.
constexpr short kStrokeAlertList = 222;
// The alert text keys "222_319" and "222_33" spelled out in the calls below repeat the list number
// and these indexes, so a number changed here must be changed there as well.
constexpr short kReplaceStrokeAlert = 319;
constexpr short kDeleteStrokeAlert = 33;
// With alerts on, any answer other than this one counts as agreement.
constexpr short kAnswerNo = 2;

// Writes the low byte first whatever the machine's own byte order: 0x01020304 is stored as 04 03
// 02 01.
void PutStrokeWord(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
// Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by 24
// as a plain int would run into the sign bit.
uint32_t GetStrokeWord(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The eight integer fields of a point, in record order.
int32_t Utility::BrushSavePnt::*const kStrokeIntFields[] = {
    &Utility::BrushSavePnt::x,     &Utility::BrushSavePnt::y,
    &Utility::BrushSavePnt::time,  &Utility::BrushSavePnt::pressure,
    &Utility::BrushSavePnt::tilt,  &Utility::BrushSavePnt::bearing,
    &Utility::BrushSavePnt::wheel, &Utility::BrushSavePnt::rotation};

// A stored key as the length-prefixed form the name tables take.
bool StrokeKeyBytes(const TKvoStringUTF8& name, unsigned char (&buffer)[256]) { return name.ToPPtr(buffer); }

} // namespace

// Two bytes of count, low byte first, then 36 bytes for each point, so 2 points make 2 + 72 = 74
// bytes. A negative count is treated as 0 and gives just the two count bytes, without reading
// points.
std::vector<uint8_t> encode_stroke_record(const Utility::BrushSavePnt* points, int16_t count) {
    const int n = std::max<int>(count, 0);
    std::vector<uint8_t> record(2 + kStrokePointBytes * size_t(n));
    record[0] = uint8_t(uint16_t(n));
    record[1] = uint8_t(uint16_t(n) >> 8);
    for (int i = 0; i < n; ++i) {
        uint8_t* at = record.data() + 2 + kStrokePointBytes * size_t(i);
        // The eight integers fill offsets 0 to 31 of the point. Their order is that of
        // kStrokeIntFields, so reordering that table would change the record format.
        for (size_t f = 0; f < 8; ++f) PutStrokeWord(at + 4 * f, uint32_t(points[i].*kStrokeIntFields[f]));
        uint32_t last = 0;
        // The four bytes of audio_level travel as a bit pattern, with no numeric conversion that
        // could alter the value; decoding copies them back the same way.
        std::memcpy(&last, &points[i].audio_level, 4);
        PutStrokeWord(at + 32, last);
    }
    return record;
}

bool decode_stroke_record(const uint8_t* record, size_t length, Utility::BrushSavePnt* points,
                          int capacity, int16_t& count, std::string& why) {
    // Every check comes before the first write to points, and count is stored last, which is how a
    // refused record leaves the caller's stroke whole.
    if (record == nullptr || length < 2) {
        why = "it holds " + std::to_string(record == nullptr ? 0 : length) + " bytes, too few for a point count";
        return false;
    }
    // The count is read as signed, so the bytes FF FF mean -1 and are refused below rather than
    // taken as 65535.
    const int16_t stored = int16_t(uint16_t(record[0]) | uint16_t(record[1]) << 8);
    const int most = std::min(capacity, kMostSavedStrokePoints);
    if (stored < 0 || stored > most) {
        why = "its point count " + std::to_string(stored) + " is not from 0 to " + std::to_string(most);
        return false;
    }
    const size_t n = size_t(stored);
    size_t pointBytes = 0;
    // The length alone tells the two forms apart: 10 points take 362 bytes in the current form and
    // 282 in the older one. With a count of 0 both forms are 2 bytes long; the first branch takes
    // it and the loop below does not run. An exact match also keeps each read inside the record.
    if (length == 2 + kStrokePointBytes * n)
        pointBytes = kStrokePointBytes;
    else if (length == 2 + kOldStrokePointBytes * n)
        pointBytes = kOldStrokePointBytes;
    else {
        why = "its length " + std::to_string(length) + " fits neither " + std::to_string(n) +
              " points of 36 bytes nor of 28";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* at = record + 2 + pointBytes * i;
        Utility::BrushSavePnt& p = points[i];
        // The first seven fields lie at the same offsets in both forms; rotation, the eighth,
        // exists only in the 36-byte one and is handled apart.
        for (size_t f = 0; f < 7; ++f) p.*kStrokeIntFields[f] = int32_t(GetStrokeWord(at + 4 * f));
        if (pointBytes == kStrokePointBytes) {
            p.rotation = int32_t(GetStrokeWord(at + 28));
            const uint32_t last = GetStrokeWord(at + 32);
            std::memcpy(&p.audio_level, &last, 4);
        } else {
            p.rotation = 0;
        }
    }
    count = stored;
    return true;
}

// The list, its name map and the state the Strokes menu shows.
class SavedStrokeList final : public DB::IDataListener {
public:
    SavedStrokeList() { list.registerForChangeNotifications(this, false); }
    // The destructor's body runs before the members are destroyed, so list still exists when the
    // listener is removed from it.
    ~SavedStrokeList() override { list.unregisterForChangeNotifications(this); }

    void onSourceChanged(const DB::IDataSource*) override {
        // The selection counts from 0 and stroke items from 1, so selection 0 opens item 1.
        // Returning on NoSelection also ends the matter when the selection is cleared, whether by
        // the refusal below, by a rebuild or by ClearSelectedPlaybackStroke.
        const unsigned long at = list.getSelectedIndex();
        if (at == DB::NoSelection || at >= list.count()) return;
        // The tool is asked before anything is loaded. On refusal the selection is dropped, so the
        // list does not show as chosen a stroke that was not loaded.
        if (SavedStrokesHost::get().AcceptStateChange(kChooseStrokeStateChange))
            open_stroke_resource(short(at + 1), true);
        else
            list.setSelectedIndex(DB::NoSelection);
    }

    // The stored key of a display name; a name never listed is its own key.
    TKvoStringUTF8 keyOf(const TKvoStringUTF8& shown) const {
        // A name that cannot be put into the length-prefixed form is returned unchanged. Otherwise
        // the buffer is converted in place through the map that redo_stroke_menu last filled.
        unsigned char buffer[256];
        if (!StrokeKeyBytes(shown, buffer)) return shown;
        lookup.convertToKey(buffer);
        return TKvoStringUTF8(buffer);
    }

    DB::ListDataSource<short> list{kStrokesListName, short(-1), false};
    CReverseLookup lookup;
    TKvoStringUTF8 strokeName;
    // Counts from 1, with 0 for no item. A rebuild of the list does not reset it, so it has to be
    // checked against the list's length before it is used as a position.
    short lastChecked = 0;
};

SavedStrokeList& saved_stroke_list() {
    // The assertion runs on each access, not just the first, so all work on the list and its name
    // map is held to the main thread.
    ORVELLA_ASSERT_MAIN_THREAD();
    static SavedStrokeList strokes;
    return strokes;
}

namespace {

// Sets the mark on the items shown under name; the last such position.
short MarkStrokeItem(const TKvoStringUTF8& name) {
    SavedStrokeList& s = saved_stroke_list();
    s.list.batchChange(true);
    // The store can hold more names than the list, since a rebuild skips names without a
    // length-prefixed form; the loop therefore stops at the shorter of the two.
    const size_t n = Resources::PresetRecordStoreSlot::get().GetAllOstNames(kStrokePresetType).size();
    short found = 0;
    for (unsigned long i = 0; i < n && i < s.list.count(); ++i) {
        const bool same = TKvoStringUTF8(s.list.getValueAtIndex(i)) == name;
        // The item's enabled flag serves as its check mark. Items with another name are cleared in
        // the same pass, so no earlier mark survives.
        s.list.setIsEnabledAtIndex(i, same);
        if (same) found = short(i + 1);
    }
    s.list.batchChange(false);
    return found;
}

// Asks a yes-or-no question about a stroke preset. With alerts off the
// question is only logged and the answer is no: nothing is replaced or
// deleted that nobody agreed to.
bool StrokeQuestionAgreed(short index, const TKvoStringUTF8& text) {
    const short answer = caution_alert(kStrokeAlertList, index, text, 2);
    return !NoAlerts() && answer != kAnswerNo;
}

TKvoStringUTF8 StrokeAlertText(const wchar_t* key, const wchar_t* marker, const TKvoStringUTF8& name) {
    std::wstring text = Platform::String::Table::instance()->getString(L"Str#", key);
    const std::wstring m(marker);
    const std::wstring shown = name;
    // The search resumes behind the inserted name. Starting again from the front would loop
    // forever on a name that itself contains the marker, such as "a^0" for the marker "^0".
    for (size_t at = text.find(m); at != std::wstring::npos; at = text.find(m, at + shown.size()))
        text.replace(at, m.size(), shown);
    return TKvoStringUTF8(text);
}

// Stores the record under a name the user gives (the prompt offers the
// current name); false when nothing was stored.
bool StoreStrokeRecord(const std::vector<uint8_t>& record) {
    SavedStrokeList& s = saved_stroke_list();
    TKvoStringUTF8 answer = s.strokeName;
    if (!get_resource_name(kStrokeNameDialog, answer)) return false;
    // The name is kept before the replace question, so a user who declines is offered the same
    // name next time, and save_stroke_resource marks the item by it.
    s.strokeName = answer;
    // The user types a display name, while the store knows keys; without this step a preset shown
    // under a translated name would not be found as existing.
    const TKvoStringUTF8 key = s.keyOf(answer);
    Resources::IPresetRecordStore& store = Resources::PresetRecordStoreSlot::get();
    if (store.DoesPresetExist(kStrokePresetType, key)) {
        if (!StrokeQuestionAgreed(kReplaceStrokeAlert, StrokeAlertText(L"222_319", L"^0", answer))) return false;
        store.DeletePreset(kStrokePresetType, key);
    }
    Handle h = NewHandle(Size(record.size()));
    if (h == nullptr) return false;
    std::memcpy(*h, record.data(), record.size());
    const bool stored = store.AddUniquIdPreset(h, kStrokePresetType, key);
    // The handle is released whether or not the store took the record.
    DisposeHandle(h);
    return stored;
}

// Decodes a record, telling the user why one is refused.
bool DecodeStrokeHandle(Handle h, const TKvoStringUTF8& name, Utility::BrushSavePnt* points,
                        int capacity, int16_t& count) {
    std::string why;
    const bool sound = h != nullptr && *h != nullptr &&
                       decode_stroke_record(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)),
                                            points, capacity, count, why);
    // A null handle leaves why empty and fails without a message; the alert is for a record that
    // was there and was refused.
    if (!sound && !why.empty())
        error(("The saved stroke \"" + std::string(name.GetUTF8()) + "\" cannot be loaded: " + why +
               "; the stroke is kept as it is.")
                  .c_str());
    return sound;
}

} // namespace

void redo_stroke_menu() {
    SavedStrokeList& s = saved_stroke_list();
    // The clearing, the refill and the unmarking form one batch, closed before the host is told,
    // so get_strokes already gives the full new list when auto-painting asks for it.
    s.list.batchChange(true);
    s.list.clear();
    s.list.setSelectedIndex(DB::NoSelection);
    const std::set<TKvoStringUTF8> names = Resources::PresetRecordStoreSlot::get().GetAllOstNames(kStrokePresetType);
    // Starting with an empty map drops the pairs of presets that are gone. The loop passes it
    // along with each name, and keyOf later uses it to get from the shown name back to the key.
    s.lookup = CReverseLookup();
    // The items follow the set's order of stored keys, which need not be the order of the shown
    // names.
    for (const TKvoStringUTF8& name : names) {
        unsigned char stored[256];
        if (!StrokeKeyBytes(name, stored)) continue;
        std::wstring shown;
        (void)CStringSubstitution::getInstance()->getDisplayString(stored, shown, s.lookup);
        s.list.addBack(short(0), shown, true);
        s.list.setIsEnabledAtIndex(s.list.count() - 1, false);
    }
    s.list.batchChange(false);
    SavedStrokesHost::get().StrokesListRebuilt();
}

void init_stroke_menu() {
    redo_stroke_menu();
    TKvoStringUTF8 name;
    // The offered name changes only if the string is found; otherwise it stays as it was.
    if (GetIndexString(name, kDefaultStrokeNameList, kDefaultStrokeNameIndex)) saved_stroke_list().strokeName = name;
}

long strokes_count() { return long(saved_stroke_list().list.count()); }

void get_strokes(std::vector<std::wstring>& names) {
    names.clear();
    const SavedStrokeList& s = saved_stroke_list();
    for (unsigned long i = 0; i < s.list.count(); ++i) names.push_back(s.list.getValueAtIndex(i));
}

void save_stroke_resource() {
    const recorded_stroke_state& recorded = recorded_stroke();
    const int16_t n = std::min<int16_t>(recorded.nstroke, int16_t(kRecordedStrokeMax));
    // With no recorded points the user is not prompted at all.
    if (n < 1) return;
    const size_t bytes = 2 + kStrokePointBytes * size_t(n);
    // Room is requested for the whole record before it is built: 100 points ask for 3602 bytes.
    if (!Utility::TileMemoryPrep(bytes)) return;
    (void)StoreStrokeRecord(encode_stroke_record(recorded.stroke_array, n));
    // The rebuild and the marking also follow a cancelled or failed save. The rebuild leaves every
    // item unmarked, so the mark is set again from the current name.
    redo_stroke_menu();
    SavedStrokeList& s = saved_stroke_list();
    s.lastChecked = MarkStrokeItem(s.strokeName);
}

void delete_stroke_resource(const TKvoStringUTF8& name) {
    if (!StrokeQuestionAgreed(kDeleteStrokeAlert, StrokeAlertText(L"222_33", L"{-}", name))) return;
    // The key must be looked up before the rebuild, which replaces the name map.
    Resources::PresetRecordStoreSlot::get().DeletePreset(kStrokePresetType, saved_stroke_list().keyOf(name));
    redo_stroke_menu();
}

bool load_stroke_preset(const TKvoStringUTF8& name, Utility::BrushSavePnt* points, int capacity,
                        int16_t& count) {
    if (points == nullptr) return false;
    Handle h = Resources::PresetRecordStoreSlot::get().GetByOstAndName(kStrokePresetType,
                                                                       saved_stroke_list().keyOf(name));
    if (h == nullptr) return false;
    const bool loaded = DecodeStrokeHandle(h, name, points, capacity, count);
    // The handle from the store is released here on success and refusal alike; the caller keeps
    // nothing but the decoded points.
    DisposeHandle(h);
    return loaded;
}

bool set_stroke(const TKvoStringUTF8& name) {
    recorded_stroke_state& recorded = recorded_stroke();
    // Decodes straight into the recorded stroke, relying on the decoder to leave its points and
    // count alone when it refuses.
    return load_stroke_preset(name, recorded.stroke_array, kRecordedStrokeMax, recorded.nstroke);
}

void open_stroke_resource(short item, bool mark) {
    SavedStrokeList& s = saved_stroke_list();
    if (item < 1 || (unsigned long)item > s.list.count()) return;
    (void)set_stroke(TKvoStringUTF8(s.list.getValueAtIndex((unsigned long)(item - 1))));
    if (!mark) return;
    SavedStrokesHost::get().MenuUpdate();
    // The old mark is cleared before the new one is set; in the other order, choosing the item
    // already marked would leave it unmarked. The range test covers a list that has become shorter
    // since the mark was set.
    if (s.lastChecked > 0 && (unsigned long)s.lastChecked <= s.list.count())
        s.list.setIsEnabledAtIndex((unsigned long)(s.lastChecked - 1), false);
    s.list.setIsEnabledAtIndex((unsigned long)(item - 1), true);
    s.lastChecked = item;
}

void set_stroke_array(char** record, int16_t* count, Utility::BrushSavePnt* points) {
    // The word "preview" stands in for a preset name in the refusal message. The handle is not
    // released here and stays with the caller.
    if (record == nullptr || count == nullptr || points == nullptr) return;
    (void)DecodeStrokeHandle(record, TKvoStringUTF8(L"preview"), points, kMostSavedStrokePoints, *count);
}

void ClearSelectedPlaybackStroke() { saved_stroke_list().list.setSelectedIndex(DB::NoSelection); }

void toggle_use_stroke_data() {
    recorded_stroke_state& recorded = recorded_stroke();
    recorded.use_stroke_data = !recorded.use_stroke_data;
    SavedStrokesHost::get().UpdateMenuCategory(kUseStrokeDataCategory, recorded.use_stroke_data ? 1 : 0);
}

const TKvoStringUTF8& current_stroke_name() { return saved_stroke_list().strokeName; }
short last_checked_stroke_item() { return saved_stroke_list().lastChecked; }

} // namespace Zantiq::Orvella::BrushParams
