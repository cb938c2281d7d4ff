/*
 * Edits the current gradient through a shared table row of points and segments. Opening fills the
 * row from the gradient; messages from the bar and the bound controls then change it, and
 * saveAndDrawRamp() commits it, refills the samples and sends the bar a new description. At most
 * one point or one segment is selected, and flags in the row repeat the index kept in the dialog.
 * Handlers act only while mInitialized is set, from the end of filling until OK or Cancel. OK
 * commits the row, while Cancel puts back the copy taken at opening.
 */
#include "palettes/edit_gradient_dialog.h"

#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_points.h"
#include "content/types/gradient_ramp.h"
#include "document/pointer_entry.h"
#include "palettes/gradient_point_table.h"
#include "palettes/gradients_palette.h"
#include "palettes/selector_helpers.h"
#include "platform/classic/fix_math.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "tools/dropper_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace Zantiq::Orvella::Palettes {

namespace {

namespace C = Content;
using C::GradientPointRow;

// The update categories the editor's redraw tells.
constexpr short kGradEditorControls = 208, kGradPreviewControls = 141, kGradNameControls = 139;
// Pixels run from 0 to 359, so dividing by 359 rather than 360 puts fraction 0 on the first pixel
// and fraction 1 on the last.
constexpr int kLastPixel = kEditGradientBarPixels - 1;

// May be null. Callers that can run without a row test for it; fillTableFromGradient() and
// reorder() dereference it untested and rely on their callers having done so.
GradientPointRow* Table() { return Palettes::GradientPointTable::instance().row(); }

// The location field's value of a fraction: its pixel over 359.
float FieldValueOf(int32_t fraction) { return float(EditGradientPixelOf(fraction)) / float(kLastPixel); }

// A decimal number at the start of `text`; missing text reads as 0.
int NumberIn(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start) return 0;
    // A number too large for strtol comes back as the extreme long and is held at the limit here
    // too. Text after the digits is ignored, so "12px" gives 12.
    return int(std::clamp<long>(value, -1000000, 1000000));
}

// The text after `from` up to the next of `stops` (or the end), with
// trailing blanks dropped.
std::string FieldOf(const std::string& text, size_t from, const char* stops) {
    if (from >= text.size()) return {};
    const size_t end = text.find_first_of(stops, from);
    std::string field = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    return field;
}

// Gives an unselected straight RGB segment, the starting state for rows not read from stored
// control points.
C::GradientSegment NewSegment() {
    return {C::kGradientSegmentLinear, C::kGradientBlendRgb, C::kGradientSegmentSpare};
}

} // namespace

// Rounds a 16.16 fraction to the nearest pixel by adding half before the shift. 0x8000 gives 32768
// * 359 = 11763712, plus 32768 is 11796480, and shifted by 16 that is 180.
int EditGradientPixelOf(int32_t fraction) {
    return int((int64_t(std::trunc(double(fraction) * double(kLastPixel))) + 0x8000) >> 16);
}

// The clamp comes before the narrowing to 16 bits, so a far-off pixel cannot wrap round to a valid
// one. Pixel 359 gives 0x10000, the end of the gradient; pixels outside the bar give fractions
// below 0 or above 1, so callers clamp first where that matters.
int32_t EditGradientFractionOf(int pixel) {
    return FixRatio(int16_t(std::clamp(pixel, -32767, 32767)), int16_t(kLastPixel));
}

EditGradientDialog::EditGradientDialog()
    : SemiModalDialog(kEditGradientLayout, false),
      mColourWell(std::make_unique<ColorSelectorHelper>(kColourIdName, kColourName,
                                                                   C::RampColours().main_colour() & 0x00FFFFFFu)),
      mDeleteHandler(kDeletePointEvent, this, &EditGradientDialog::onDeletePointButtonClick) {}

EditGradientDialog::~EditGradientDialog() {
    mInitialized = false;
    mColourWell->Finalize();
}

// A false result can also come from prepare() after the base dialog has opened;
// showEditGradientDialog() deletes the object in both cases.
bool EditGradientDialog::open() {
    if (!SemiModalDialog::open()) return false;
    return prepare();
}

