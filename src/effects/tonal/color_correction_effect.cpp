// The Correct Colours effect: each run performs the dialog's request on the
// record's curves and previews their tables; the record step applies the
// tables with undo and writes the "correct_colors" token.
#include "effects/tonal/color_correction_effect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/tonal/transfer_correction.h"
#include "imaging/transfer_tables.h"
#include "masks/channel_view.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/services/app_services.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the automatic points: string list 1, entry 167.
constexpr short kAutomaticPointsList = 1, kAutomaticPointsTitle = 167;

// The menu bar and the palette menus are disabled while a run works on the
// curves; a cancel enables them again.
void CorrectionMenuState(bool modal) {
    if (auto* services = _AppServices()) services->modal_menu_state(modal);
}

// While a run works with a canvas channel being edited, the canvas shows that
// channel alone; the usual view comes back when the run ends.
class CorrectionChannelView {
public:
    CorrectionChannelView() {
        const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        // The result is kept because the destructor must undo only a view this object turned on; a
        // null canvas counts as no channel being edited.
        mShown = c != nullptr && Masks::edited_mask_kind(c) == 2;
        if (mShown) Masks::temp_view_mask(true);
    }
    ~CorrectionChannelView() {
        if (mShown) Masks::temp_view_mask(false);
    }
    // A copy would end the temporary view a second time, and early if it died first.
    CorrectionChannelView(const CorrectionChannelView&) = delete;
    CorrectionChannelView& operator=(const CorrectionChannelView&) = delete;

private:
    bool mShown = false;
};

} // namespace

ColorCorrectionArguments::ColorCorrectionArguments() {
    for (auto& c : curves) Imaging::set_unit_curve(c);
}

bool ParamsIsValid(const ColorCorrectionArguments* args) {
    // A NaN fails both comparisons, so it is refused without a test of its own.
    return args != nullptr && args->contrastValue >= -1.0 && args->contrastValue <= 1.0;
}

bool rec_color_correction(const Imaging::CorrectionTables& tables) {
    ICorrectionTransfer& transfer = CorrectionTransfer::get();
    switch (transfer.apply(tables, kColorCorrectionToken)) {
    case ICorrectionTransfer::Applied::applied: break;
    case ICorrectionTransfer::Applied::cancelled:
        // The user stopped it: nothing is recorded and the preview stays.
        aborted = false;
        return false;
    case ICorrectionTransfer::Applied::unavailable: return false;
    }
    // The token is written only once the tables have been applied, so a cancelled or unavailable
    // application leaves no line in a recording.
    put_correct_colors_token(nullptr, tables);
    // The target's pixels now carry the change; with the preview tables still in place the display
    // would show it twice.
    transfer.reset();
    return true;
}

bool do_brightness_contrast(IEffectArguments& args, const Rect& area, bool maskBySelection, int brightness,
                            int contrast) {
    Imaging::CorrectionCurves curves;
    for (auto& c : curves) Imaging::set_unit_curve(c);
    Imaging::CorrectionCurve& master = curves[Imaging::kCurveMaster];
    // The clamp comes before the narrowing: 65546 cast first would wrap to 10, while here it
    // becomes 100.
    master.brightness = int16_t(std::clamp(brightness, 0, 100));
    master.contrast = int16_t(std::clamp(contrast, 0, 100));
    // The two numbers have no effect on the tables until this turns them into the master curve's
    // levels.
    Imaging::set_bc_curve(master);
    const Imaging::CorrectionTables made = Imaging::correction_tables(curves);
    Imaging::TransferTables tables;
    Imaging::TransferTables::Table* into[4] = {&tables.red, &tables.green, &tables.blue, &tables.alpha};
    for (size_t i = 0; i < 4; ++i) std::copy(made.table[i].begin(), made.table[i].end(), into[i]->begin());
    return pass_tonal_rows(
        args, area, maskBySelection,
        [&tables](uint32_t* row, int n) { Imaging::transfer_pixels(tables, row, row, n); }, TonalPassProgress{});
}

void ColorCorrectionWindow::run(ColorCorrectionArguments& args, const Rect* rect) {
    // The channel indexes the four curves, so a bad one leaves before the menus or the channel
    // view are touched.
    if (args.channel < 0 || args.channel > Imaging::kCurveMaster) return;
    // A named local, so that the view lasts through the preview at the end and is restored on
    // every return below.
    const CorrectionChannelView channelView;
    Imaging::CorrectionCurve& current = args.curves[size_t(args.channel)];
    if (args.request == kCorrectionCancel) {
        for (auto& c : args.curves) Imaging::set_unit_curve(c);
        mEditor.end_drag();
        // The kept tables go back too, since the record step applies them and not the curves.
        mTables = Imaging::CorrectionTables::identity();
        CorrectionTransfer::get().reset();
        CorrectionMenuState(false);
        return;
    }
    CorrectionMenuState(true);
    // Cleared on each run, so that a colour handed back earlier is not taken again by the dialog.
    args.takeCurrentColour = false;
    switch (args.request) {
    case kCorrectionPointer: pointerStep(args); break;
    case kCorrectionAutomatic: automaticPoints(args, rect); break;
    case kCorrectionBlackPoint:
    case kCorrectionWhitePoint: {
        // A reference into the editor: the chosen point outlives this run and is there when the
        // other one is set.
        uint32_t& point = args.request == kCorrectionBlackPoint ? mEditor.blackPoint : mEditor.whitePoint;
        // With Option held the stored point is handed out and the curves stay as they are;
        // otherwise the current colour becomes the point.
        if (args.optionKey) {
            args.currentColour = point;
            args.takeCurrentColour = true;
        } else {
            // The top byte is dropped to keep the 0RGB form: 0xFF102030 is stored as 0x00102030.
            point = args.currentColour & 0x00FFFFFFu;
            Imaging::draw_black_white_points(args.curves, mEditor.blackPoint, mEditor.whitePoint);
        }
        break;
    }
    case kCorrectionContrast:
    case kCorrectionBrightness: Imaging::set_bc_curve(current); break;
    default:
        // Request 4 ends the drag and leaves the curves alone, 26 recomputes the splines of all
        // four curves, and -1 does neither and goes straight to the rebuild below.
        if (args.request >= kCorrectionEndDragFirst && args.request <= kCorrectionEndDragLast) mEditor.end_drag();
        if (args.request >= kCorrectionFirstTone && args.request <= kCorrectionLastTone)
            for (auto& c : args.curves) Imaging::spline_update(c);
        break;
    }
    // Every request but a cancel ends here. The tables are kept as well as previewed, so that the
    // record step applies what was last shown.
    mTables = Imaging::correction_tables(args.curves);
    CorrectionTransfer::get().preview(mTables);
}

