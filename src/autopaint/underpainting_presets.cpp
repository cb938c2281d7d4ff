// The photo-enhance presets: the "UPPS" record written and read field by
// field, the list of stored presets the palette shows, and saving, loading
// and deleting a preset from the underpainting controls.
#include "autopaint/underpainting_presets.h"

#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/underpainting_palette.h"
#include "content/content_services.h"
#include "effects/tonal/adjust_color_effect.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"
#include "resources/preset_records.h"
#include "resources/reverse_lookup.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <set>

namespace Zantiq::Orvella::Effects {

namespace {

namespace DB = DataBinding;

// Entry 6 of string list 1: the name a new preset is offered under.
constexpr short kDefaultNameList = 1;
constexpr short kDefaultNameIndex = 6;
// The preset-name dialog that names photo-enhance presets.
constexpr short kPresetNameDialog = 539;

// Writes the lowest byte first whatever the machine's byte order, so a stored record reads the
// same everywhere. 1.0 has the bits 0x3FF0000000000000: bytes 0 to 5 are 0, byte 6 is 0xF0 and
// byte 7 is 0x3F.
void PutPresetDouble(uint8_t* at, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(bits >> (8 * i));
}

double GetPresetDouble(const uint8_t* at) {
    uint64_t bits = 0;
    // Each byte is widened to 64 bits before the shift, which reaches 56 and would be undefined on
    // a 32-bit int.
    for (int i = 0; i < 8; ++i) bits |= uint64_t(at[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

// A NaN fails both comparisons and so counts as outside; turning the test round to look for values
// beyond the limits would let it through.
bool PresetWithin(double v, double low, double high) { return v >= low && v <= high; }

PhotoEnhanceSettings SettingsOf(const Underpainting& u) {
    // Filled by position, so the order must follow the fields of PhotoEnhanceSettings; two swapped
    // doubles would still compile.
    return {u.m_Brightness, u.m_Contrast, u.m_Hue, u.m_Saturation, u.m_Value, u.m_SmartBlur};
}

// The packer save_resource fills the new record with.
void PackPhotoEnhancePreset(char** handle) {
    // A block that is absent or too small is left untouched, so the copy below cannot run past its
    // end.
    if (handle == nullptr || *handle == nullptr || GetHandleSize(handle) < Size(kPhotoEnhanceRecordBytes)) return;
    uint8_t record[kPhotoEnhanceRecordBytes];
    // The values come from the underpainting's settings as they stand when the record is filled,
    // not from the sliders.
    pack_photo_enhance_record(SettingsOf(*UnderpaintingBehavior::instance()), record);
    std::copy(std::begin(record), std::end(record), reinterpret_cast<uint8_t*>(*handle));
}

// The shown name as the stored one.
TKvoStringUTF8 PresetKeyOf(const TKvoStringUTF8& shown) {
    // Room for a Pascal string: one length byte and up to 255 bytes of text. A name that does not
    // convert is used as it is.
    unsigned char buffer[256];
    if (!shown.ToPPtr(buffer)) return shown;
    get_preset_lookup_table(kPhotoEnhancePresetType).convertToKey(buffer);
    return TKvoStringUTF8(buffer);
}

// Goes through Instance, so the first use makes the palette if there is none yet.
DB::ListDataSource<short>& PresetList() { return AutoPaint::UnderpaintingPalette::Instance()->photoEnhancePresets; }

} // namespace

void pack_photo_enhance_record(const PhotoEnhanceSettings& s, uint8_t (&record)[kPhotoEnhanceRecordBytes]) {
    // This order is the stored layout: six fields of eight bytes at offsets 0, 8, 16, 24, 32 and
    // 40. unpack_photo_enhance_record reads the same offsets, so a change here must be made there
    // too, and records already stored would no longer match.
    const double fields[6] = {s.brightness, s.contrast, s.hue, s.saturation, s.value, s.smartBlur};
    for (int i = 0; i < 6; ++i) PutPresetDouble(record + 8 * i, fields[i]);
}

bool unpack_photo_enhance_record(const uint8_t* record, size_t length, PhotoEnhanceSettings& out, std::string& why) {
    // Only a short record is refused; bytes after the sixth field are ignored.
    if (record == nullptr || length < kPhotoEnhanceRecordBytes) {
        why = "it holds " + std::to_string(record == nullptr ? 0 : length) + " bytes, not " +
              std::to_string(kPhotoEnhanceRecordBytes);
        return false;
    }
    PhotoEnhanceSettings read;
    read.brightness = GetPresetDouble(record);
    read.contrast = GetPresetDouble(record + 8);
    read.hue = GetPresetDouble(record + 16);
    read.saturation = GetPresetDouble(record + 24);
    read.value = GetPresetDouble(record + 32);
    read.smartBlur = GetPresetDouble(record + 40);
    // Hue, saturation and value reach the colour adjustment in single
    // precision, so they are held to its ranges as it will see them.
    const struct {
        const char* name;
        double v, low, high;
    } fields[] = {
        {"brightness", read.brightness, 0.0, 100.0},
        {"contrast", read.contrast, 0.0, 100.0},
        {"hue", double(float(read.hue)), -double(kMostHueShift), double(kMostHueShift)},
        {"saturation", double(float(read.saturation)), -double(kMostColourChange), double(kMostColourChange)},
        {"value", double(float(read.value)), -double(kMostColourChange), double(kMostColourChange)},
        {"smart blur", read.smartBlur, 0.0, 1.0},
    };
    // The first field out of range ends the check and is the one named. A smart blur of 1.5 gives
    // "its smart blur is not a number from 0.000000 to 1.000000".
    for (const auto& f : fields)
        if (!PresetWithin(f.v, f.low, f.high)) {
            why = std::string("its ") + f.name + " is not a number from " + std::to_string(f.low) + " to " +
                  std::to_string(f.high);
            return false;
        }
    // `out` is written only once every field has passed, so a failed call leaves the caller's
    // values alone. It receives the doubles as stored, not the narrowed copies used for the check.
    out = read;
    return true;
}

void UnderpaintingUI::ReadPhotoEnhancePreset(const TKvoStringUTF8& name) {
    Resources::IPresetRecordStore& store = Resources::PresetRecordStoreSlot::get();
    char** block = store.GetByOstAndName(kPhotoEnhancePresetType, PresetKeyOf(name));
    if (block == nullptr) return;
    PhotoEnhanceSettings read;
    std::string why;
    // An empty block skips the unpacking and leaves `why` empty, which is how the report below
    // knows to say "it is empty".
    const bool sound = *block != nullptr && unpack_photo_enhance_record(reinterpret_cast<const uint8_t*>(*block),
                                                                        size_t(GetHandleSize(block)), read, why);
    // The values are already copied into `read`, so the block can go here, once for both the good
    // and the bad outcome.
    DisposeHandle(block);
    if (!sound) {
        Content::ContentReporter().report("The photo-enhance preset \"" + std::string(name.GetUTF8()) +
                                          "\" could not be read: " + (why.empty() ? "it is empty" : why) +
                                          "; the settings are kept as they are.");
        return;
    }
    // Reached only with a complete, checked record, so the six settings change together or not at
    // all. The sliders are not moved here.
    Underpainting& u = *UnderpaintingBehavior::instance();
    u.m_Brightness = read.brightness;
    u.m_Contrast = read.contrast;
    u.m_Hue = read.hue;
    u.m_Saturation = read.saturation;
    u.m_Value = read.value;
    u.m_SmartBlur = read.smartBlur;
}

void UnderpaintingUI::BuildPhotoEnhancedPresetsList(const TKvoStringUTF8& select) {
    DB::ListDataSource<short>& list = PresetList();
    list.clear();
    // "None" must come first and have key 0: selectNeutral looks for that key and presetChosen for
    // that position.
    list.addBack(0, Platform::String::Table::instance()->getString(L"UnderpaintingPresets", L"None"), true);
    CReverseLookup& lookup = get_preset_lookup_table(kPhotoEnhancePresetType);
    // `lookup` is a reference, so this empties the shared table that PresetKeyOf and
    // RemoveUnderpaintingStyle use. It is then handed to getDisplayString with each name, and
    // entries from the previous list do not linger.
    lookup = CReverseLookup();
    short key = 1;
    for (const TKvoStringUTF8& name : Resources::PresetRecordStoreSlot::get().GetAllOstNames(kPhotoEnhancePresetType)) {
        unsigned char stored[256];
        // A skipped name uses up no key, so keys stay equal to positions: if the second of three
        // names does not convert, the other two get 1 and 2.
        if (!name.ToPPtr(stored)) continue;
        std::wstring shown;
        (void)CStringSubstitution::getInstance()->getDisplayString(stored, shown, lookup);
        list.addBack(key++, shown, true);
    }
    // "None" is the choice when no name is given, as at start-up and after a deletion.
    unsigned long chosen = list.getIndexOfKey(0);
    if (!select.IsEmpty()) chosen = list.getIndexOfValue(static_cast<std::wstring>(select));
    (void)list.setSelectedIndex(chosen);
}

void UnderpaintingUI::InitUnderpaintingStyles() {
    ReadSlidersBack();
    ShowEdgeAmount();
    BuildPhotoEnhancedPresetsList(TKvoStringUTF8());
}

void UnderpaintingUI::AddUnderpaintingStyle() {
    UnderpaintingBehavior& u = *UnderpaintingBehavior::instance();
    // No controls update while the name is asked.
    u.setBusy(true);
    TKvoStringUTF8 name;
    (void)GetIndexString(name, kDefaultNameList, kDefaultNameIndex);
    // `name` goes in as the suggested name and is read again afterwards as the chosen one; a false
    // result saves nothing.
    if (get_resource_name(kPresetNameDialog, name)) {
        const TKvoStringUTF8 key = PresetKeyOf(name);
        // save_resource is given the record's size and the packer that fills it; the list is
        // rebuilt only when the save succeeds.
        if (save_resource(kPhotoEnhancePresetType, key, int(kPhotoEnhanceRecordBytes), PackPhotoEnhancePreset, true))
            BuildPhotoEnhancedPresetsList(key);
    }
    // Reached whether or not a preset was saved. A return added above would leave the behaviour
    // busy.
    u.setBusy(false);
}

void UnderpaintingUI::RemoveUnderpaintingStyle() {
    const DB::ListDataSource<short>& list = PresetList();
    // The name is copied out of the list, so it does not depend on the entry that the rebuild
    // below discards.
    const TKvoStringUTF8 shown =
        list.getSelectedIndex() == DB::NoSelection ? TKvoStringUTF8() : TKvoStringUTF8(list.getSelectedValue());
    unsigned char buffer[256];
    TKvoStringUTF8 key = shown;
    if (shown.ToPPtr(buffer)) {
        // The one buffer is both input and output: the shown name goes in and is looked up in the
        // table the last rebuild filled, since records are removed by their stored name.
        get_preset_lookup_table(kPhotoEnhancePresetType).getKey(buffer, buffer);
        key = TKvoStringUTF8(buffer);
    }
    // The list stays as it is when nothing was removed.
    if (remove_resource(kPhotoEnhancePresetType, key)) BuildPhotoEnhancedPresetsList(TKvoStringUTF8());
}

} // namespace Zantiq::Orvella::Effects