bool EditGradientDialog::prepare() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Kept because selecting points and choosing colours here overwrite the painter's active
    // colour; givePainterColourBack() restores it on closing. Only the low 24 bits are kept and
    // compared.
    mPainterColour = Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu;
    mPointSelected = mInterpSelected = -1;
    mColourWell->Initialize();
    // The bindings are made while mInitialized is still false, so a handler called during the
    // filling below returns without touching the row.
    mColourBinding.bind(&mColourWell->colour(), this, &EditGradientDialog::onColorSelectorChanged, false);
    mBlendBinding.bind(&blendRadio, this, &EditGradientDialog::onColorBlendRadioChanged, false);
    mLinearBinding.bind(&linear, this, &EditGradientDialog::onLinearCheckBoxChanged, false);
    mSpreadBinding.bind(&spread, this, &EditGradientDialog::onColorSpreadSliderChanged, false);
    mMessageBinding.bind(&message, this, &EditGradientDialog::onGradientControlKeyOrMouseEvent, false);
    mLocationBinding.bind(&location, this, &EditGradientDialog::onLocationChanged, false);
    if (Table() == nullptr) return false;
    // Marks the ramp as changed first, so that the test on the next line finds it out of date.
    C::ramp_changed() = true;
    C::test_update_ramp();
    fillTableFromGradient();
    Palettes::GradientPointTable& table = Palettes::GradientPointTable::instance();
    (void)table.commit();
    table.refillSampleRamp();
    Document::CCursor::set_arrow_cursor();
    // Taken after the table has been filled and committed, and before the user can edit anything;
    // onCancel() restores this state.
    mBackup = C::GetEditItem();
    mInitialized = true;
    drawGradEditor();
    // One check box stands for the whole gradient, so the first segment alone decides how it
    // starts. Changing the box later writes the same flag to every segment.
    mGlobalLinear = (Table()->segments[0].flags & C::kGradientSegmentLinear) != 0;
    linear.setValue(mGlobalLinear, nullptr);
    updateSpreadEnabled();
    Document::CCursor::set_arrow_cursor();
    showArea(kEditGradientClickLabel);
    return dialog() != nullptr;
}

// Tries three sources in order: stored control points, evenly spaced colour samples, then a
// two-point gradient. The row must exist. Points are read into a local first, so a failed read
// leaves nothing half-filled in the row.
void EditGradientDialog::fillTableFromGradient() {
    GradientPointRow& row = *Table();
    C::Gradient& edited = C::GetEditItem();
    GradientPointRow read;
    if (edited.Revision == C::kGradientControlPoints && edited.ControlPoints(read)) {
        row = read;
        return;
    }
    // A control-point gradient that could not be read gets an empty list, which fails the count
    // test below and so ends at the two-point fallback.
    const std::vector<uint32_t> colours =
        edited.Revision == C::kGradientControlPoints ? std::vector<uint32_t>() : edited.ColourSamples();
    const int n = int(colours.size());
    row = GradientPointRow{};
    if (n >= C::kGradientLeastPoints && n <= C::kGradientMostPoints) {
        // Evenly spaced colours become points on straight segments.
        row.count = int16_t(n);
        for (int i = 0; i < n; ++i) {
            // Point i lies at i / (n - 1), so five colours land at 0, 0x4000, 0x8000, 0xC000 and
            // 0x10000, with the last exactly on the end.
            row.points[size_t(i)] = {0, 0, FixRatio(int16_t(i), int16_t(n - 1)), colours[size_t(i)], 0};
            row.segments[size_t(i)] = NewSegment();
        }
        return;
    }
    // The gradient from the background to the main colour, and any that
    // gives no usable points (too many, too few or a damaged block).
    row.count = 2;
    row.points[0] = {0, 0, 0, C::RampColours().background_colour() & 0x00FFFFFFu, 0};
    row.points[1] = {0, 0, C::kGradientFractionEnd, C::RampColours().main_colour() & 0x00FFFFFFu, 0};
    row.segments[0] = NewSegment();
}

