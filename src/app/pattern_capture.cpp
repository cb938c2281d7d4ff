// Patterns from the document: the capture through its dialog (or a played
// script's values), the define and toggle steps that make the document the
// wrapping clone source, the check-out of a pattern item, the pattern items'
// stored form (a native document with the wrap type and shift in the
// header), and the menu commands and script host that reach them.
#include "app/pattern_capture.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "canvasedit/flip_operations.h"
#include "commands/command_table.h"
#include "commands/item_name_rows.h"
#include "commands/menu_update_rules.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/content_services.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "document/documents.h"
#include "fileio/riff_document.h"
#include "palettes/pattern_palette.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/ui/mouse_event_arguments.h"
#include "resample/resizepic.h"
#include "resources/alerts.h"
#include "script/pattern_tokens.h"
#include "script/session.h"
#include "selection/paint_bucket.h"
#include "selection/selection_marquee.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

using Content::PatternLibrary;
using PatternItem = Content::Pattern;

// Tokens written to the recording. Define and toggle share do_define_pattern and differ in the
// token passed, so a recording tells which of the two commands ran.
constexpr short kTokenDefinePattern = 129;
constexpr short kTokenTogglePattern = 289;
constexpr short kTokenCheckOutPattern = 302;
// A captured side above this is refused, which also keeps both sides within the 16-bit sizes that
// the picture makers are called with.
constexpr int kLargestPatternSide = 16382;

// The values of the last capture (a part of the pattern commands' state).
PatternCaptureMemory& Memory();

int Mod(int a, int b) {
    // The % operator keeps the sign of a, so a negative remainder is lifted by b: Mod(-3, 10) is
    // 7. For a positive b the result lies in 0..b-1.
    const int m = a % b;
    return m < 0 ? m + b : m;
}
// a / b truncated toward zero, one less when a is negative.
int TruncatedLess(int a, int b) {
    // This is not a floor: for b = 10, 13 gives 1 and -3 gives -1, but -10 gives -2 where a floor
    // would give -1.
    return a / b - (a < 0 ? 1 : 0);
}

// The rows of a rectangle of a picture's own pixels, read one by one for the
// resampler.
struct SourceRows {
    // The picture is borrowed. The column range stays fixed while next moves down, in the
    // picture's own row numbers, so a rectangle starts with next at its top.
    Picture::picture* source;
    int left, width, next;
    bool failed = false;
};
short ReadSourceRow(void* context, void* row) {
    // The resampler passes no row number, so the context counts the rows and relies on being asked
    // for them in order. A failed read is noted in the flag and not returned, so callers must test
    // it after the resampling.
    auto* rows = static_cast<SourceRows*>(context);
    if (!tile_store::get_row(rows->source->pixel_db.get(), rows->next++, rows->left, rows->width,
                             static_cast<unsigned int*>(row)))
        rows->failed = true;
    return 0;
}
struct TileRows {
    // The vector must already have its full size, since WriteTileRow copies into it without
    // growing it.
    std::vector<uint32_t>* pixels;
    int width, next;
};
short WriteTileRow(void* context, void* row) {
    auto* rows = static_cast<TileRows*>(context);
    const auto* from = static_cast<const uint32_t*>(row);
    // The rows lie one after another without gaps: with a width of 5, row 2 starts at element 10.
    std::copy(from, from + rows->width, rows->pixels->begin() + std::ptrdiff_t(rows->next) * rows->width);
    ++rows->next;
    return 0;
}

// The rows of one picture resampled into another's pixel store.
struct StoreRows {
    // The target is borrowed and its pixel store must already have the size being written; rows go
    // in from column 0.
    Picture::picture* target;
    int width, next;
    bool failed = false;
};
short WriteStoreRow(void* context, void* row) {
    // The counterpart of ReadSourceRow: it counts its own rows and keeps a failure in the flag,
    // which ScaledPatternPicture tests.
    auto* rows = static_cast<StoreRows*>(context);
    if (!tile_store::put_row(rows->target->pixel_db.get(), rows->next++, 0, rows->width,
                             static_cast<unsigned int*>(row)))
        rows->failed = true;
    return 0;
}

// The pattern picture resampled by the 16.16 scale (each side 1..8191), its
// name, wrap and offsets carried over and scaled; null when no picture could
// be made or read (the caller keeps the unscaled one).
Picture::canvas* ScaledPatternPicture(Picture::canvas* source, int32_t scale) {
    // The source stays the caller's in every outcome. A new picture that is returned is the
    // caller's to dispose of too.
    const int rows = Content::ScaledPatternSide(scale, source->height);
    const int columns = Content::ScaledPatternSide(scale, source->width);
    Picture::canvas* scaled = Picture::make_picture(short(rows), short(columns), TKvoStringUTF8(), 0xFFFFFFFFu, false, false);
    if (!scaled) return nullptr;
    SourceRows in{source, 0, source->width, 0};
    StoreRows out{scaled, columns, 0};
    // The resampler's result does not cover failures inside the row callbacks, so both flags are
    // tested as well. A partly filled picture is disposed of here.
    if (Resample::resizepic(false, source->height, source->width, rows, columns, ReadSourceRow, &in, WriteStoreRow,
                            &out, false, 0, 0, 0) != Resample::kResizeDone ||
        in.failed || out.failed) {
        FileIO::dispose_document(scaled);
        return nullptr;
    }
    scaled->name = source->name;
    scaled->is_pattern = source->is_pattern;
    scaled->pattern_type = source->pattern_type;
    // The shift and offsets are lengths in pixels, so they scale with the sides; unscaled, a shift
    // of half the tile would no longer be half.
    scaled->pattern_shift = Content::ScaledPatternMeasure(scale, source->pattern_shift);
    scaled->pattern_aux1 = Content::ScaledPatternMeasure(scale, source->pattern_aux1);
    scaled->pattern_aux2 = Content::ScaledPatternMeasure(scale, source->pattern_aux2);
    return scaled;
}