void ColorCorrectionWindow::pointerStep(ColorCorrectionArguments& args) {
    if (args.dragPhase < 0) return;
    Imaging::CorrectionCurve& c = args.curves[size_t(args.channel)];
    const int16_t phase = args.dragPhase == 0 ? Imaging::CurveEditor::kDown : Imaging::CurveEditor::kDrag;
    // The pointer is on the control: outside it, held to its edges.
    const int x = std::clamp(int(int16_t(args.pointX)), 0, 255), y = std::clamp(int(int16_t(args.pointY)), 0, 255);
    switch (args.method) {
    case kCorrectByCurve:
        if (args.pressed) args.pressLevel = mEditor.drag(c, phase, x, y, int(int16_t(args.radius)));
        break;
    case kCorrectFreehand: mEditor.freehand(c, phase, x, y, args.shiftKey); break;
    case kCorrectBySpline:
        if (!args.pressed) break;
        if (phase == Imaging::CurveEditor::kDown) {
            // The -1 means that no point is picked yet. A negative answer clears `pressed`, so
            // later steps of this drag stop at the test above; a hit is remembered and passed back
            // on each step.
            const int16_t hit = mEditor.spline(c, phase, x, y, -1);
            if (hit < 0) args.pressed = false;
            else args.pickedPoint = hit;
        } else {
            mEditor.spline(c, phase, x, y, args.pickedPoint);
        }
        break;
    default: break;
    }
}

void ColorCorrectionWindow::automaticPoints(ColorCorrectionArguments& args, const Rect* rect) {
    RIP::IPictureDatabase* db = args.targetDatabase();
    // An empty rectangle would give a zero height to divide by; the curves then stay unchanged,
    // though the caller still previews them.
    if (db == nullptr || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
    const int width = rect->right - rect->left;
    std::vector<unsigned int> row(static_cast<size_t>(width));
    Imaging::ChannelHistograms h;
    // The count reports its progress; a stop asked for is not acted on.
    std::wstring title;
    (void)GetIndexString(title, kAutomaticPointsList, kAutomaticPointsTitle);
    wk_start(title);
    const int height = rect->bottom - rect->top;
    // Progress runs in 65536ths: row 100 of 200 gives 32768. The product is taken in 64 bits
    // because it passes the 32-bit range from row 32768 on.
    for (int y = rect->top; y < rect->bottom; ++y) {
        (void)wk_fraction(int(int64_t(y - rect->top) * 65536 / height), false);
        // A failed read closes the progress and drops the partial counts, leaving points and
        // curves as they were.
        if (!tile_store::get_row(db, y, rect->left, width, row.data())) {
            wk_done();
            return;
        }
        // A pixel 0x00102030 counts once at red 16, green 32 and blue 48.
        for (const unsigned int p : row) {
            ++h.count[0][(p >> 16) & 0xFF];
            ++h.count[1][(p >> 8) & 0xFF];
            ++h.count[2][p & 0xFF];
        }
        // The total counts pixels, not channel samples: 100 by 50 gives 5000.
        h.total += width;
    }
    wk_done();
    Imaging::automatic_points(h, mEditor.blackPoint, mEditor.whitePoint);
    // Both points are redrawn from the editor, where a later black or white point request finds
    // them.
    Imaging::draw_black_white_points(args.curves, mEditor.blackPoint, mEditor.whitePoint);
}

bool ColorCorrectionEffect::acceptsArguments(const IEffectArguments* args) {
    return ParamsIsValid(ColorCorrectionArguments::of(args));
}

bool ColorCorrectionEffect::execute(IEffectArguments* args, Rect* rect, bool, bool, bool) {
    auto* a = ColorCorrectionArguments::of(args);
    if (!ParamsIsValid(a)) return false;
    mWindow.run(*a, rect);
    return true;
}

void ColorCorrectionEffect::finalize() { CorrectionMenuState(false); }

// The record passed in is ignored: the tables come from the last run, and are the identity after a
// cancel or before any run.
bool ColorCorrectionEffect::record(IEffectArguments*) { return rec_color_correction(mWindow.tables()); }

} // namespace Zantiq::Orvella::Effects