// Describes the bar as one text of five parts divided by "|": the colour of each pixel, the
// points' pixels, the points' colours, the selected point and the selected segment, with -1 for
// none. Two unselected points coloured 255 and 0 end it with "|0;359;|255;0;|-1;|-1;".
void EditGradientDialog::drawGradEditor() {
    const GradientPointRow* row = Table();
    if (row == nullptr) return;
    const Palettes::GradientPointTable& table = Palettes::GradientPointTable::instance();
    std::string text;
    // A 24-bit colour has at most eight decimal digits, so with its semicolon each of the 360
    // pixels needs up to nine characters.
    text.reserve(360 * 9 + 64);
    for (int x = 0; x < kEditGradientBarPixels; ++x)
        text += std::to_string(table.orderlessSample(EditGradientFractionOf(x)) & 0x00FFFFFFu) + ";";
    text += "|";
    for (int i = 0; i < row->count; ++i) text += std::to_string(EditGradientPixelOf(row->points[size_t(i)].location)) + ";";
    text += "|";
    for (int i = 0; i < row->count; ++i) text += std::to_string(row->points[size_t(i)].colour) + ";";
    text += "|";
    text += std::to_string(mPointSelected);
    text += ";|";
    text += std::to_string(mInterpSelected);
    text += ";";
    map.setValue(text, nullptr);
    update_void_dispatcher(kGradEditorControls, true);
    update_void_dispatcher(kGradPreviewControls, true);
    update_void_dispatcher(kGradNameControls, false);
}

// Changes to the row end here. The commit and the new samples come before the drawing, which
// samples the table and tells the preview controls to update.
void EditGradientDialog::saveAndDrawRamp() {
    Palettes::GradientPointTable& table = Palettes::GradientPointTable::instance();
    (void)table.commit();
    table.refillSampleRamp();
    drawGradEditor();
}

void EditGradientDialog::showArea(const wchar_t* layout) { area.setValue(layout, nullptr); }

// Spread sets a point's slope, so it is offered only with a point selected and while the gradient
// is not linear throughout.
void EditGradientDialog::updateSpreadEnabled() {
    spreadEnabled.setValue(!mGlobalLinear && mPointSelected >= 0, nullptr);
}

void EditGradientDialog::showLocationOf(int index) {
    const GradientPointRow* row = Table();
    if (row == nullptr || index < 0 || index >= row->count) return;
    const float value = FieldValueOf(row->points[size_t(index)].location);
    // Setting only a differing value keeps the field and onLocationChanged() from answering each
    // other without end.
    if (location.getValue() != value) location.setValue(value, nullptr);
}

// Moves the selection to a point, dropping any selected segment, and loads the point's spread,
// colour and location into the controls. An index already selected is refused, so code that shifts
// the points must reset mPointSelected before selecting again.
void EditGradientDialog::selectEgPoint(short index) {
    GradientPointRow* row = Table();
    if (row == nullptr || index == mPointSelected || index < 0 || index >= row->count) return;
    if (mInterpSelected >= 0) {
        row->segments[size_t(mInterpSelected)].flags &= uint16_t(~C::kGradientSegmentSelected);
        mInterpSelected = -1;
    }
    if (mPointSelected >= 0) row->points[size_t(mPointSelected)].flags &= uint16_t(~C::kGradientPointSelected);
    mPointSelected = index;
    C::GradientPoint& point = row->points[size_t(index)];
    point.flags |= C::kGradientPointSelected;
    // Inverse of onColorSpreadSliderChanged(): a slope of 98304 shows as (65536 - 32768) / 65536 =
    // 0.5. mPointSelected already names the new point, so a handler run by this call writes to
    // that point and not to the one before.
    spread.setValue(float(0x10000 - point.slope / 3) / 65536.0f, nullptr);
    const uint32_t colour = row->points[size_t(index)].colour & 0x00FFFFFFu;
    Tools::DropperColors::get().SetRGB(colour, 0);
    mColourWell->colour().setValue(colour, nullptr);
    saveAndDrawRamp();
    showLocationOf(index);
}