// The canvas's clone points at the corners of the clone source.
void ClonePointsToCorners(const Picture::picture* source) {
    Brush::brush_engine& engine = Brush::ActiveBrushOwner::get().engine();
    Brush::clone_control_state& cs = *engine.clone_control;
    // Without a source all four points fall on 0, 0.
    const double w = source ? source->width : 0, h = source ? source->height : 0;
    // Pairs of x and y, going round from the top left: a source 400 wide and 300 high gives 0,0,
    // 400,0, 400,300 and 0,300.
    const double corners[8] = {0, 0, w, 0, w, h, 0, h};
    std::copy(std::begin(corners), std::end(corners), cs.clone_src);
    // The mapping is derived from the points, so it is worked out again after they have been
    // stored.
    Brush::refigure_clone_mapping(engine);
}

// The picture becomes the clone source; what shows it hears of the change.
void MakeCloneSource(Picture::picture* source) {
    // Assigned before the notification, so that whoever hears it already finds the new source.
    Picture::clone_source = source;
    Registered<Picture::IMediaState>::get().clone_source_changed();
    ClonePointsToCorners(source);
}

// The current pattern picture: the clone source while it wraps as a pattern.
Picture::picture* CurrentPatternPicture() {
    // Null also when there is a clone source that is not marked as a pattern, as after
    // toggle_pattern has cleared the mark.
    return Picture::clone_source && Picture::clone_source->is_pattern ? Picture::clone_source : nullptr;
}

void Report(const std::string& text) {
    Registered<IShellReporter>::get().report(text);
}

} // namespace

// The longer side becomes the limit and the other follows in proportion, rounded by adding half
// the divisor. For 400 by 300 and a limit of 100 the rows are (30000 + 200) / 400 = 75 and the
// columns 100. A very thin source keeps at least one pixel, and a source smaller than the limit is
// enlarged.
TileSize PatternTileSize(int width, int height, int limit) {
    if (width <= 0 || height <= 0 || limit <= 0) return {};
    if (width > height) return {std::max(1, (limit * height + width / 2) / width), limit};
    return {limit, std::max(1, (limit * width + height / 2) / height)};
}

// The shift is turned into a 16.16 fraction and then into rounded pixels of the side it runs
// along: type 2 with 0.25 and a width of 200 gives 16384 * 200 / 65536 = 50. Type 3 uses the
// height, and other types have no shift. Callers pass a finite shift.
int16_t PatternShiftPixels(short wrapType, double shift, int width, int height) {
    const int fraction = int(std::clamp(shift, 0.0, 1.0) * 65536.0 + 0.5);
    if (wrapType == 2) return int16_t((int64_t(fraction) * width + 0x8000) >> 16);
    if (wrapType == 3) return int16_t((int64_t(fraction) * height + 0x8000) >> 16);
    return 0;
}

void RenderPatternPreview(const std::vector<uint32_t>& tile, int ph, int pw, float f, int s, int ox, int oy,
                          int side, std::vector<uint32_t>& out) {
    // Cleared first, so a missing or too short tile leaves a preview of zero pixels and not the
    // last drawing.
    out.assign(std::size_t(side) * std::size_t(side), 0);
    if (ph <= 0 || pw <= 0 || tile.size() < std::size_t(ph) * std::size_t(pw)) return;
    // Fractions of the tile turned into whole columns and rows, cut off and not rounded.
    const int shiftColumns = int(float(pw) * f), shiftRows = int(float(ph) * f);
    const int count = pw * ph;
    int q = (oy % ph != 0) ? 0 : -2;
    for (int i = 0; i < side; ++i) {
        // A row is filled from left to right in spans: the first runs from column c to the tile's
        // right edge, the next ones are whole tiles. With a side of 250, a tile 100 wide and ox at
        // 30 they are 70, 100 and 80 pixels.
        int remaining = side, n = 0, t = 0;
        while (remaining > 0) {
            int c = 0, length = pw;
            if (n == 0) {
                int c0 = ox;
                // For type 2 the starting column changes with q, so each further band of tiles
                // down the preview moves by another shiftColumns.
                if (s == 2) c0 = ox - (q - TruncatedLess(oy, ph)) * shiftColumns;
                c = Mod(c0, pw);
                length = pw - c;
            }
            // t is the position in the tile stored as one run of pixels: row times width plus
            // column. Here oy is the preview row on which the tile's top lies.
            t = (i - oy) * pw + c;
            // For type 3 each tile further across starts shiftRows lower in the tile. Whole rows
            // are added, so the column in t is unchanged.
            if (s == 3) t += pw * (TruncatedLess(ox, pw) + n) * shiftRows;
            // Wrapped over the whole tile, so rows above its top or below its bottom come from the
            // other end.
            t = Mod(t, count);
            const int copied = std::min(length, remaining);
            std::copy_n(tile.begin() + t, copied, out.begin() + std::ptrdiff_t(i) * side + (side - remaining));
            // The full length is taken off even when the span was cut at the preview's edge; the
            // count then goes to zero or below and ends the row.
            remaining -= length;
            ++n;
        }
        // The row just drawn was the tile's last, so the next preview row starts a new band.
        if (t / pw == ph - 1) ++q;
    }
}

// ---- the dialog

CapturePatternDialog::CapturePatternDialog()
    : mDown("capture-pattern-preview-onMouseDown", this, &CapturePatternDialog::onDragStart),
      mDrag("capture-pattern-preview-onDrag", this, &CapturePatternDialog::onDragContinue),
      mUp("capture-pattern-preview-onMouseUp", this, &CapturePatternDialog::onPreviewMouseUp) {
    ORVELLA_ASSERT_MAIN_THREAD();
}

// The bindings made in execute point at this dialog, so they are taken off the sources before it
// goes; a later change must not call into it.
CapturePatternDialog::~CapturePatternDialog() {
    mName.unregisterForChangeNotifications(&mNameBinding);
    mWrap.unregisterForChangeNotifications(&mWrapBinding);
    mShift.unregisterForChangeNotifications(&mShiftBinding);
}

