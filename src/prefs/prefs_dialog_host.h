// What the Preferences dialog asks of the rest of the program: the shell's
// preference record and user defaults, the shape and palette settings, the
// dialog service, cursors, undo levels, open documents and mounted volumes.
// Higher subsystems register their implementation; until then (and in tests)
// a headless default answers.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The palette settings record: five 16-bit values, two bytes of padding and
// the workspace colour at byte 12 (16 bytes, stored byte for byte).
struct palettes_settings {
    SInt16 values[5];
    SInt16 padding;
    UInt32 workspace_color;
};
static_assert(sizeof(palettes_settings) == 16);
static_assert(offsetof(palettes_settings, workspace_color) == 12);
// The values of a palette settings record that none gives.
inline constexpr palettes_settings kDefaultPalettesSettings{{1, 1, 1, 0, 0}, 0, 0x606060};
// A stored record's bytes as the settings (the padding read as zero); a
// record shorter than 16 bytes (or none) gives the defaults: false.
bool read_palettes_settings_record(const unsigned char* bytes, std::size_t size, palettes_settings& settings);

namespace Zantiq::Orvella::Prefs::PrefsDialog {

// Names of the data sources of other subsystems that the pages read and set.
inline constexpr const char* kAlwaysRecordingName = "scripting-alway-recording";
inline constexpr const char* kBrushSnapToViewName = "brushtool-snap-to-view";
inline constexpr const char* kBrushSnapFeatureToSizeName = "brushtool-size-to-feature-and-spacing";
inline constexpr const char* kUsesFeatureScalingName = "uses-feature-scaling";
inline constexpr const char* kSingleDocumentViewName = "in-single-document-view";
inline constexpr const char* kHighQualityDisplayName = "high-quality-display";
inline constexpr const char* kCurrentColorThemeName = "current-color-theme";

// The user-defaults key of the updater's automatic-check setting.
inline constexpr const char* kAutomaticUpdateChecksKey = "automatic-update-checks";

// Feature switches the dialog asks about.
inline constexpr const char* kFeatureZezezuziUI = "Zezezuzi-UI";
inline constexpr const char* kFeatureDisableBrushGhost = "DisableBrushGhost";

// Byte offsets of the fields of the shell's preference record `prefs`
// (16-bit and 32-bit fields in the machine's byte order).
namespace PrefsField {
inline constexpr std::size_t misc_flags = 1;                 // byte
inline constexpr std::size_t cursor_type = 2;                // 16-bit
inline constexpr std::size_t custom_palette_icon_mode = 132; // byte
inline constexpr std::size_t simplified_claw = 133;          // byte
inline constexpr std::size_t units = 648;                    // 16-bit, 1-based
inline constexpr std::size_t script_autosave = 650;          // 16-bit
inline constexpr std::size_t no_layer_convert_warning = 652; // byte
inline constexpr std::size_t brush_size_increment = 656;     // float
inline constexpr std::size_t brush_ghost = 660;              // byte
inline constexpr std::size_t enhanced_brush_ghost = 661;     // byte
inline constexpr std::size_t clone_flags = 676;              // byte
inline constexpr std::size_t cursor_shape = 690;             // 16-bit
inline constexpr std::size_t cursor_color = 692;             // 32-bit
inline constexpr std::size_t save_backup = 708;              // byte
inline constexpr std::size_t tooltips_mode = 714;            // byte
} // namespace PrefsField

// Byte offsets of the fields of the shape preference record
// `shapes_preferences` (62 bytes).
inline constexpr std::size_t kShapePrefsRecordSize = 62;
namespace ShapeField {
inline constexpr std::size_t shape_flags = 0;           // unsigned 32-bit
inline constexpr std::size_t outline_path_color = 8;    // 32-bit
inline constexpr std::size_t point_anchor_color = 12;   // 32-bit
inline constexpr std::size_t wing_bezier_color = 16;    // 32-bit
inline constexpr std::size_t brush_path_tolerance = 56; // signed 16.16 fixed point
inline constexpr std::size_t paint_hidden_shapes = 60;  // byte
} // namespace ShapeField

// The settings-store records the dialog's neighbours keep: the preference
// record, the shape preferences and the palette settings.
inline constexpr UInt32 kPrefsRecordType = FourCC("ZORE");
inline constexpr SInt16 kPrefsRecordId = 2;
inline constexpr UInt32 kShapePrefsRecordType = FourCC("SHPF");
inline constexpr SInt16 kShapePrefsRecordId = 1;
inline constexpr UInt32 kPalettesSettingsRecordType = FourCC("PSTS");
inline constexpr SInt16 kPalettesSettingsRecordId = 1;

// A field of a record of bytes, read and written without alignment demands.
template <class T> T getField(const unsigned char* record, std::size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}
template <class T> void setField(unsigned char* record, std::size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

// The shell's preference record (registered by the shell; a stand-in before).
unsigned char* PrefsRecord();
// The shape preference record; the shapes subsystem registers its own (null
// restores the stand-in, which holds the values of a newly made record).
void RegisterShapePrefsRecord(unsigned char* record);
unsigned char* ShapePrefsRecord();
// Fills a record with the values of a newly made shape preference record.
void MakeNewShapePrefsRecord(unsigned char* record);

// A float truncated toward zero into an integer type, saturating at the
// type's limits (0 for NaN) instead of overflowing.
template <class I> I truncateTo(double value) {
    static_assert(std::is_integral_v<I>);
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (value >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// The typed data source registered under the name, or null when there is
// none of that name or it is not of that type.
template <class T>
Zantiq::Orvella::DataBinding::TypedDataSource<T>* findTyped(const std::string& name) {
    Zantiq::Orvella::DataBinding::IDataSource* source =
        Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(name, false);
    return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<T>*>(source);
}

// One dialog made from a layout: run modally (1 is OK), then released.
class IModalDialog {
public:
    virtual ~IModalDialog() = default;
    virtual int runModal() = 0;
    virtual void release() = 0;
};

// The edit area of one open document.
class IDocumentEditArea {
public:
    virtual ~IDocumentEditArea() = default;
    // Redraws the rectangle; a null rectangle redraws the whole area.
    virtual void draw_picture(const ::Rect* rect) = 0;
};

// One mounted volume as the scratch list sees it.
struct VolumeRecord {
    bool locked = false;
    bool remote = false;
    bool excluded = false; // the volume record's third exclusion flag
    std::uint64_t freeBytes = 0;
    TKvoStringUTF8 name;
};

// The services of higher subsystems the dialog uses. Every operation has a
// headless default, so an implementation overrides only what it provides.
class IPrefsDialogHost {
public:
    virtual ~IPrefsDialogHost() = default;

    // Feature switches (default: the application services' answer).
    virtual bool featureEnabled(const std::string& name);

    // The application's user defaults (default: kept in this process; an
    // absent key reads as false).
    virtual bool GetUserDefault(const std::string& key);
    virtual void SetUserDefault(const std::string& key, bool value);

    // Gantry's dialog service: a dialog made from the layout with no parent,
    // or null (default: null, there is no user interface).
    virtual std::unique_ptr<IModalDialog> createDialog(const std::string& layout);

    // Document windows: scroll bars of every edit area, the window
    // background colour (default kept here, 0x606060 at load), and the edit
    // areas of the open documents in the order of the document list, null
    // for a document without a window (default: no documents).
    virtual void EditAreasShowScrollBars(bool show);
    virtual void setWindowBackgroundColor(UInt32 color);
    virtual UInt32 windowBackgroundColor();
    virtual std::vector<IDocumentEditArea*> documentEditAreas();

    // Cursors (default: nothing to rebuild); the shape preferences and the
    // preference record (default: stored byte for byte in the current
    // workspace's settings store; the shell also stores its grid settings).
    virtual void init_cursors();
    virtual void save_shape_prefs();
    virtual void write_prefs_records();

    // The palette settings record in the settings store (default read, when
    // nothing is stored: the values 1, 1, 1, 0, 0 and workspace colour
    // 0x606060).
    virtual void read_palettes_settings(palettes_settings* settings);
    virtual void write_palettes_settings(palettes_settings* settings);

    // Whether the current brush definition uses feature size (default false).
    virtual bool currentBrushUsesFeatureSize();

    // Undo levels: the global max_undo_vector (default kept here, 5 at load)
    // and update_undo_levels (default: limits the kept value to 1 to 255).
    virtual SInt16 maxUndoVector();
    virtual void setMaxUndoVector(SInt16 levels);
    virtual void update_undo_levels(SInt16 levels);

    // The machine's physical memory in megabytes (default: asked of the system).
    virtual int physicalMemoryMB();
    // The mounted volumes in the order the volume iterator yields them
    // (default: the platform's volume iterator).
    virtual std::vector<VolumeRecord> mountedVolumes();

private:
    std::vector<std::pair<std::string, bool>> mUserDefaults;
    UInt32 mWindowBackgroundColor = 0x606060;
    SInt16 mMaxUndoVector = 5;
};

// The application registers its host; the caller keeps ownership.
using PrefsDialogHostSlot = Registered<IPrefsDialogHost>;
// The registered host or the headless default; never null.
inline IPrefsDialogHost* Host() { return &PrefsDialogHostSlot::get(); }

} // namespace Zantiq::Orvella::Prefs::PrefsDialog