// Segment i joins points i and i + 1, so a row of n points has n - 1 segments and the last point's
// index is refused.
void EditGradientDialog::selectEgInterp(short index) {
    GradientPointRow* row = Table();
    if (row == nullptr || index == mInterpSelected || index < 0 || index >= row->count - 1) return;
    if (mInterpSelected >= 0) row->segments[size_t(mInterpSelected)].flags &= uint16_t(~C::kGradientSegmentSelected);
    if (mPointSelected >= 0) {
        row->points[size_t(mPointSelected)].flags &= uint16_t(~C::kGradientPointSelected);
        mPointSelected = -1;
    }
    mInterpSelected = index;
    row->segments[size_t(index)].flags |= C::kGradientSegmentSelected;
    saveAndDrawRamp();
}

// Walks one moved point to its sorted place by swapping neighbours. The limits n - 2 and 1 keep
// the two end points where they are, and equal locations are not swapped. With locations 0, 0.7,
// 0.5 and 1, point 1 changes places with point 2. Segments stay at their positions and do not
// travel with the points.
void EditGradientDialog::reorder(int index) {
    GradientPointRow& row = *Table();
    const int n = row.count;
    auto swapPoints = [&](int a, int b) {
        std::swap(row.points[size_t(a)], row.points[size_t(b)]);
        // The selection follows the point and not the index, whichever of the two was selected.
        if (mPointSelected == a) mPointSelected = short(b);
        else if (mPointSelected == b) mPointSelected = short(a);
    };
    int at = index;
    while (at < n - 2 && row.points[size_t(at + 1)].location < row.points[size_t(at)].location) {
        swapPoints(at, at + 1);
        ++at;
    }
    while (at > 1 && row.points[size_t(at - 1)].location > row.points[size_t(at)].location) {
        swapPoints(at, at - 1);
        --at;
    }
}

void EditGradientDialog::moveSlider(int index, int x, bool updateField) {
    GradientPointRow* row = Table();
    // Only inner points move; the ends keep the start and the end.
    if (row == nullptr || index <= 0 || index >= row->count - 1) return;
    const int32_t f = EditGradientFractionOf(std::clamp(x, 0, kLastPixel));
    if (row->points[size_t(index)].location == f) return;
    row->points[size_t(index)].location = f;
    reorder(index);
    saveAndDrawRamp();
    // Uses mPointSelected and not index, because reorder() may have moved the point elsewhere and
    // the dragged point need not be the selected one.
    if (updateField && mPointSelected >= 0) showLocationOf(mPointSelected);
}

void EditGradientDialog::addSlider(int pixel, bool mainColour) {
    GradientPointRow* row = Table();
    if (row == nullptr) return;
    const int32_t f = EditGradientFractionOf(std::clamp(pixel, 0, kLastPixel));
    const int n = row->count;
    // The first and last pixels belong to the end points, and a full row takes no more.
    if (f <= 0 || f >= C::kGradientFractionEnd || n >= C::kGradientMostPoints) return;
    int i = -1;
    for (int k = 0; k + 1 < n; ++k)
        if (row->points[size_t(k)].location <= f && f < row->points[size_t(k + 1)].location) {
            i = k;
            break;
        }
    // No gap holds the fraction, so the row is left as it was.
    if (i < 0) return;
    // The sampled colour is the one the bar already shows at that place. It is read before the row
    // is changed.
    const uint32_t colour = mainColour ? C::RampColours().main_colour() & 0x00FFFFFFu
                                       : Palettes::GradientPointTable::instance().orderlessSample(f) & 0x00FFFFFFu;
    if (mInterpSelected >= 0) row->segments[size_t(mInterpSelected)].flags &= uint16_t(~C::kGradientSegmentSelected);
    if (mPointSelected >= 0) row->points[size_t(mPointSelected)].flags &= uint16_t(~C::kGradientPointSelected);
    // Without this reset, a new point that lands on the index selected before would be refused by
    // selectEgPoint() as already selected, and nothing would be saved or drawn.
    mInterpSelected = mPointSelected = -1;
    // Both loops run from the end downwards so that no entry is overwritten before it is copied.
    // Adding after point 1 of four moves points 3 and 2 to 4 and 3, and segment 2 to 3.
    for (int k = n - 1; k > i; --k) row->points[size_t(k + 1)] = row->points[size_t(k)];
    for (int k = n - 2; k > i; --k) row->segments[size_t(k + 1)] = row->segments[size_t(k)];
    row->points[size_t(i + 1)] = {0, 0, f, colour, 0};
    C::GradientSegment& before = row->segments[size_t(i)];
    before.flags &= uint16_t(~C::kGradientSegmentSelected);
    // The gap is split in two: the new right half takes over the left half's blend and linear
    // flag, but not its selection.
    row->segments[size_t(i + 1)] = {uint16_t(before.flags & C::kGradientSegmentLinear), before.blend,
                                    C::kGradientSegmentSpare};
    before.spare = C::kGradientSegmentSpare;
    row->count = int16_t(n + 1);
    // Also commits and redraws, so no separate saveAndDrawRamp() is needed.
    selectEgPoint(short(i + 1));
    showArea(kEditGradientControlPoint);
}