void CapturePatternDialog::onNameChanged(const DataBinding::IDataSource*) {
    // Mirrors the field; capture reads the name from its source again and does not use this copy.
    mNameValue = mName.getValue();
}

void CapturePatternDialog::onWrapChanged(const DataBinding::IDataSource*) {
    // A notification without a new value is dropped, which saves drawing the preview again.
    if (mWrap.getValue() == mWrapValue) return;
    mWrapValue = mWrap.getValue();
    renderPreview();
}

void CapturePatternDialog::onShiftChanged(const DataBinding::IDataSource*) {
    if (mShift.getValue() == mShiftValue) return;
    mShiftValue = mShift.getValue();
    // Type 1 has no shift, so the drawing would be the same. The value is kept all the same and
    // takes effect when the wrap type changes.
    if (mWrapValue == L"2" || mWrapValue == L"3") renderPreview();
}

void CapturePatternDialog::onDragStart(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    // Arguments of another kind are ignored. The press sets the point from which the first drag
    // step is measured.
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    if (!mouse) return;
    mLastX = mouse->point.x;
    mLastY = mouse->point.y;
}

void CapturePatternDialog::onDragContinue(const DataBinding::IEventSender*,
                                          const DataBinding::IEventArguments* arguments) {
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    // The tile sides are divisors below, so without a tile the drag must stop here.
    if (!mouse || mTileRows <= 0 || mTileColumns <= 0) return;
    const int x = mouse->point.x, y = mouse->point.y;
    // The signs differ because mPanX is the tile column at the preview's left edge while mPanY is
    // the preview row of the tile's top. Moving 5 right and 5 down changes them by -5 and +5, and
    // the pattern follows the pointer.
    mPanX += mLastX - x;
    mPanY += y - mLastY;
    // A pan that lands on a whole tile moves one pixel further the same way.
    if (mPanY % mTileRows == 0) mPanY += y >= mLastY ? 1 : -1;
    // Zero counts as a whole tile too: a move to the right that lands on 0 ends at -1.
    if (mPanX % mTileColumns == 0) mPanX += x >= mLastX ? -1 : 1;
    // Updated last, because the steps above compare the new point with the previous one.
    mLastX = x;
    mLastY = y;
    renderPreview();
}

// Nothing is left to do on release, since each drag step has already drawn its result.
void CapturePatternDialog::onPreviewMouseUp(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}

void CapturePatternDialog::renderPreview() {
    // Changes that arrive before the tile is made, or after the dialog has ended, draw nothing.
    if (!mOpen) return;
    // Drawing takes the nearest of the three types, so 0 is drawn as 1 and 7 as 3; capture refuses
    // such a value instead.
    const int wrap = std::clamp(int(TKvoStringUTF8(mWrapValue).ToInt32()), 1, 3);
    RenderPatternPreview(mTilePixels, mTileRows, mTileColumns, mShiftValue, wrap, mPanX, mPanY, kPreviewSide,
                         mPreviewPixels);
    // The top byte of a canvas pixel is its selection mask, not its
    // transparency: the preview shows the colours, opaque.
    mPreviewImage.fromRawPixels(kPreviewSide, kPreviewSide, mPreviewPixels.data(), 0xFF000000u);
    // Sent once the image is filled, so whoever shows it reads the new pixels.
    mPreview.notify(nullptr);
}

// Picks the source picture and rectangle, makes the small preview tile, then asks through the
// dialog or, when recorded, goes straight on to capture. Played values are put into the same
// sources the dialog edits, so capture reads them in one way. Cancelling returns true with no
// error, because it is not a failure.
bool CapturePatternDialog::execute(bool recorded, const PatternCaptureMemory* played, std::string& error) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mNameBinding.bind(&mName, this, &CapturePatternDialog::onNameChanged, false);
    mWrapBinding.bind(&mWrap, this, &CapturePatternDialog::onWrapChanged, false);
    mShiftBinding.bind(&mShift, this, &CapturePatternDialog::onShiftChanged, false);

    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (!document) {
        error = "there is no document to capture a pattern from";
        return false;
    }
    // The source: the current layer (made an image layer first when it must
    // be), else the canvas; the rectangle: the selection's, or the whole.
    const Selection::selection_effect_target target = Selection::selection_effect(document, false);
    Picture::cruiser* current = document->selected_cruiser;
    if (target.on_layer && current && current != document) {
        if (current->kind == Picture::kCruiserGroup) {
            error = "a layer group cannot be captured as a pattern";
            return false;
        }
        if (CanvasEdit::can_flip_document(current)) {
            // A played script must not wait for an answer, so it takes the commit that is not the
            // dialog's.
            const bool committed =
                recorded ? CanvasEdit::commit_for_flip(current) : CanvasEdit::commit_to_floater_dialog(current);
            if (!committed) {
                error = "the layer was not made an image layer";
                return false;
            }
            // The commit can put another object in the layer's place, so the selected one is
            // fetched again.
            current = document->selected_cruiser;
        }
        // A layer that is not a picture gives null here, and the canvas with its own rectangle is
        // used instead.
        mSource = dynamic_cast<Picture::picture*>(current);
        mRect = document->effect_rect;
    }
    if (!mSource) {
        mSource = document;
        mRect = document->selection_rect;
    }
    // Only the source's own pixels are read.
    mRect.top = int16_t(std::max<int>(mRect.top, 0));
    mRect.left = int16_t(std::max<int>(mRect.left, 0));
    // A selection from -20 to 500 on a source 400 wide comes down to 0..400; one that lies wholly
    // outside ends with no size and is refused below.
    mRect.bottom = int16_t(std::min<int>(mRect.bottom, mSource->height));
    mRect.right = int16_t(std::min<int>(mRect.right, mSource->width));
    const int w = mRect.right - mRect.left, h = mRect.bottom - mRect.top;
    if (w <= 0 || h <= 0 || w > kLargestPatternSide || h > kLargestPatternSide) {
        error = "there is nothing to capture";
        return false;
    }
    // The preview works on this reduced tile; capture goes back to the full rectangle, so the
    // saved pattern does not suffer from the reduction.
    const TileSize tile = PatternTileSize(w, h, kTileLimit);
    mTileRows = tile.rows;
    mTileColumns = tile.columns;
    // Sized before the resampling, because WriteTileRow writes in place.
    mTilePixels.assign(std::size_t(mTileRows) * std::size_t(mTileColumns), 0);
    SourceRows in{mSource, mRect.left, w, mRect.top};
    TileRows out{&mTilePixels, mTileColumns, 0};
    // Only the reading side has a flag to test: writing goes to memory that has already been set
    // aside.
    if (Resample::resizepic(false, h, w, mTileRows, mTileColumns, ReadSourceRow, &in, WriteTileRow, &out, false, 0, 0,
                            0) != Resample::kResizeDone ||
        in.failed) {
        error = "the pattern's preview could not be made";
        return false;
    }
    // The tile is complete from here on, so the value changes that follow are allowed to draw.
    mOpen = true;
    if (played) {
        mName.setValue(played->name, nullptr);
        mWrap.setValue(std::to_wstring(played->wrapType), nullptr);
        mShift.setValue(float(played->shift), nullptr);
    }
    // Draws once in any case, since setting values that did not change draws nothing.
    renderPreview();
    if (!recorded) {
        const int answer = Content::LibraryDialogs().runDialog(L"Capture Pattern");
        mOpen = false;
        // Any answer but 1 leaves without a capture and without an error text.
        if (answer != 1) return true;
    }
    mOpen = false;
    return capture(recorded, error);
}

