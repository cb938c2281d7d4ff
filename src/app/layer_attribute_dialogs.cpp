/*
 * Runs the dialogs that edit a layer's name, place, note and kind-specific settings, and the one
 * for the document's file information. Each layer command refreshes the layer's bounds, copies its
 * values into locals and passes them to a dialog object, which shows them through data sources and
 * writes them back only on OK. The command then applies name, place and note as one undoable
 * operation, and after that the settings of its own kind. Liquid-ink settings are also recorded as
 * a script line, which is played back here onto the current layer.
 */
#include "app/layer_attribute_dialogs.h"

#include "app/framework_dialogs.h"
#include "brush/engine/chosen_brush.h"
#include "commands/command_table.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_responders.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layer_bounds.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "wet/liquid_ink_layer.h"
#include "wet/water_color_layer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace Zantiq::Orvella::App {

namespace {

constexpr short kLiquidInkOptionsToken = kLiquidInkOptionsScriptLine.token;
constexpr short kNameTooLongAlert = 596;
constexpr short kThresholdLabel = 640, kAmountLabel = 641;

// The lookup's result is dropped, so a text that cannot be found is not reported from here.
TKvoStringUTF8 IndexedText(short list, short index) {
    std::wstring text;
    (void)GetIndexString(text, list, index);
    return TKvoStringUTF8(text);
}

// A float field's value as a whole pixel, toward zero (held to 16 bits).
short PixelOf(float v) {
    // The value is held to the range before the cast, because converting a float that does not fit
    // a short is undefined. So -3.7 gives -3, 40000 gives 32767, and NaN or an infinity gives 0.
    if (!std::isfinite(v)) return 0;
    return short(std::clamp(std::trunc(double(v)), -32768.0, 32767.0));
}

// std::clamp would let a NaN through, since every comparison with it is false. Anything not
// finite, positive infinity included, becomes `least`.
float Held(float v, float least, float most) { return std::isfinite(v) ? std::clamp(v, least, most) : least; }

// ---- the line "liquid_ink_options"

struct InkOptionsLine {
    float threshold = 0.0f, amount = 0.0f;
};

// Built inside a lambda so that the length check can be set after the fields while the finished
// descriptor stays const. The ranges are the ones LiquidLayerDialog holds its values to, so a line
// recorded from the dialog lies within them.
const Script::TokenDescriptor<InkOptionsLine> kInkOptionsLine = [] {
    Script::TokenDescriptor<InkOptionsLine> d{
        kLiquidInkOptionsToken,
        "liquid_ink_options",
        {
            {"threshold", &InkOptionsLine::threshold, {kInkThresholdLeast, kInkThresholdMost},
             {kInkThresholdLeast, kInkThresholdMost}, "%2.5f",
             Script::FloatValue(kThresholdLabel, kInkThresholdLeast, kInkThresholdMost)},
            {"amount", &InkOptionsLine::amount, {0, kInkAmountMost}, {0, kInkAmountMost}, "%2.5f",
             Script::FloatValue(kAmountLabel, 0.0f, kInkAmountMost)},
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

// The current layer of the main document, when it is a liquid-ink layer.
liquid_ink_layer* CurrentInkLayer() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr || c->selected_cruiser->kind != Picture::kCruiserLiquidInk) return nullptr;
    // The kind is only a mark on the layer; the cast still gives null when the object is of
    // another type, and the caller tests for that.
    return dynamic_cast<liquid_ink_layer*>(c->selected_cruiser);
}

// Draws the ink's image again from its planes after a settings change; a
// layer that cannot be drawn (its planes or buffers: memory) keeps its last
// image, and the user is told.
void RedrawInkImage(liquid_ink_layer* ink) {
    if (!ink->m2d_draw_R(nullptr)) (void)stop_alert(kOutOfMemoryAlert);
}

// Played without a liquid-ink layer current, the line changes nothing.
bool PlayInkOptions(const InkOptionsLine& line) {
    if (liquid_ink_layer* ink = CurrentInkLayer()) {
        ink->threshold = line.threshold;
        ink->amount = line.amount;
        RedrawInkImage(ink);
    }
    // True in either case: a line that finds no ink layer does not count as a failure.
    return true;
}

void RedrawLayerArea(Picture::canvas* c, Picture::cruiser* item, Rect* area = nullptr) {
    Registered<Picture::ISelections>::get().inval_floating_selection(c, item, area);
}

// The layer's bounds from its pixels, so that the dialog shows where it is.
// The bounds it had come back: pixels beyond the new ones leave the screen
// where the layer moves away from them.
Rect RecomputeBounds(Picture::cruiser* item) {
    // Copied first, because the recomputation overwrites the bounds. For an item that is not a
    // Picture::layer nothing is recomputed, and the result equals its present bounds.
    const Rect before = item->bounds;
    if (auto* l = dynamic_cast<Picture::layer*>(item)) recompute_mask_bounds(l, false);
    return before;
}

// Renames, moves and notes the layer in one undo step (recorded as
// "floating_name_and_options") through the layers panel's data source.
void ApplyNamePositionNote(Picture::canvas* c, Picture::cruiser* item, const TKvoStringUTF8& name, short top, short left,
                           std::optional<TKvoStringUTF8> note, Rect shownBefore) {
    // Compared before the operation runs: afterwards the item already stands at the new place and
    // no move would be seen.
    const bool moves = top != item->bounds.top || left != item->bounds.left;
    LayerOps::SetNameAndAttributes operation(c, item, name, top, left, std::move(note));
    // Without a layers data source the operation is called directly, so the change is made even
    // when no panel is there to carry it.
    if (DataBinding::LayersDataSource* source = LayerOps::OrvellaLayersDataSource())
        (void)source->PerformOperation(operation);
    else
        (void)operation(nullptr);
    if (moves) RedrawLayerArea(c, item, &shownBefore);
}

void GetInfoCommand(const CMDParams&) { (void)get_picture_info(); }

} // namespace

// ---------------------------------------------------------------- the shared base

LayerDialog::LayerDialog() : noteCaption(IndexedText(25, 9)) {
    noteLabel.setValue(std::wstring(noteCaption.GetUTF8() ? utf8_to_w(noteCaption.GetUTF8()) : std::wstring()), nullptr);
    mNameBinding.bind(&name, this, &LayerDialog::onNameFilterChanged, false);
}

// Keeps OK in step with the name's length while the dialog is up. Changes made while `mShown` is
// false, such as run() filling in the first values, are passed over, so opening a dialog raises no
// alert from here.
void LayerDialog::onNameFilterChanged(const DataBinding::IDataSource* source) {
    if (source != &name || !mShown) return;
    const unsigned long length = name.getValue().Length();
    if (length == 0) {
        okEnabled.setValue(false, nullptr);
        return;
    }
    if (length <= kLayerNameMost) {
        okEnabled.setValue(true, nullptr);
        return;
    }
    // Said once each time the name grows past the limit.
    if (okEnabled.getValue()) {
        // okEnabled doubles as the memory of whether the last name fitted. The first character
        // past the limit finds it true and raises the alert; the next finds it false and stays
        // silent until the name has been valid again.
        std::wstring text = Platform::String::Table::instance()->getString(L"Str#", L"1_596");
        if (const size_t at = text.find(L"%d"); at != std::wstring::npos)
            text.replace(at, 2, std::to_wstring(kLayerNameMost));
        (void)stop_alert(1, kNameTooLongAlert, TKvoStringUTF8(text), 0);
    }
    okEnabled.setValue(false, nullptr);
}

// Only a result of 1 is OK; whatever else comes back counts as a cancel.
bool LayerDialog::showModal(const wchar_t* layout) { return App::RunFrameworkDialogOr(layout, 0) == 1; }

// Fills the shared data sources, shows the window and copies the edited values back. The arguments
// are in and out: on a cancel or an unacceptable name they keep what the caller passed, so callers
// can return at once without restoring anything.
bool LayerDialog::run(const wchar_t* layout, TKvoStringUTF8& nameIn, short& top, short& left, TKvoStringUTF8& note) {
    name.setValue(nameIn, nullptr);
    posTop.setValue(float(top), nullptr);
    posLeft.setValue(float(left), nullptr);
    notes.setValue(note, nullptr);
    const unsigned long length = nameIn.Length();
    // Set by hand because onNameFilterChanged does nothing until `mShown` is true. A layer whose
    // name is already empty or too long therefore opens with OK disabled.
    okEnabled.setValue(length > 0 && length <= kLayerNameMost, nullptr);
    mShown = true;
    const bool ok = showModal(layout);
    mShown = false;
    if (!ok) return false;
    const unsigned long edited = name.getValue().Length();
    // OK cannot be pressed with a name out of bounds; a window that would
    // not stop it changes nothing.
    if (edited == 0 || edited > kLayerNameMost) return false;
    nameIn = name.getValue();
    top = PixelOf(posTop.getValue());
    left = PixelOf(posLeft.getValue());
    note = notes.getValue();
    return true;
}

// ---------------------------------------------------------------- Layer Attributes

LayerAttributeDialog::LayerAttributeDialog() : urlCaption(IndexedText(25, 10)) {}

// One text field serves as web address or as plain note, so its caption follows the `www` switch.
// The polygon choice is open only when the switch is on and the caller allowed polygons.
void LayerAttributeDialog::showWww() {
    const TKvoStringUTF8& caption = www.getValue() ? urlCaption : noteCaption;
    noteLabel.setValue(caption.GetUTF8() ? utf8_to_w(caption.GetUTF8()) : std::wstring(), nullptr);
    poly.setValue(www.getValue() && polygonAllowed, nullptr);
}

void LayerAttributeDialog::onWWWChanged(const DataBinding::IDataSource* source) {
    if (source != &www) return;
    showWww();
}

bool LayerAttributeDialog::execute(TKvoStringUTF8& nameIn, short& top, short& left, bool& wwwIn, bool polygon,
                                   short& areaForm, TKvoStringUTF8& note) {
    www.setValue(wwwIn, nullptr);
    // Must be set, like `www`, before showWww, which reads both. The direct call is needed because
    // the change listener is bound only further down.
    polygonAllowed = polygon;
    showWww();
    radio.setValue(std::to_wstring(areaForm), nullptr);
    mWwwBinding.bind(&www, this, &LayerAttributeDialog::onWWWChanged, false);
    TKvoStringUTF8 editedName = nameIn, editedNote = note;
    short editedTop = top, editedLeft = left;
    if (!run(L"Layer Attribute", editedName, editedTop, editedLeft, editedNote)) return false;
    nameIn = editedName;
    top = editedTop;
    left = editedLeft;
    note = editedNote;
    wwwIn = www.getValue();
    const std::wstring form = radio.getValue();
    // The choice comes back as text. "2" counts only where polygons are allowed, so a layer that
    // is no shape but carried the polygon form returns 0, the rectangle, as does any unknown text.
    areaForm = form == L"1" ? 1 : form == L"2" && polygonAllowed ? 2 : 0;
    return true;
}

// The order decides when several form bits are set: rectangle wins over circle, and circle over
// polygon. With none set the answer is the rectangle.
short ImageMapAreaForm(uint32_t flags) {
    if (flags & kImageMapRect) return 0;
    if (flags & kImageMapCircle) return 1;
    if (flags & kImageMapPolygon) return 2;
    return 0;
}

uint32_t WithImageMap(uint32_t flags, bool www, short areaForm) {
    // Only the map's own flag is taken away here; the form bits are not cleared, so
    // ImageMapAreaForm can still read the earlier choice.
    if (!www) return flags & ~Picture::kCruiserImageMap;
    // The old form bits go first, so that at most one remains. Otherwise changing a rectangle to a
    // circle would leave both set, and ImageMapAreaForm would go on answering 0.
    flags = (flags | Picture::kCruiserImageMap) & ~(kImageMapRect | kImageMapCircle | kImageMapPolygon);
    if (areaForm == 0) flags |= kImageMapRect;
    if (areaForm == 1) flags |= kImageMapCircle;
    if (areaForm == 2) flags |= kImageMapPolygon;
    return flags;
}

bool do_floater_options(Picture::cruiser* item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (item == nullptr || c == nullptr) return false;
    // Done before the dialog opens, so the position fields start from the fresh bounds. These stay
    // in place even when the dialog is cancelled.
    const Rect shownBefore = RecomputeBounds(item);
    TKvoStringUTF8 name = item->name, note = item->note;
    short top = item->bounds.top, left = item->bounds.left;
    bool www = (item->flags & Picture::kCruiserImageMap) != 0;
    short form = ImageMapAreaForm(item->flags);
    LayerAttributeDialog dialog;
    if (!dialog.execute(name, top, left, www, item->kind == Picture::kCruiserShape, form, note)) return false;
    // The image-map bits are neither undone nor recorded.
    item->flags = WithImageMap(item->flags, www, form);
    ApplyNamePositionNote(c, item, name, top, left,
                          note.IsEmpty() ? std::nullopt : std::optional<TKvoStringUTF8>(note), shownBefore);
    return true;
}

// ---------------------------------------------------------------- liquid-ink and watercolour layers

bool LiquidLayerDialog::execute(TKvoStringUTF8& nameIn, short& top, short& left, TKvoStringUTF8& note,
                                float& thresholdIn, float& amountIn) {
    threshold.setValue(thresholdIn, nullptr);
    amount.setValue(amountIn, nullptr);
    if (!run(L"Liquid Ink Layer", nameIn, top, left, note)) return false;
    // Both values are held to their ranges after OK, since they come from editable fields. The
    // caller's values are untouched on a cancel.
    thresholdIn = Held(threshold.getValue(), kInkThresholdLeast, kInkThresholdMost);
    amountIn = Held(amount.getValue(), 0.0f, kInkAmountMost);
    return true;
}

bool WatercolorLayerDialog::execute(TKvoStringUTF8& nameIn, short& top, short& left, TKvoStringUTF8& note) {
    return run(L"Watercolor Layer", nameIn, top, left, note);
}

bool do_liquid_ink_layer_options(Picture::cruiser* item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The cast gives null for a null item as well as for a layer of another type, so the one test
    // below covers both.
    auto* ink = dynamic_cast<liquid_ink_layer*>(item);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (ink == nullptr || c == nullptr) return false;
    const Rect shownBefore = RecomputeBounds(ink);
    TKvoStringUTF8 name = ink->name, note = ink->note;
    short top = ink->bounds.top, left = ink->bounds.left;
    float threshold = ink->threshold, amount = ink->amount;
    {
        // The block ends the dialog, and with it its data sources and bindings, before the layer
        // is changed.
        LiquidLayerDialog dialog;
        if (!dialog.execute(name, top, left, note, threshold, amount)) return false;
    }
    // This dialog offers no image map, so accepting it takes the layer out of the map; a cancel
    // has already returned.
    ink->flags &= ~Picture::kCruiserImageMap;
    ApplyNamePositionNote(c, ink, name, top, left, note, shownBefore);
    // The ink's settings join the step the layer options opened, so that
    // Undo takes the whole change back; the line that replays them alone
    // makes no step.
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c);
        entry != nullptr && entry->op == Picture::undo_op::layer_options && entry->predecessor == ink) {
        entry->op = Picture::undo_op::liquid_ink_options;
        // These are the settings from before the change, which Undo needs, so they must be saved
        // ahead of the two assignments below. The test on the entry keeps them from being written
        // into a step of another kind or another layer.
        entry->saved_settings[0] = ink->threshold;
        entry->saved_settings[1] = ink->amount;
    }
    ink->threshold = threshold;
    ink->amount = amount;
    // Recorded after the line for name and position, so playback meets the two in the order in
    // which they were applied here.
    Script::PutToken(kInkOptionsLine, nullptr, InkOptionsLine{threshold, amount});
    RedrawInkImage(ink);
    // Comes after the ink's image has been drawn again, so that the area shows the new settings.
    // It is needed even without a move, when ApplyNamePositionNote asks for no redraw.
    RedrawLayerArea(c, ink);
    return true;
}