// Removes the selected inner point along with the segment to its right; the segment to its left
// then spans the joined gap. Deleting point 1 of four moves points 2 and 3 down by one and segment
// 2 to 1. The ends are refused, so two points always remain.
void EditGradientDialog::deleteSlider() {
    GradientPointRow* row = Table();
    const int n = row ? row->count : 0;
    const int i = mPointSelected;
    if (row == nullptr || i <= 0 || i >= n - 1) return;
    for (int k = i; k + 1 < n; ++k) row->points[size_t(k)] = row->points[size_t(k + 1)];
    for (int k = i; k + 2 < n; ++k) row->segments[size_t(k)] = row->segments[size_t(k + 1)];
    row->count = int16_t(n - 1);
    mPointSelected = -1;
    updateSpreadEnabled();
    saveAndDrawRamp();
}

// Moves the selected inner point by whole pixel steps, computed in 64 bits and held between 0 and
// the end.
void EditGradientDialog::nudge(int pixels) {
    GradientPointRow* row = Table();
    const int i = mPointSelected;
    if (row == nullptr || i <= 0 || i >= row->count - 1) return;
    C::GradientPoint& point = row->points[size_t(i)];
    const int64_t moved = int64_t(point.location) + int64_t(pixels) * EditGradientFractionOf(1);
    point.location = int32_t(std::clamp<int64_t>(moved, 0, C::kGradientFractionEnd));
    saveAndDrawRamp();
    showLocationOf(i);
}

// Takes a location typed or set in the field. An end point cannot move, so its field is put back
// to 0 or 1. For inner points the value is cut down to a whole pixel: 0.5 * 359 = 179.5 gives
// pixel 179.
void EditGradientDialog::onLocationChanged(const DataBinding::IDataSource* source) {
    GradientPointRow* row = Table();
    if (!mInitialized || source != &location || row == nullptr || row->count < 2 || mPointSelected < 0) return;
    const float v = location.getValue();
    if (!std::isfinite(v)) return;
    if (mPointSelected == 0 || mPointSelected == row->count - 1) {
        const float end = mPointSelected == 0 ? 0.0f : 1.0f;
        if (v != end) location.setValue(end, nullptr);
        return;
    }
    // A value that stands for a pixel gives that pixel, whatever the float's
    // last bit.
    const int pixel = int(std::trunc(std::clamp(double(v), 0.0, 1.0) * kLastPixel + 1e-3));
    const int32_t f = EditGradientFractionOf(pixel);
    C::GradientPoint& point = row->points[size_t(mPointSelected)];
    if (point.location == f) return;
    point.location = f;
    // Must follow the new location; it also updates mPointSelected if the point passes a
    // neighbour.
    reorder(mPointSelected);
    saveAndDrawRamp();
}

