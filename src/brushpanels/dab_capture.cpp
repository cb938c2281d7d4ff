// Dab capture from the selection rectangle, its menu command and its script face.
#include "brushpanels/dab_capture.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/variant_files.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/dab_capture.h"
#include "brushparams/pen_picture.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::BrushPanels {

namespace {

constexpr int32_t kCapturedDabType = 4;
// A mask for one bit of dab_flags, while the 4 above is a whole dab_type value; the two numbers
// are equal but belong to different fields.
constexpr int32_t kPenPictureDabFlag = 4;

void WarnLayerTargeted() {
    const std::wstring text =
        Platform::String::Table::instance()->getString(L"Capture Warning Dialog", L"warning");
    // Without a presenter the default logs the text.
    (void)Resources::AlertPresenterSlot::get().showMessage(text, 1);
}

// The rectangle a selection carries: the rectangle selection's own, or an
// oval's bounds (the oval is held as a mask inside the rectangle it was
// drawn in). A path selection, or a mask reaching outside the rectangle
// kept, carries none.
bool SelectionRectangle(const Picture::canvas* c, Rect& out) {
    bool rectangle = false;
    if (!Selection::is_selection(c, &rectangle)) return false;
    // Written for a selection of any kind, even when the result is then false, so a caller may use
    // the rectangle only after true.
    out = c->selection_rect;
    if (rectangle) return true;
    const Rect& r = c->selection_rect;
    const Rect& b = c->selection_bounds;
    if (c->has_path_selection || !c->has_mask_selection || r.right <= r.left || r.bottom <= r.top) return false;
    // Touching edges count as inside. With a rectangle from 10 to 60 across, mask bounds from 10
    // to 60 pass, but bounds reaching 61 fail.
    return b.top >= r.top && b.left >= r.left && b.bottom <= r.bottom && b.right <= r.right;
}

// The canvas may be null here; CapturePenPicture answers that with no_canvas.
void CMDCaptureBrush(const CMDParams&) { (void)CapturePenPicture(Picture::canvas::GetCanvasMainBuffer()); }

} // namespace

// Works in two stages. Everything that can fail comes first, up to make_pen_picture, so the
// brush's dab type and flags change only once a picture exists. After that the picture is stored,
// the brush is switched to it and rebuilt, and then the cache, interface and variant preview are
// brought up to date.
CaptureOutcome CapturePenPicture(Picture::canvas* c) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return CaptureOutcome::no_canvas;
    if (Selection::is_floating(c)) {
        WarnLayerTargeted();
        return CaptureOutcome::layer_targeted;
    }
    Rect area;
    if (!SelectionRectangle(c, area)) return CaptureOutcome::no_rectangle;

    std::vector<uint8_t> picture;
    int16_t side = 0;
    switch (BrushParams::make_pen_picture(*c, area, picture, side)) {
    case BrushParams::CaptureResult::done: break;
    case BrushParams::CaptureResult::no_memory:
        // This failure also gives up the picture stored earlier, whereas read_failed below keeps
        // it.
        BrushParams::PenPicture::ZapPenPicture();
        stop_alert(kOutOfMemoryAlert);
        return CaptureOutcome::no_memory;
    case BrushParams::CaptureResult::read_failed:
        LogAlertMessage(L"The selected pixels could not be read; the dab was not captured.");
        return CaptureOutcome::read_failed;
    }
    // The one side length serves as both width and height, since the captured picture is square.
    // The pixels are moved into the store, so the local vector must not be read after this.
    BrushParams::PenPicture::SetPenPicture(std::move(picture), side, side);

    Brush::ChosenBrush::get().choose([](BrushDef::BrushDefinition& b) { b.dab_type = kCapturedDabType; }, false);
    Registered<IBrushControls>::get().invalidate_brush_ghost();
    // Clears the one bit in the built definition and leaves the others: flags of 7 become 3. The
    // definition itself was changed by the choose call above.
    Brush::ChosenBrush::get().change(
        [](Brush::ActiveBrush& b) { b.built_bdef.dab_flags &= ~kPenPictureDabFlag; }, false);
    (void)standard_build_test(true, true);
    BrushLib::update_brush_cache(true);
    reset_interface();
    BrushLib::UpdateCurrentBrushVariantPreview(true);
    // Recorded last, so a capture that stopped early leaves no line in a recorded session.
    rec_token(kCaptureBrushToken);
    return CaptureOutcome::captured;
}

namespace {

const Script::TokenDescriptor<Script::NoValues> kCaptureBrushLine =
    Script::BareLine(kCaptureBrushToken, "capture_brush");

// Without a document or a rectangle nothing changes and the playback goes on.
bool PlayCaptureBrush() {
    (void)CapturePenPicture(Picture::canvas::GetCanvasMainBuffer());
    return true;
}

} // namespace

bool proc_capture_brush(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kCaptureBrushLine, PlayCaptureBrush, request, channel, header, text);
}

void attach_dab_capture() {
    attach_command("MenuFile|Capture_Dab", &CMDCaptureBrush, &CMDNoDocumentUpdate);
    // The procedure is attached by name, the same name that kCaptureBrushScriptLine carries, so
    // the two must be changed together.
    attach_script_handler("proc_capture_brush", proc_capture_brush);
}

} // namespace Zantiq::Orvella::BrushPanels