bool CapturePatternDialog::capture(bool recorded, std::string& error) {
    // Fetched again because the document can have been closed while the dialog was open.
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (!document) {
        error = "the document was closed";
        return false;
    }
    const std::wstring name = mName.getValue();
    TKvoStringUTF8 folderName(name);
    // The name also has to serve as a file name, so it is checked before any pixels are copied.
    if (name.empty() || !folderName.IsFolderNameCompliant()) {
        error = "a pattern needs a name that can name a file";
        return false;
    }
    const long wrapChoice = TKvoStringUTF8(mWrap.getValue()).ToInt32();
    // The preview clamps a wrong choice, but a stored pattern must carry one of the three types,
    // so here it is an error.
    if (wrapChoice < 1 || wrapChoice > 3) {
        error = "the wrap choice is not one of the three";
        return false;
    }
    const short wrapType = short(wrapChoice);
    // A value that is not finite becomes 0 before the clamp, which would let a NaN through.
    const float shift = std::clamp(std::isfinite(mShift.getValue()) ? mShift.getValue() : 0.0f, 0.0f, 1.0f);
    PatternLibrary* library = PatternLibrary::Current();
    if (!library) {
        error = "no pattern library is open";
        return false;
    }
    Memory().name = name;
    const int w = mRect.right - mRect.left, h = mRect.bottom - mRect.top;
    // The scrap belongs to this function, so each way out after this point has to dispose of it.
    // The sides fit in a short because execute has limited them.
    Picture::layer* scrap = Picture::make_picture_scrap(short(h), short(w), 0xFF000000u, false);
    if (!scrap) {
        (void)stop_alert(kOutOfMemoryAlert);
        error = "there was no memory for the pattern";
        return false;
    }
    std::vector<unsigned int> row(static_cast<std::size_t>(w));
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    // Started once before the loop, as the composited rows are read just when the canvas is the
    // source.
    if (mSource == document) layers.composite_start();
    for (int i = 0; i < h; ++i) {
        // The canvas is read with its layers composited, a layer from its own store. Row mRect.top
        // + i of the source becomes row i of the scrap.
        const bool read = mSource == document
                              ? layers.pb_get_composited(document, mRect.top + i, mRect.left, w, row.data())
                              : tile_store::get_row(mSource->pixel_db.get(), mRect.top + i, mRect.left, w, row.data());
        if (!read || !tile_store::put_row(scrap->pixel_db.get(), i, 0, w, row.data())) {
            dispose_picture_scrap(scrap);
            error = "the pattern's pixels could not be copied";
            return false;
        }
    }
    scrap->name = folderName;
    scrap->is_pattern = true;
    scrap->pattern_type = wrapType;
    // Worked out from the captured size and not from the preview tile, so the same fraction gives
    // pixels of the real pattern.
    scrap->pattern_shift = PatternShiftPixels(wrapType, shift, w, h);
    // Wrap type and shift are remembered once the pixels have been copied; the name was already
    // remembered above.
    Memory().wrapType = wrapType;
    Memory().shift = shift;

    Content::LibraryItem* item = library->GetItem(name);
    // An item of the same name is overwritten. The user is asked first, and the answer 2 keeps the
    // old one; a played script overwrites without a question.
    if (item && !recorded && caution_alert(222, 131, TKvoStringUTF8(), 2) == 2) {
        dispose_picture_scrap(scrap);
        error = "the pattern of that name was kept";
        return false;
    }
    if (!item) item = library->AddNewItem(name, L"AddedItems." + library->getDefaultExt());
    // A null item skips the save, which is why its error text is set separately below; a failed
    // save brings its own.
    const bool saved = item && SavePictureToPattern(item, scrap, error);
    dispose_picture_scrap(scrap);
    if (!saved) {
        if (!item) error = "the pattern library took no new item";
        return false;
    }
    // Recorded after the save, so a failed capture leaves no trace in a script, and before the
    // selection, so whatever selecting records comes after it.
    Script::rec_capture_pattern(wrapType, shift, name);
    library->SelectByKey(name);
    return true;
}

bool do_capture_pattern(bool recorded, const PatternCaptureMemory* played, std::string& error) {
    CapturePatternDialog dialog;
    return dialog.execute(recorded, played, error);
}

// ---- the document as the pattern