void EditGradientDialog::onDeletePointButtonClick(const DataBinding::IEventSender*,
                                                  const DataBinding::IEventArguments*) {
    if (mInitialized) deleteSlider();
}

// The radio's value is the blend's number as text and applies to the selected segment only; with
// none selected it changes nothing.
void EditGradientDialog::onColorBlendRadioChanged(const DataBinding::IDataSource* source) {
    GradientPointRow* row = Table();
    if (!mInitialized || source != &blendRadio || row == nullptr) return;
    const int blend = NumberIn(w_to_utf8(blendRadio.getValue()));
    // Only the three blends the segments know are taken.
    if (blend < C::kGradientBlendRgb || blend > C::kGradientBlendHueDown) return;
    if (mInterpSelected < 0 || mInterpSelected >= row->count - 1) return;
    row->segments[size_t(mInterpSelected)].blend = int16_t(blend);
    saveAndDrawRamp();
}

void EditGradientDialog::onLinearCheckBoxChanged(const DataBinding::IDataSource* source) {
    GradientPointRow* row = Table();
    if (!mInitialized || source != &linear || row == nullptr) return;
    mGlobalLinear = linear.getValue();
    updateSpreadEnabled();
    // Only the linear bit changes, so each segment keeps its blend and selection.
    for (int k = 0; k + 1 < row->count; ++k) {
        uint16_t& flags = row->segments[size_t(k)].flags;
        flags = mGlobalLinear ? uint16_t(flags | C::kGradientSegmentLinear) : uint16_t(flags & ~C::kGradientSegmentLinear);
    }
    saveAndDrawRamp();
}

void EditGradientDialog::onColorSpreadSliderChanged(const DataBinding::IDataSource* source) {
    GradientPointRow* row = Table();
    if (!mInitialized || source != &spread || row == nullptr) return;
    const float v = spread.getValue();
    if (!std::isfinite(v) || mPointSelected < 0 || mGlobalLinear) return;
    // Spread 1 is a flat start and end, spread 0 a slope of 3; a point's own
    // slope shown on the slider comes back unchanged (held where the slope
    // stays within 32 bits).
    const int32_t k = int32_t(std::trunc(double(std::clamp(v, -5000.0f, 5000.0f)) * 65536.0));
    // A spread of 0.5 gives k = 32768 and a slope of 98304. At the limit of -5000 the slope is 3 *
    // (65536 + 327680000) = 983236608, which still fits in 32 bits.
    row->points[size_t(mPointSelected)].slope = 3 * (0x10000 - k);
    saveAndDrawRamp();
}

// The painter's colour follows the well even with no point selected; the row changes only when
// there is one.
void EditGradientDialog::onColorSelectorChanged(const DataBinding::IDataSource* source) {
    GradientPointRow* row = Table();
    if (!mInitialized || source == nullptr || row == nullptr) return;
    const uint32_t colour = mColourWell->colour().getValue() & 0x00FFFFFFu;
    Tools::DropperColors::get().SetRGB(colour, 1);
    if (mPointSelected < 0) return;
    row->points[size_t(mPointSelected)].colour = colour;
    saveAndDrawRamp();
}

// The opposite direction to onColorSelectorChanged(): the main colour is copied into the well and
// into the selected point, if any.
void EditGradientDialog::onColorSelectChanged() {
    GradientPointRow* row = Table();
    if (!mInitialized || row == nullptr) return;
    const uint32_t colour = C::RampColours().main_colour() & 0x00FFFFFFu;
    mColourWell->colour().setValue(colour, nullptr);
    if (mPointSelected < 0) return;
    row->points[size_t(mPointSelected)].colour = colour;
    saveAndDrawRamp();
}

