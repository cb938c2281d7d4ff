// Patterns from the document: the Capture Pattern dialog and capture (the
// selection or the whole canvas becomes an item of the current pattern
// library, with its wrap and shift), the document itself as the wrapping
// clone pattern (Define Pattern and the toggle), checking a pattern item out
// as a new document, and the menu commands and script host of these.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

struct session_channel;

namespace Zantiq::Orvella::Content {
class LibraryItem;
}

namespace Zantiq::Orvella::App {

// The values of the last capture, for the next recording or playback.
struct PatternCaptureMemory {
    std::wstring name;   // the name of the pattern captured last
    short wrapType = 1;  // 1 rectangular, 2 rows shifted sideways, 3 columns shifted down
    double shift = 0;    // the shift as a fraction 0..1 of the tile's width or height
};

// The scaled-down tile of a w x h capture: its longer side `limit`, the
// other keeping the aspect (rounded).
struct TileSize {
    int rows = 0, columns = 0;
};
TileSize PatternTileSize(int width, int height, int limit = 40);
// The shift in pixels stored with a pattern of that wrap type and size: 0
// for a rectangular one, the shift fraction (as 16.16) of the width or the
// height for shifted rows or columns.
int16_t PatternShiftPixels(short wrapType, double shift, int width, int height);
// The side x side preview of a rows x columns tile repeated with the wrap
// choice (1..3) and shift, panned by (panX, panY).
void RenderPatternPreview(const std::vector<uint32_t>& tile, int rows, int columns, float shift, int wrap,
                          int panX, int panY, int side, std::vector<uint32_t>& out);

// The data source names of the dialog (the layout "Capture Pattern" binds them).
inline constexpr const char* kPatternNameSource = "dlg-capture-pattern-name";
inline constexpr const char* kPatternShiftSource = "dlg-capture-pattern-bias-slider";
inline constexpr const char* kPatternWrapSource = "dlg-capture-pattern-radio";
inline constexpr const char* kPatternPreviewSource = "capture-pattern-preview";

// One capture: the dialog's values, its preview with the drag that pans
// it, and the capture when the dialog is confirmed. A scripted capture does
// not show the dialog: it takes the played values.
class CapturePatternDialog {
public:
    static constexpr int kPreviewSide = 160;
    static constexpr int kTileLimit = 40;

    CapturePatternDialog();
    ~CapturePatternDialog();
    CapturePatternDialog(const CapturePatternDialog&) = delete;
    CapturePatternDialog& operator=(const CapturePatternDialog&) = delete;

    // True when the dialog was cancelled or could not be shown (nothing
    // captured) or the capture was made; false, with the reason, when it
    // could not be made. `played` holds a scripted capture's values.
    bool execute(bool recorded, const PatternCaptureMemory* played, std::string& error);

    // The preview as rendered last (kPreviewSide squared) and the pan.
    const std::vector<uint32_t>& previewPixels() const { return mPreviewPixels; }
    int panX() const { return mPanX; }
    int panY() const { return mPanY; }
    int tileRows() const { return mTileRows; }
    int tileColumns() const { return mTileColumns; }

private:
    void onNameChanged(const DataBinding::IDataSource*);
    void onWrapChanged(const DataBinding::IDataSource*);
    void onShiftChanged(const DataBinding::IDataSource*);
    void onDragStart(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onDragContinue(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onPreviewMouseUp(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void renderPreview();
    bool capture(bool recorded, std::string& error);

    DataBinding::DataSource<std::wstring> mName{kPatternNameSource, std::wstring(), false};
    DataBinding::DataSource<float> mShift{kPatternShiftSource, 0.0f, false};
    DataBinding::DataSource<std::wstring> mWrap{kPatternWrapSource, L"1", false};
    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview{kPatternPreviewSource, &mPreviewImage, false};
    DataBinding::ReflectBinding<CapturePatternDialog> mNameBinding, mWrapBinding, mShiftBinding;
    DataBinding::EventHandler<CapturePatternDialog> mDown, mDrag, mUp;

    std::wstring mNameValue;
    float mShiftValue = 0;
    std::wstring mWrapValue = L"1";
    std::vector<uint32_t> mPreviewPixels;
    std::vector<uint32_t> mTilePixels;
    int mPanX = 0, mPanY = 0;
    Rect mRect{};
    int mTileRows = 0, mTileColumns = 0;
    Picture::picture* mSource = nullptr;
    int mLastX = 0, mLastY = 0;
    bool mOpen = false;
};

// The menu command's capture and the script's: false, with the reason, when
// no capture could be made.
bool do_capture_pattern(bool recorded, const PatternCaptureMemory* played, std::string& error);
// The document becomes the clone source as a wrapping pattern (rectangular);
// `token` is recorded (129 define, 289 toggle). Nothing without a document.
bool do_define_pattern(bool keep, short token);
// Clears the document's pattern flag when it is set (recording nothing),
// else defines it as the pattern and records the toggle.
bool toggle_pattern(bool keep);
// Opens the selected item of the current pattern library as a new document
// that becomes the clone source; false, with the reason, when there is none
// or its picture cannot be read.
bool check_out_pattern(std::string& error);
// Add Image To Library: the front document, once it is the pattern, stored
// in the current pattern library under the name the user gives (the
// document's file name offered); a pattern of that name is replaced only
// when the user agrees. False, with the reason, when nothing was stored; a
// cancelled name stores nothing and is no error.
inline constexpr const wchar_t* kAddImageToPatternsLayout = L"Libraries/Add Image To Patterns";
inline constexpr const char* kAddImageNameSource = "add-image-to-patterns-name";
bool add_image_to_pattern_library(std::string& error);

// Stores the picture (its pixels, wrap type and shift) in the pattern item as
// a native document and saves the item; false, the item's data as it was,
// when the document cannot be written.
bool SavePictureToPattern(Content::LibraryItem* item, Picture::picture* source, std::string& error);
// The pattern picture kept in an item: a new document with the item's wrap
// type and shift; null, with the reason, when it has none or it cannot be read.
Picture::canvas* PatternPictureOf(Content::LibraryItem* item, std::string& error);

// Records "pattern_options" of the current pattern (the clone source while
// it wraps as a pattern) into the channel (every recording when null);
// nothing without one.
void RecordPatternOptions(session_channel* channel);

// Attaches the pattern panel's commands and functions and registers the
// script host, the installer of library patterns and the capture memory
// (start-up).
void AttachPatternCommands();
// Disposes of the picture of the library pattern installed last (shut-down,
// after the libraries closed).
void ReleaseLibraryPattern();

} // namespace Zantiq::Orvella::App