bool do_water_color_layer_options(Picture::cruiser* item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* water = dynamic_cast<water_color_layer*>(item);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (water == nullptr || c == nullptr) return false;
    const Rect shownBefore = RecomputeBounds(water);
    TKvoStringUTF8 name = water->name, note = water->note;
    short top = water->bounds.top, left = water->bounds.left;
    {
        WatercolorLayerDialog dialog;
        if (!dialog.execute(name, top, left, note)) return false;
    }
    water->flags &= ~Picture::kCruiserImageMap;
    ApplyNamePositionNote(c, water, name, top, left, note, shownBefore);
    // The watercolour image is drawn again with the definition of the brush chosen at this moment.
    // A failure is told to the user, but the name, place and note already applied stay and the
    // command still returns true.
    if (!water->draw_R(Brush::ChosenBrush::get().definition(), nullptr, false)) (void)stop_alert(kOutOfMemoryAlert);
    RedrawLayerArea(c, water);
    return true;
}

// ---------------------------------------------------------------- File Info

Picture::canvas* get_picture_info() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    std::wstring format = Platform::String::Table::instance()->getString(L"GetInfo Dialog", L"FileNameFormat");
    const std::wstring file = c->file_name.GetUTF8() ? utf8_to_w(c->file_name.GetUTF8()) : std::wstring();
    // The file name takes the place of the three characters "{1}"; a format without them is shown
    // as it stands.
    if (const size_t at = format.find(L"{1}"); at != std::wstring::npos) format.replace(at, 3, file);
    DataBinding::DataSource<std::wstring> fileName("get-info-dialog-file-name", format, false);
    DataBinding::DataSource<std::wstring> info(
        "get-info-dialog-info", c->note.GetUTF8() ? utf8_to_w(c->note.GetUTF8()) : std::wstring(), false);
    DataBinding::DataSource<bool> wwwMap("get-info-dialog-www-map", (c->flags & kImageMapDefault) != 0, false);
    // The document is returned on a cancel too; null means only that none was open, so the result
    // does not tell whether anything was edited.
    if (App::RunFrameworkDialogOr(L"File Info", 0) != 1) return c;
    c->AddNote(TKvoStringUTF8(info.getValue()));
    c->flags = wwwMap.getValue() ? c->flags | kImageMapDefault : c->flags & ~kImageMapDefault;
    // Set on every OK, even when neither the note nor the switch was altered.
    c->changes = true;
    return c;
}

// Joins the line's descriptor with PlayInkOptions; reading, writing and range handling are left to
// the script code's HandleToken.
bool proc_liquid_ink_options(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate) {
    return Script::HandleToken(kInkOptionsLine, PlayInkOptions, request, channel, header, text, alternate);
}

void AttachLayerAttributeDialogs() {
    attach_command("MenuFile|Get_Info", &GetInfoCommand, nullptr);
    attach_script_handler("proc_liquid_ink_options", proc_liquid_ink_options);
}

} // namespace Zantiq::Orvella::App