// Reads messages such as "mouse-event|move-slider|2;120", where first is 2 and second is 120, or
// "keyboard-event|delete-button". A missing number counts as 0, and an unknown kind, action or key
// is ignored.
void EditGradientDialog::onGradientControlKeyOrMouseEvent(const DataBinding::IDataSource* source) {
    GradientPointRow* row = Table();
    if (!mInitialized || source != &message || row == nullptr) return;
    const std::string text = message.getValue();
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return;
    const std::string kind = text.substr(0, bar);
    if (kind == "mouse-event") {
        const size_t actionEnd = text.find('|', bar + 1);
        if (actionEnd == std::string::npos) return;
        const std::string action = text.substr(bar + 1, actionEnd - bar - 1);
        const int first = NumberIn(FieldOf(text, actionEnd + 1, ";"));
        const size_t semicolon = text.find(';', actionEnd + 1);
        const int second = semicolon == std::string::npos ? 0 : NumberIn(FieldOf(text, semicolon + 1, ";"));
        if (action == "add-slider") {
            addSlider(first, second == 1);
        } else if (action == "select-slider") {
            // Tested before the narrowing to short, which would turn 65537 into 1.
            if (first < 0 || first >= row->count) return;
            selectEgPoint(short(first));
            updateSpreadEnabled();
            showArea(kEditGradientControlPoint);
        } else if (action == "move-slider") {
            moveSlider(first, second, true);
        } else if (action == "select-indicator") {
            if (first < 0 || first >= row->count - 1) return;
            selectEgInterp(short(first));
            // Set after selectEgInterp(), so that the radio's handler, if it runs, writes this
            // blend to its own segment and not to the one selected before.
            blendRadio.setValue(std::to_wstring(row->segments[size_t(first)].blend), nullptr);
            updateSpreadEnabled();
            showArea(kEditGradientBlendMethod);
        }
        return;
    }
    if (kind != "keyboard-event") return;
    const std::string key = FieldOf(text, bar + 1, ";");
    if (key == "delete-button") {
        deleteSlider();
    } else if (key == "left-arrow-button" || key == "right-arrow-button") {
        nudge(key == "left-arrow-button" ? -1 : 1);
    } else if (mPointSelected >= 0 && (key == "home-button" || key == "end-button" || key == "tab-button")) {
        const short n = row->count;
        // Tab goes to the next point and wraps round: with four points and the last selected, (3 +
        // 1) % 4 = 0 selects the first.
        const short next = key == "home-button"  ? short(0)
                           : key == "end-button" ? short(n - 1)
                                                 : short((mPointSelected + 1) % n);
        selectEgPoint(next);
    }
}

void EditGradientDialog::givePainterColourBack() const {
    Tools::IDropperColors& colours = Tools::DropperColors::get();
    if ((colours.ActiveColorValue() & 0x00FFFFFFu) != mPainterColour) colours.SetRGB(mPainterColour, 0);
}

void EditGradientDialog::onOK() {
    // Cleared first, so that giving the painter's colour back cannot reach the selected point
    // through the colour handlers.
    mInitialized = false;
    givePainterColourBack();
    (void)Palettes::GradientPointTable::instance().commit();
    if (GradientsPalette* panel = GradientsPalette::instance()) panel->needUpdatePreview();
    SemiModalDialog::onOK();
}

void EditGradientDialog::onCancel() {
    mInitialized = false;
    givePainterColourBack();
    // The copy replaces the edited points in memory only: releasing the data
    // would write the edit into the library's stored row first.
    C::Gradient& edited = C::GetEditItem();
    edited = mBackup;
    // The table and the ramp follow the gradient put back.
    Palettes::GradientPointTable& table = Palettes::GradientPointTable::instance();
    (void)table.load(edited);
    C::ramp_changed() = true;
    C::test_update_ramp();
    SemiModalDialog::onCancel();
}

// Refuses while another semi-modal dialog is open. Once opened, the dialog is not held or deleted
// here; only one that failed to open is.
bool showEditGradientDialog() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (Effects::SemiModalDialog::anyOpen()) return false;
    auto* dialog = new EditGradientDialog;
    if (dialog->open()) return true;
    delete dialog;
    return false;
}

namespace {
void EditGradientCommand(const CMDParams&) { (void)showEditGradientDialog(); }
} // namespace

void AttachEditGradientCommand() { attach_command("MenuGradientsPal|Edit_Gradient", &EditGradientCommand, nullptr); }

} // namespace Zantiq::Orvella::Palettes