bool do_define_pattern(bool keep, short token) {
    (void)keep; // frame stacks do not apply scripts yet: nothing keeps its clone source
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (!document) return false;
    // The document itself becomes the clone source and not a copy, so later painting on it changes
    // the pattern. Type 1 is the wrap without a shift.
    MakeCloneSource(document);
    document->is_pattern = true;
    document->pattern_type = 1;
    rec_token(token);
    return true;
}

bool add_image_to_pattern_library(std::string& error) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    // True stands for nothing to report: no pattern document, a cancelled dialog, an empty name
    // and a kept item all end this way. False comes with an error text.
    if (!document || !document->is_pattern) return true;
    PatternLibrary* library = PatternLibrary::Current();
    if (!library) {
        error = "no pattern library is open";
        return false;
    }
    std::wstring name;
    {
        // The braces end the source's life once its value is taken, so the name must be read
        // before they close.
        DataBinding::DataSource<std::wstring> typed(kAddImageNameSource, utf8_to_w(document->file_name.GetUTF8()),
                                                    false);
        if (Content::LibraryDialogs().runDialog(kAddImageToPatternsLayout) != 1) return true;
        name = typed.getValue();
    }
    if (name.empty()) return true;
    if (!TKvoStringUTF8(name).IsFolderNameCompliant()) {
        error = "a pattern needs a name that can name a file";
        return false;
    }
    Content::LibraryItem* item = library->GetItem(name);
    // The answer 2 keeps the stored item, and that is not treated as an error.
    if (item && caution_alert(222, 134, TKvoStringUTF8(), 2) == 2) return true;
    if (!item) item = library->AddNewItem(name, L"AddedItems." + library->getDefaultExt());
    if (!item) {
        error = "the pattern library took no new item";
        return false;
    }
    if (!SavePictureToPattern(item, document, error)) return false;
    library->SelectByKey(name);
    return true;
}

bool toggle_pattern(bool keep) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (!document) return false;
    if (document->is_pattern) {
        // Clears the mark alone. The document remains the clone source, but CurrentPatternPicture
        // no longer finds a pattern.
        document->is_pattern = false;
        return true;
    }
    return do_define_pattern(keep, kTokenTogglePattern);
}

// ---- stored patterns

bool SavePictureToPattern(Content::LibraryItem* item, Picture::picture* source, std::string& error) {
    // Copies the picture into a temporary document, writes that to memory and hands the bytes to
    // the item with wrap, shift and icon. The source is just read and stays the caller's.
    auto* pattern = dynamic_cast<PatternItem*>(item);
    if (!pattern || !source || source->width <= 0 || source->height <= 0) {
        error = "there is no pattern item or picture";
        return false;
    }
    const int w = source->width, h = source->height;
    Picture::canvas* document = Picture::make_picture(short(h), short(w), TKvoStringUTF8(), 0xFFFFFFFFu, false, false);
    if (!document) {
        error = "there was no memory for the pattern's document";
        return false;
    }
    // Kept for the whole picture and not row by row, because the icon is made from the same pixels
    // later.
    std::vector<unsigned int> pixels(std::size_t(w) * std::size_t(h));
    bool copied = true;
    for (int y = 0; y < h && copied; ++y) {
        unsigned int* line = pixels.data() + std::size_t(y) * std::size_t(w);
        copied = tile_store::get_row(source->pixel_db.get(), y, 0, w, line);
        // The pattern keeps the colours; a document's top byte would be a selection.
        for (int x = 0; x < w; ++x) line[x] &= 0x00FFFFFFu;
        // Joined with the earlier result, so a good write cannot hide a failed read; the loop then
        // stops at the first failure.
        copied = copied && tile_store::put_row(document->pixel_db.get(), y, 0, w, line);
    }
    std::ostringstream stream(std::ios::binary);
    std::string writeError;
    FileIO::RiffWriteOptions options;
    const bool written = copied && FileIO::write_RIFF(stream, document, options, writeError);
    // Disposed of before the result is tested, so success and failure both free it.
    FileIO::dispose_document(document);
    if (!written) {
        error = copied ? "the pattern could not be written: " + writeError : "the pattern's pixels could not be read";
        return false;
    }
    const std::string bytes = stream.str();
    // The item's old data is given up only once the new bytes are complete, so a failed write
    // leaves the item as it was.
    pattern->ReleaseData();
    pattern->SetData(reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    pattern->SetWrap(source->pattern_type, source->pattern_shift);
    Platform::ImageBuffer icon;
    // The top byte was cleared above, so the icon is given an opaque one.
    icon.fromRawPixels(unsigned(w), unsigned(h), pixels.data(), 0xFF000000u);
    (void)pattern->SetIconFromImage(icon, 128);
    // Saved last, so that the stored item has its data, wrap, shift and icon together.
    pattern->Save(pattern->GetFileName());
    return true;
}

// Reads the item's stored bytes back into a new document, which the caller owns and must dispose
// of or pass on. On null the error text is set.
Picture::canvas* PatternPictureOf(Content::LibraryItem* item, std::string& error) {
    auto* pattern = dynamic_cast<PatternItem*>(item);
    unsigned long size = 0;
    const unsigned char* data = pattern ? pattern->GetData(size) : nullptr;
    if (!data || size == 0) {
        error = "the pattern holds no picture";
        return nullptr;
    }
    // The stream gets its own copy of the bytes, so reading does not depend on the item's buffer.
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    FileIO::RiffReadOptions options;
    FileIO::RiffReadResult read = FileIO::open_RIFF(stream, long(size), TKvoStringUTF8(), options);
    if (!read.document) {
        error = "the pattern's picture cannot be read: " + read.error;
        return nullptr;
    }
    Picture::canvas* document = read.document;
    // A header value that is not a number or out of range is taken as none.
    const auto inRange = [](int value, int low, int high, int otherwise) {
        return value < low || value > high ? otherwise : value;
    };
    document->is_pattern = true;
    // A type of 7 becomes 1, and an offset of 40000 becomes 0. The limits also keep both values
    // within 16 bits, so the casts do not change them.
    document->pattern_type = int16_t(inRange(pattern->wrapType, 1, 3, 1));
    document->pattern_shift = int16_t(inRange(pattern->offset, 0, 32767, 0));
    document->pattern_aux1 = document->pattern_aux2 = 0;
    // The key stands in when the item has no display name.
    const std::wstring name = pattern->GetDisplayName().empty() ? pattern->GetKey() : pattern->GetDisplayName();
    document->name = TKvoStringUTF8(name);
    return document;
}

bool check_out_pattern(std::string& error) {
    PatternLibrary* library = PatternLibrary::Current();
    Content::LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (!item) {
        error = "no pattern is selected";
        return false;
    }
    Picture::canvas* document = PatternPictureOf(item, error);
    if (!document) return false;
    // The document opens at the pattern scale (kept unscaled when the
    // scaled one cannot be made).
    const int32_t scale = Content::GetPatternScale();
    // 0x10000 is a scale of 1.0 in 16.16, so the picture is used as it was read and not resampled.
    if (scale != 0x10000)
        if (Picture::canvas* scaled = ScaledPatternPicture(document, scale)) {
            // The unscaled picture goes only after the scaled one exists; when scaling gives null,
            // the document stays valid at its own size.
            FileIO::dispose_document(document);
            document = scaled;
        }
    if (!Document::make_edit_window(document, nullptr, true)) {
        // Without a window nothing else holds the document, so it is disposed of here. After
        // success it must not be.
        FileIO::dispose_document(document);
        error = "no window could be opened for the pattern";
        return false;
    }
    // Done after the window has opened, so a failure leaves the previous clone source in place.
    MakeCloneSource(document);
    rec_token(kTokenCheckOutPattern);
    return true;
}

// ---- commands and scripts

namespace {

void CapturePatternCommand(const CMDParams&) {
    std::string error;
    // A cancelled dialog returns true, so it is not reported.
    if (!do_capture_pattern(false, nullptr, error)) Report("no pattern was captured: " + error);
}
void DefinePatternCommand(const CMDParams&) {
    (void)toggle_pattern(false);
}
void AddImageToPatternsCommand(const CMDParams&) {
    std::string error;
    if (!add_image_to_pattern_library(error)) Report("the image was not added to the patterns: " + error);
}
// Enabled while the front document is the pattern.
bool AddImageToPatternsUpdate(CMDUpdateParams& params) { return Commands::generic_with(params, {.need = {8}}); }
void CheckOutPatternCommand(const CMDParams&) {
    std::string error;
    if (!check_out_pattern(error)) Report("no pattern was checked out: " + error);
}

// The pattern's wrap type and shift pushed to their controls, and the
// pattern panel's preview read again.
constexpr short kPatternOffsetCategory = 272, kPatternTypeCategory = 276;
void ShowPatternOptions(const Picture::picture& pattern) {
    // The side the shift runs along: the width for type 2, the height for type 3. For other types
    // it is 0, which also avoids the division below.
    const int along = pattern.pattern_type == 2 ? pattern.width : pattern.pattern_type == 3 ? pattern.height : 0;
    // Turns pixels into a 16.16 fraction: 50 of a width of 200 gives 50 * 65536 / 200 = 16384, a
    // quarter.
    const int32_t offset = along > 0 ? int32_t((int64_t(uint16_t(pattern.pattern_shift)) << 16) / along) : 0;
    // The control counts the types from 0 and the picture from 1; the lower bound keeps an unset
    // type of 0 from becoming -1.
    update_short_dispatcher(kPatternTypeCategory, short(std::max(0, pattern.pattern_type - 1)), false);
    update_fixed_dispatcher(kPatternOffsetCategory, offset, false);
    Palettes::PatternPalette::Instance()->updatePreview();
}

// The installed pattern's size (at the pattern scale) in the pattern panel.
void ShowPatternSize(const Picture::picture& pattern) {
    Palettes::PatternPalette* panel = Palettes::PatternPalette::Instance();
    panel->setDisplayRows(pattern.width);
    panel->setDisplayColumns(pattern.height);
    panel->updatePreview();
}

// Declared ahead because PatternScripts calls it, while its body needs the installer defined
// further down.
bool SetPatternScaleAndReinstall(int32_t scale, bool record);

// Holds no state, so the palette functions below can make a temporary one and share patternOptions
// with the scripts.
class PatternScripts : public Script::IPatternScriptHost {
public:
    bool capturePattern(short wrapType, float shift, const std::wstring& name) override {
        PatternCaptureMemory played;
        played.name = name;
        played.wrapType = wrapType;
        played.shift = shift;
        std::string error;
        // Run as recorded: the values come from the script, no dialog opens and an item of the
        // same name is replaced.
        if (do_capture_pattern(true, &played, error)) return true;
        Report("the script's pattern was not captured: " + error);
        return false;
    }
    bool definePattern(bool keep) override { return do_define_pattern(keep, kTokenDefinePattern); }
    bool togglePattern() override { return toggle_pattern(false); }
    bool checkOutPattern() override {
        std::string error;
        if (check_out_pattern(error)) return true;
        Report("the script's pattern was not checked out: " + error);
        return false;
    }
    bool patternScale(int32_t scale) override { return SetPatternScaleAndReinstall(scale, true); }
    bool patternOptions(short type, int32_t offset) override {
        Picture::picture* pattern = CurrentPatternPicture();
        // Types arrive counted from 0 here and are stored counted from 1, so 0..2 becomes 1..3.
        if (!pattern || type < 0 || type > 2) return false;
        pattern->pattern_type = int16_t(type + 1);
        const int along = type == 1 ? pattern->width : type == 2 ? pattern->height : 0;
        // The fraction is held to 0..1 and rounded to pixels: 32768 along a height of 301 gives
        // 150.5, stored as 151. Type 0 has no side, so its shift becomes 0.
        pattern->pattern_shift = int16_t((int64_t(std::clamp(offset, 0, 65536)) * along + 0x8000) >> 16);
        ShowPatternOptions(*pattern);
        return true;
    }
};

// The pattern chosen in a pattern library: its picture, at the pattern
// scale, is kept while it is installed and is the wrapping clone source;
// choosing it again at the same scale while it is still the clone source
// changes nothing.
class LibraryPatternInstaller final : public Content::IPatternInstaller {
public:
    void install(Content::Pattern& item, bool keepCloneSource) override {
        // A pattern that could not be installed (reported) changes neither
        // the fill source nor the recording.
        if (!installPicture(item, keepCloneSource)) return;
        // Cloning becomes the fill once the picture is in place, so a fill chosen next uses this
        // pattern.
        Selection::external_set_fill_with(Selection::kFillWithClone);
        if (PatternLibrary* library = PatternLibrary::Current())
            if (library == item.GetLibrary()) Script::rec_pattern_change(library->GetKey(), item.GetKey());
    }
    // Builds and installs the item's picture at the pattern scale; false
    // when it has none (the current pattern stays).
    bool installPicture(Content::Pattern& item, bool keepCloneSource) {
        ORVELLA_ASSERT_MAIN_THREAD();
        (void)keepCloneSource; // frame stacks do not apply scripts yet: nothing keeps its clone source
        const std::wstring id = item.GetUniqueId();
        const int32_t scale = Content::GetPatternScale();
        // Compares with the scale that was asked for, so a pattern that could not be scaled is not
        // tried again at the same scale. If something else has become the clone source, the
        // picture is built anew.
        if (mPicture != nullptr && id == mId && scale == mScale && Picture::clone_source == mPicture) return true;
        std::string error;
        Picture::canvas* picture = PatternPictureOf(&item, error);
        if (picture == nullptr) {
            Report("the pattern was not installed: " + error);
            return false;
        }
        // The item's scaled size is the pattern scale (16.16) times its own
        // size; a picture that could not be scaled serves at its own size and
        // says so.
        const int64_t height = picture->height, width = picture->width;
        int32_t used = scale;
        if (scale != 0x10000) {
            if (Picture::canvas* scaled = ScaledPatternPicture(picture, scale)) {
                FileIO::dispose_document(picture);
                picture = scaled;
            } else {
                Report("the pattern could not be scaled: it is installed at its own size");
                used = 0x10000;
            }
        }
        // Sizes in 16.16: a height of 300 at scale 0x8000 gives 9830400, which is 150.0. The
        // 64-bit product is capped, as a height of 8192 at scale 4 would already exceed 32 bits.
        item.scaledHeight = int32_t(std::min<int64_t>(int64_t(used) * height, INT32_MAX));
        item.scaledWidth = int32_t(std::min<int64_t>(int64_t(used) * width, INT32_MAX));
        // The new picture becomes the clone source before the old one is released. Then release
        // finds that the old one is no longer in use, and there is no moment without a clone
        // source.
        MakeCloneSource(picture);
        release();
        mPicture = picture;
        mId = id;
        mScale = scale;
        ShowPatternOptions(*picture);
        ShowPatternSize(*picture);
        return true;
    }
    // The installed pattern's picture, whether or not it is the clone source now.
    Picture::picture* installed() const { return mPicture; }
    // The kept picture goes (no longer the clone source).
    void release() {
        if (mPicture == nullptr) return;
        // The shared pointer is cleared and the change announced before the picture is freed, so
        // nobody is left pointing at it.
        if (Picture::clone_source == mPicture) {
            Picture::clone_source = nullptr;
            Registered<Picture::IMediaState>::get().clone_source_changed();
        }
        FileIO::dispose_document(mPicture);
        mPicture = nullptr;
        mId.clear();
    }

private:
    // Owned by the installer, from a successful installPicture until release.
    Picture::canvas* mPicture = nullptr;
    std::wstring mId;
    int32_t mScale = 0x10000;
};

// What the pattern commands keep while the program runs: the pattern
// installed from the library and the values of the last capture (afresh at
// each start-up).
struct PatternCommandsState {
    LibraryPatternInstaller installer;
    PatternCaptureMemory lastCapture;
};

PatternCommandsState& PatternCommandsOfProgram() {
    // The shell parts own the state; Installer and Memory both reach into this one object.
    return TheShellParts().held<PatternCommandsState>();
}

LibraryPatternInstaller& Installer() { return PatternCommandsOfProgram().installer; }
// Declared near the top because the capture code there needs it before the state type is defined.
PatternCaptureMemory& Memory() { return PatternCommandsOfProgram().lastCapture; }

// The pattern the clone-source panel and the picture model turn to when the
// current pattern is to be the clone source again.
class PatternMediaState final : public Picture::ForwardingMediaState {
public:
    Picture::picture* GetCurrentPatternFromLibrary() override { return Installer().installed(); }
    // The installed pattern, or else the one selected in the current pattern
    // library, installed now.
    Picture::picture* InstallCurrentPattern() override {
        // Calls installPicture and not install, so bringing the pattern back neither changes the
        // fill source nor writes to the recording.
        LibraryPatternInstaller& installer = Installer();
        if (installer.installed() == nullptr)
            if (PatternLibrary* library = PatternLibrary::Current())
                if (auto* item = dynamic_cast<Content::Pattern*>(library->GetSelected(false)))
                    // A picture that cannot be installed is reported there and
                    // leaves none installed, which the caller sees.
                    (void)installer.installPicture(*item, false);
        // Null when no library is open, nothing is selected or the item has no readable picture.
        return installer.installed();
    }
    void set_clone_to_pattern(Picture::picture* pattern) override {
        // A pattern that is already the clone source is left alone; setting it again would move
        // the clone points back to its corners.
        if (pattern != nullptr && pattern != Picture::clone_source) MakeCloneSource(pattern);
    }
};

void InstallPatternMediaState() {
    PatternMediaState& media = TheShellParts().held<PatternMediaState>();
    Picture::ForwardingMediaState::install(media);
}

// The pattern functions of the Patterns palette: the wrap type (0 rectangular,
// 1 rows shifted, 2 columns shifted) and the shift as a 16.16 fraction of the
// tile's width or height, on the current pattern picture.
using Zantiq::Orvella::Commands::ItemNames::command_number;
constexpr short kSetPatternOffset = command_number("Set Pattern Offset"),
                kSetPatternScale = command_number("Set Pattern Scale"),
                kSetPatternType = command_number("Set Pattern Type");
constexpr short kPatternScaleCategory = 275;
constexpr short kPatternScaleParameter = 76;

// The pattern scale (16.16) set and the selected pattern installed again at
// it, keeping the wrap type and the offset as a fraction of the side it
// shifts along; recorded unless `record` is off. False for a scale out of
// 1/65536..4.
bool SetPatternScaleAndReinstall(int32_t scale, bool record) {
    if (scale <= 0 || scale > 0x40000) return false;
    // An unchanged scale returns before anything is installed or recorded.
    if (scale == Content::GetPatternScale()) return true;
    // The values are taken from the old picture now, because installing can free it.
    Picture::picture* before = CurrentPatternPicture();
    const short wrapType = before ? before->pattern_type : 1;
    const int along = !before ? 0 : wrapType == 2 ? before->width : wrapType == 3 ? before->height : 0;
    // Kept as a fraction, since the pixel count changes with the scale.
    const int32_t fraction = along > 0 ? int32_t((int64_t(uint16_t(before->pattern_shift)) << 16) / along) : 0;
    // Set before the installation, which reads the scale from there.
    Content::SetPatternScale(scale);
    update_fixed_dispatcher(kPatternScaleCategory, scale, false);
    PatternLibrary* library = PatternLibrary::Current();
    auto* item = library ? dynamic_cast<Content::Pattern*>(library->GetSelected(false)) : nullptr;
    if (item && Installer().installPicture(*item, false))
        if (Picture::picture* pattern = CurrentPatternPicture()) {
            // The freshly built picture has the item's stored wrap type and shift, so the ones in
            // use before are put back.
            pattern->pattern_type = wrapType;
            const int side = wrapType == 2 ? pattern->width : wrapType == 3 ? pattern->height : 0;
            // A shift of 50 on a width of 200 was kept as 16384; at half the size the width is 100
            // and the shift becomes 25.
            pattern->pattern_shift = int16_t((int64_t(fraction) * side + 0x8000) >> 16);
            ShowPatternOptions(*pattern);
            ShowPatternSize(*pattern);
        }
    // Recorded even if no pattern was installed, since the scale itself has changed.
    if (record) rec_long_parameter_change(kPatternScaleParameter, scale);
    return true;
}

void SetCurrentPatternType(short type) {
    Picture::picture* pattern = CurrentPatternPicture();
    if (pattern == nullptr || type < 0 || type > 2) return;
    // The present shift is measured against the old type's side and then applied to the new one:
    // 50 of a width of 200 becomes 30 of a height of 120. From type 1 there is no side, so the
    // shift starts at 0.
    const int along = pattern->pattern_type == 2 ? pattern->width : pattern->pattern_type == 3 ? pattern->height : 0;
    const int32_t offset = along > 0 ? int32_t((int64_t(uint16_t(pattern->pattern_shift)) << 16) / along) : 0;
    PatternScripts().patternOptions(type, offset);
}

void SetCurrentPatternOffset(int32_t offset) {
    Picture::picture* pattern = CurrentPatternPicture();
    if (pattern == nullptr) return;
    // The stored type counts from 1 and patternOptions expects it from 0.
    PatternScripts().patternOptions(short(pattern->pattern_type - 1), offset);
}

} // namespace

void RecordPatternOptions(session_channel* channel) {
    const Picture::picture* pattern = CurrentPatternPicture();
    // Without a current pattern nothing is written to the channel.
    if (!pattern) return;
    const int along = pattern->pattern_type == 2 ? pattern->width : pattern->pattern_type == 3 ? pattern->height : 0;
    // Written as a fraction of the side and not in pixels, so it does not depend on the pattern's
    // size.
    const int32_t offset = along > 0 ? int32_t((int64_t(uint16_t(pattern->pattern_shift)) << 16) / along) : 0;
    Script::rec_pattern_options_direct(channel, pattern->pattern_type, offset);
}

void ReleaseLibraryPattern() {
    // If the kept picture is still the clone source, this leaves the program without one.
    Installer().release();
}

void AttachPatternCommands() {
    // Starts from default values, so a capture remembered from an earlier start-up in the same
    // process does not carry over.
    Memory() = PatternCaptureMemory();
    // The hosts are set before the script and menu entries that lead to them are attached.
    Script::PatternScriptHost::set(&TheShellParts().held<PatternScripts>());
    Content::PatternInstaller::set(&Installer());
    InstallPatternMediaState();
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    // The type arrives as a plain number, while the offset and the scale below arrive as 16.16
    // values.
    actions.attach(kSetPatternType, [](const Commands::PaletteCall& call) { SetCurrentPatternType(short(call.value)); });
    actions.attach(kSetPatternOffset, [](const Commands::PaletteCall& call) { SetCurrentPatternOffset(call.fixed); });
    actions.attach(kSetPatternScale,
                   [](const Commands::PaletteCall& call) { (void)SetPatternScaleAndReinstall(call.fixed, true); });
    Script::AttachPatternScripts();
    Script::AttachPatternLibraryScripts();
    attach_command("MenuPatternPal|Capture_Pattern", &CapturePatternCommand, nullptr);
    attach_command("MenuPatternPal|Define_Pattern", &DefinePatternCommand, nullptr);
    attach_command("MenuPatternPal|Check_Out_Pattern", &CheckOutPatternCommand, nullptr);
    attach_command("MenuPatternPal|Add_Image_To_Library", &AddImageToPatternsCommand, &AddImageToPatternsUpdate);
}

} // namespace Zantiq::Orvella::App
