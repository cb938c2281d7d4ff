// The Apply Marbling dialog: its sources and buttons, the step list, the
// small picture with the rake drawn over it, OK and Reset.
#include "effects/esoterica/marbling_dialog.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "databinding/typed_data_source.h"
#include "effects/dialog_memory.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/marbling_recipes.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/strings/string_table.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kMarblingStrings = L"EsotApplyMarblingDlg";

// A null source, or one holding another type, fails the cast: the result is false and value keeps
// what it held, so callers can pass a live field such as one of current_step.
template <class T> bool MarblingSourceValue(const DataBinding::IDataSource* source, T& value) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<T>*>(source);
    if (typed == nullptr) return false;
    value = typed->getValue();
    return true;
}

// The search resumes after the inserted text, so a replacement that itself contains the key cannot
// loop forever.
void MarblingReplace(std::wstring& text, const std::wstring& key, const std::wstring& by) {
    for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + by.size()))
        text.replace(at, key.size(), by);
}

// A slider value as 16.16, truncated.
int64_t MarblingFixed16(float v) { return int64_t(double(v) * 65536.0 + 0.5); }

// Rounds down for negative values too: -1 gives -(65536 >> 16) = -1 and -65536 also gives -1.
// Plain division would pull values just below zero up to 0 and shift tines that start outside the
// picture.
int64_t MarblingFloorShift16(int64_t v) { return v >= 0 ? v >> 16 : -((-v + 0xFFFF) >> 16); }

} // namespace

// One list for the whole program: onOK fills it, onResetEffect empties it and setupEffect reads
// it. Entry 0 is a placeholder, so the first real step is entry 1.
MarblingStepsMemory& marbling_steps_memory() { return DialogMemoryOfProgram().marblingSteps.get(); }

// The buttons are tied to their events here, but the sliders get their listeners only in
// setupEffect. previewImageSource stores the address of preview_image, which therefore has to stay
// declared before it.
EsotericaApplyMarblingDlg::EsotericaApplyMarblingDlg()
    : stepLabel(kMarblingStepLabelName, std::wstring(), false), spacing(kMarblingSpacingName, 0.17f, true),
      offset(kMarblingOffsetName, 0.0f, true), waviness(kMarblingWavinessName, 0.5f, true),
      wavelength(kMarblingWavelengthName, 0.25f, true), phase(kMarblingPhaseName, 0.0f, true),
      pull(kMarblingPullName, 0.5f, true), quality(kMarblingQualityName, 1.0f, true),
      previewCheck(kMarblingPreviewName, false, true), direction(kMarblingDirectionName, L"1", true),
      previewImageSource(kMarblingPreviewImageName, &preview_image, false),
      backHandler(kMarblingBackEvent, this, &EsotericaApplyMarblingDlg::on_back_step_button),
      nextHandler(kMarblingNextEvent, this, &EsotericaApplyMarblingDlg::on_next_step_button),
      saveHandler(kMarblingSaveEvent, this, &EsotericaApplyMarblingDlg::on_save_step_button),
      addHandler(kMarblingAddEvent, this, &EsotericaApplyMarblingDlg::on_add_step_button),
      loadHandler(kMarblingLoadEvent, this, &EsotericaApplyMarblingDlg::on_load_marb_button),
      saveAllHandler(kMarblingSaveAllEvent, this, &EsotericaApplyMarblingDlg::on_save_all_button),
      canvas(Picture::canvas::GetCanvasMainBuffer()) {}

// The listeners are detached before any source is touched, so shutting a source down cannot call a
// change handler of this dialog.
EsotericaApplyMarblingDlg::~EsotericaApplyMarblingDlg() {
    spacing.unregisterForChangeNotifications(&spacingListener);
    offset.unregisterForChangeNotifications(&offsetListener);
    waviness.unregisterForChangeNotifications(&wavinessListener);
    wavelength.unregisterForChangeNotifications(&wavelengthListener);
    phase.unregisterForChangeNotifications(&phaseListener);
    pull.unregisterForChangeNotifications(&pullListener);
    quality.unregisterForChangeNotifications(&qualityListener);
    previewCheck.unregisterForChangeNotifications(&previewCheckListener);
    direction.unregisterForChangeNotifications(&directionListener);
    // The source points at a member of this dialog, so the pointer is taken out before the image
    // is destroyed.
    previewImageSource.setValue(nullptr, nullptr);
    stepLabel.finalize();
    for (DataBinding::ResettableDataSource<float>* s : {&spacing, &offset, &waviness, &wavelength, &phase, &pull, &quality})
        s->finalize();
    previewCheck.finalize();
    direction.finalize();
    previewImageSource.finalize();
}

// The order matters: the step and the arguments are complete before createEffect receives the
// address of arguments, and the first run comes only once it has succeeded.
bool EsotericaApplyMarblingDlg::setupEffect() {
    using D = EsotericaApplyMarblingDlg;
    spacingListener.bind(&spacing, this, &D::on_step_sl_changed<&MarbleStep::spacing>, false);
    offsetListener.bind(&offset, this, &D::on_step_sl_changed<&MarbleStep::offset>, false);
    wavinessListener.bind(&waviness, this, &D::on_step_sl_changed<&MarbleStep::waviness>, false);
    wavelengthListener.bind(&wavelength, this, &D::on_step_sl_changed<&MarbleStep::wavelength>, false);
    phaseListener.bind(&phase, this, &D::on_step_sl_changed<&MarbleStep::phase>, false);
    pullListener.bind(&pull, this, &D::on_pull_sl_changed, false);
    qualityListener.bind(&quality, this, &D::on_quality_sl_changed, false);
    previewCheckListener.bind(&previewCheck, this, &D::on_preview_chek_box_changed, false);
    directionListener.bind(&direction, this, &D::on_direction_radio_bt_changed, false);

    // Without a usable canvas both sizes stay 0, and refresh_preview_image then returns at once.
    if (canvas != nullptr && canvas->width > 0 && canvas->height > 0) {
        const int w = canvas->width, h = canvas->height;
        // The longer side gets 270 pixels and the other is scaled with rounding: a 1000 x 500
        // canvas gives (500 * 270 + 500) / 1000 = 135 rows. The lower limit of 1 keeps a very thin
        // canvas, say 5000 x 5, from ending with no rows.
        if (h < w) {
            preview_width = kMarblingPreviewEdge;
            preview_height = int16_t(std::max(1, (h * kMarblingPreviewEdge + w / 2) / w));
        } else {
            preview_width = int16_t(std::max(1, (w * kMarblingPreviewEdge + h / 2) / h));
            preview_height = kMarblingPreviewEdge;
        }
    }
    // This first call also takes the reduced copy, before this dialog has run its effect, so the
    // small picture keeps showing the unmarbled document.
    refresh_preview_image();

    const std::vector<MarbleStep>& kept = marbling_steps_memory().steps;
    // Entry 0 is the placeholder, so a kept list needs two entries to hold a real step. Three
    // entries open as step 1 of 2.
    if (kept.size() >= 2) {
        steps = kept;
        current_step = steps[1];
        step_index = 1;
        step_count = int32_t(steps.size()) - 1;
        reversed = current_step.pull < 0.0f;
        horizontal = current_step.horizontal != 0;
        set_direction();
    } else {
        // "1" and "2" pull horizontally, "3" and "4" vertically, and the even ones are reversed.
        // Any other text is read like "1". set_direction is the way back from the two flags.
        const std::wstring d = direction.getValue();
        horizontal = d != L"3" && d != L"4";
        reversed = d == L"2" || d == L"4";
        current_step = MarbleStep{};
        current_step.spacing = spacing.getValue();
        current_step.offset = offset.getValue();
        current_step.waviness = waviness.getValue();
        current_step.wavelength = wavelength.getValue();
        current_step.phase = phase.getValue();
        current_step.pull = reversed ? -pull.getValue() : pull.getValue();
        current_step.horizontal = horizontal ? 1 : 0;
        // step_index and step_count are still 0 here, which marks a step being edited that has not
        // been added to the list yet.
        steps = {current_step};
    }
    refresh_arguments();
    arguments.quality = get_converted_quality();
    arguments.step_index = step_index;
    update_steps_label(step_index, step_count);
    preview.setValue(previewCheck.getValue(), nullptr);
    if (!createEffect(kApplyMarblingName, &arguments, false, kApplyMarblingUndoCode)) return false;
    executeEffect();
    return true;
}

void EsotericaApplyMarblingDlg::executeEffect() {
    EffectsDialog::executeEffect();
    refresh_preview_image();
}

// Edits of the step on show count even if Save was not pressed, since current_step is put into the
// kept list in both paths that reach the base's OK.
void EsotericaApplyMarblingDlg::onOK() {
    MarblingStepsMemory& kept = marbling_steps_memory();
    // A step never added is kept behind a placeholder, so the next opening finds two entries and
    // shows it as step 1 of 1.
    if (step_index == 0) {
        kept.steps = {MarbleStep{}, current_step};
    } else if (step_index < 0 || size_t(step_index) >= steps.size()) {
        // An index outside the list leaves nothing to keep: the memory is emptied and the base's
        // OK is not called.
        kept.steps.clear();
        return;
    } else {
        steps[size_t(step_index)] = current_step;
        kept.steps = steps;
    }
    // The arguments hold copies of the step and the list, so they are renewed before the base uses
    // them.
    refresh_arguments();
    EffectsDialog::onOK();
}

void EsotericaApplyMarblingDlg::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    steps = {MarbleStep{}};
    marbling_steps_memory().steps.clear();
    current_step = MarbleStep{};
    step_index = 0;
    step_count = 0;
    arguments.step_index = 0;
    update_steps_label(0, 0);
    reversed = false;
    horizontal = true;
    // While updating is set, the slider and direction handlers return at once. Otherwise each
    // control set below would write into current_step and ask for a run of its own. The quality is
    // left as the user set it.
    updating = true;
    const MarbleStep first;
    setFloat(spacing, first.spacing);
    setFloat(offset, first.offset);
    setFloat(waviness, first.waviness);
    setFloat(wavelength, first.wavelength);
    setFloat(phase, first.phase);
    setFloat(pull, first.pull);
    set_direction();
    updating = false;
    refresh_arguments();
    // With the preview off only the small picture needs the new values.
    if (previewCheck.getValue())
        executeEffect();
    else
        refresh_preview_image();
}

// Half is added away from zero and the fraction cut off: 1.5 gives 2, 1.4 gives 1 and -1.5 gives
// -2. The clamp comes before the cast because converting a number too large for int16_t would be
// undefined.
int16_t EsotericaApplyMarblingDlg::get_converted_quality() {
    const float v = quality.getValue();
    const double rounded = v >= 0.0f ? std::trunc(double(v) + 0.5) : std::trunc(double(v) - 0.5);
    const int16_t q = int16_t(std::clamp(rounded, -32768.0, 32767.0));
    if (v != float(q)) {
        // The slider is corrected under the guard, so its own handler does not run again from
        // inside this call. The earlier value is put back because a caller may already hold the
        // guard.
        const bool was = updating;
        updating = true;
        quality.setValue(float(q), nullptr);
        updating = was;
    }
    return q;
}

// The text comes from the string table with {step} and {quantity} as placeholders, so a
// translation may order them freely. An unchanged label is not set again.
void EsotericaApplyMarblingDlg::update_steps_label(int32_t step, int32_t quantity) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(kMarblingStrings, L"StepsLabel", found);
    MarblingReplace(text, L"{step}", std::to_wstring(step));
    MarblingReplace(text, L"{quantity}", std::to_wstring(quantity));
    if (stepLabel.getValue() != text) stepLabel.setValue(text, nullptr);
}

// Turns the two flags into the radio value: horizontal and reversed gives "2", vertical and not
// reversed "3". Outside the guard a changed value can reach on_direction_radio_bt_changed.
void EsotericaApplyMarblingDlg::set_direction() {
    const wchar_t* value = horizontal ? (reversed ? L"2" : L"1") : (reversed ? L"4" : L"3");
    if (direction.getValue() != value) direction.setValue(value, nullptr);
}

// An equal value is not set again, so the source has no change to announce; the result tells
// whether it was set.
bool EsotericaApplyMarblingDlg::setFloat(DataBinding::ResettableDataSource<float>& source, float value) {
    if (source.getValue() == value) return false;
    source.setValue(value, nullptr);
    return true;
}

void EsotericaApplyMarblingDlg::show_step(const MarbleStep& s) {
    // apply_recipe calls this with the guard already on and still has the quality to set, so the
    // earlier state is restored instead of plain false.
    const bool was = updating;
    updating = true;
    setFloat(spacing, s.spacing);
    setFloat(offset, s.offset);
    setFloat(wavelength, s.wavelength);
    setFloat(waviness, s.waviness);
    setFloat(phase, s.phase);
    // The slider shows only the size of the pull, while its sign goes to the radio buttons. A
    // horizontal step with pull -0.5 shows 0.5 and direction "2".
    setFloat(pull, std::fabs(s.pull));
    reversed = s.pull < 0.0f;
    horizontal = s.horizontal != 0;
    set_direction();
    updating = was;
}

// Copies only the step and the list. Whoever changes the index or the quality sets
// arguments.step_index or arguments.quality separately.
void EsotericaApplyMarblingDlg::refresh_arguments() {
    arguments.current_step = current_step;
    arguments.steps = steps;
}

void EsotericaApplyMarblingDlg::after_step_change() {
    refresh_arguments();
    executeEffectSoon();
}

template <float MarbleStep::*Field>
void EsotericaApplyMarblingDlg::on_step_sl_changed(const DataBinding::IDataSource* source) {
    // The guard is tested first, so a slider moved by the dialog itself leaves the field alone.
    // The member pointer lets one body serve five sliders.
    if (updating || !MarblingSourceValue(source, current_step.*Field)) return;
    after_step_change();
}

void EsotericaApplyMarblingDlg::on_pull_sl_changed(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    if (updating || !MarblingSourceValue(source, v)) return;
    // The slider has no sign of its own: 0.5 becomes -0.5 while a reversed direction is chosen.
    current_step.pull = reversed ? -v : v;
    after_step_change();
}

void EsotericaApplyMarblingDlg::on_quality_sl_changed(const DataBinding::IDataSource* source) {
    float v = 0.0f;
    // The value is read here only to check the source; the number used comes from
    // get_converted_quality, which reads the slider again and rounds it.
    if (updating || !MarblingSourceValue(source, v)) return;
    arguments.quality = get_converted_quality();
    after_step_change();
}

void EsotericaApplyMarblingDlg::on_preview_chek_box_changed(const DataBinding::IDataSource* source) {
    bool on = false;
    if (!MarblingSourceValue(source, on)) return;
    // The arguments are renewed before the switch, since switching on can run the effect with
    // them.
    refresh_arguments();
    // The base's switch runs the effect or takes the preview back.
    preview.setValue(on, nullptr);
}

void EsotericaApplyMarblingDlg::on_direction_radio_bt_changed(const DataBinding::IDataSource* source) {
    std::wstring value;
    if (updating || !MarblingSourceValue(source, value)) return;
    if (value == L"1" || value == L"3") {
        reversed = false;
        current_step.pull = std::fabs(current_step.pull);
    } else {
        reversed = true;
        // A zero pull stays as it is; the reversed flag then gives the sign when the pull slider
        // next moves.
        if (current_step.pull > 0.0f) current_step.pull = -current_step.pull;
    }
    horizontal = value == L"1" || value == L"2";
    current_step.horizontal = horizontal ? 1 : 0;
    after_step_change();
}

void EsotericaApplyMarblingDlg::on_next_step_button(const DataBinding::IEventSender*,
                                                    const DataBinding::IEventArguments*) {
    // Steps are counted from 1, so the last one has the index step_count, and with fewer than two
    // there is nowhere to go.
    if (step_count < 2 || step_index >= step_count) return;
    go_to_step(step_index + 1);
}

void EsotericaApplyMarblingDlg::on_back_step_button(const DataBinding::IEventSender*,
                                                    const DataBinding::IEventArguments*) {
    // Stopping at 1 keeps the placeholder in entry 0 out of reach.
    if (step_count < 2 || step_index < 2) return;
    go_to_step(step_index - 1);
}

// Changes to the step being left are not stored: current_step is overwritten from the list, so
// they survive only if Save was pressed before.
void EsotericaApplyMarblingDlg::go_to_step(int32_t n) {
    // A negative n becomes a huge unsigned number and is refused by the same test.
    if (size_t(n) >= steps.size()) return;
    current_step = steps[size_t(n)];
    update_steps_label(n, step_count);
    // show_step reads current_step by reference, so its guard also stops the slider handlers from
    // altering the step while it is being shown.
    show_step(current_step);
    arguments.step_index = n;
    step_index = n;
    after_step_change();
}

void EsotericaApplyMarblingDlg::on_add_step_button(const DataBinding::IEventSender*,
                                                   const DataBinding::IEventArguments*) {
    if (steps.empty()) return;
    // At the first Add, entry 0 turns from the step being edited into the placeholder. The step
    // itself lives in current_step and is appended below, giving two entries, index 1 and count 1.
    if (step_index == 0) steps[0] = MarbleStep{};
    ++step_count;
    // The new step always goes to the end and becomes current, even when Add is pressed while an
    // earlier step is shown; it starts as a copy of the settings on show.
    step_index = step_count;
    update_steps_label(step_count, step_count);
    arguments.step_index = step_index;
    current_step.horizontal = horizontal ? 1 : 0;
    steps.push_back(current_step);
    after_step_change();
}

void EsotericaApplyMarblingDlg::on_save_step_button(const DataBinding::IEventSender*,
                                                    const DataBinding::IEventArguments*) {
    // Both lists are checked because both are written, which keeps them alike without copying the
    // whole list. No run is needed: a run already puts current_step in place of this entry.
    if (step_index < 0 || size_t(step_index) >= steps.size() || size_t(step_index) >= arguments.steps.size()) return;
    steps[size_t(step_index)] = current_step;
    arguments.steps[size_t(step_index)] = current_step;
}

// The recipe is made from the list, so changes to the step on show are included once Save has
// stored them there.
void EsotericaApplyMarblingDlg::on_save_all_button(const DataBinding::IEventSender*,
                                                   const DataBinding::IEventArguments*) {
    (void)save_marbling_recipe(steps, get_converted_quality());
}

void EsotericaApplyMarblingDlg::on_load_marb_button(const DataBinding::IEventSender*,
                                                   const DataBinding::IEventArguments*) {
    MarblingRecipe recipe;
    // If no recipe is chosen, nothing in the dialog changes.
    if (!show_load_marbling_steps_dialog(recipe)) return;
    apply_recipe(std::move(recipe.steps), recipe.quality, recipe.count);
}

void EsotericaApplyMarblingDlg::apply_recipe(std::vector<MarbleStep> list, int16_t recipeQuality, int32_t count) {
    if (list.empty()) list.push_back(MarbleStep{});
    steps = std::move(list);
    // A list of a placeholder and two steps with count 2 opens at entry 1 as step 1 of 2. A count
    // of 0, or a lone entry, is cut down to one step with index 0 and count 0, the same state as
    // after Reset.
    if (count != 0 && steps.size() >= 2) {
        current_step = steps[1];
        step_index = 1;
    } else {
        steps.resize(1);
        current_step = steps[0];
        step_index = 0;
        count = 0;
    }
    // The guard spans the steps and the quality, so loading leads to the single run at the end.
    updating = true;
    show_step(current_step);
    setFloat(quality, float(recipeQuality));
    updating = false;
    arguments.quality = recipeQuality;
    step_count = count;
    arguments.step_index = step_index;
    refresh_arguments();
    update_steps_label(step_index, step_count);
    executeEffect();
}

void EsotericaApplyMarblingDlg::take_reduced_copy() {
    const int pw = preview_width, ph = preview_height;
    // This fill stays wherever a row cannot be read, and everywhere when there is no canvas.
    preview_base.assign(size_t(pw) * size_t(ph), 0xFF000000u);
    if (canvas == nullptr || pw <= 0 || ph <= 0) return;
    const int w = canvas->width, h = canvas->height;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int j = 0; j < ph; ++j) {
        // Spreads the rows so that the first and last match those of the document, rounding
        // between them. With h 1000 and ph 270, row 1 reads (134 + 999) / 269 = 4. A single row
        // takes the middle, which also avoids dividing by zero.
        const int sy = ph > 1 ? ((ph - 1) / 2 + j * (h - 1)) / (ph - 1) : h / 2;
        if (!tile_store::get_row(canvas->pixel_db.get(), sy, 0, w, row.data())) continue;
        for (int i = 0; i < pw; ++i) {
            const int sx = pw > 1 ? ((pw - 1) / 2 + i * (w - 1)) / (pw - 1) : w / 2;
            preview_base[size_t(j) * size_t(pw) + size_t(i)] = row[size_t(std::clamp(sx, 0, w - 1))];
        }
    }
}

void EsotericaApplyMarblingDlg::refresh_preview_image() {
    if (preview_width <= 0 || preview_height <= 0) return;
    if (!preview_ready) {
        take_reduced_copy();
        preview_ready = true;
    }
    // The tines are drawn by inverting pixels, so each drawing starts from the untouched copy;
    // drawing over the last one would leave old tines behind.
    preview_words = preview_base;
    draw_rake();
    preview_image.fromRawPixels(preview_width, preview_height, preview_words.data(), 0xFF000000u);
    // The source still holds the same pointer, so the new pixels have to be announced explicitly.
    previewImageSource.notify(nullptr);
}

void EsotericaApplyMarblingDlg::draw_rake() {
    const int pw = preview_width, ph = preview_height;
    // along follows the pull and across is the direction in which the tines are spaced, so one
    // piece of code serves both orientations.
    const int along = horizontal ? pw : ph, across = horizontal ? ph : pw;
    if (along <= 0 || across <= 0) return;
    // Lengths are in 1/65536 of a pixel. A spacing of 0.17 over 135 pixels is 11141 * 135 =
    // 1504035, or about 22.95 pixels.
    const int64_t spacingPx = MarblingFixed16(spacing.getValue()) * across;
    const int64_t wavelengthPx = MarblingFixed16(wavelength.getValue()) * along;
    // Offset and waviness are shares of one spacing and the phase a share of one wavelength. Each
    // product of two scaled numbers is divided by 65536 once to return to the same unit.
    const int64_t offsetPx = (MarblingFixed16(offset.getValue()) * spacingPx) / 65536;
    const int64_t amplitudePx = (MarblingFixed16(waviness.getValue()) * spacingPx) / 65536;
    const int64_t phasePx = (MarblingFixed16(phase.getValue()) * wavelengthPx) / 65536;
    // Tines closer than a sixteenth of a pixel are not drawn, so drawing
    // always ends soon.
    if (spacingPx < 4096) return;
    std::vector<int64_t> waveOffsets(size_t(along), 0);
    int64_t least = 0, most = 0;
    // A wavelength of zero leaves all offsets at 0, giving straight tines and no division by zero.
    if (wavelengthPx > 0) {
        for (int i = 0; i < along; ++i) {
            // One wavelength along the pull adds 6.283203125 to the angle, about a full turn. The
            // offset is worked out once per position and shared by all tines.
            const double turned = std::trunc(double(int64_t(i) * 65536 + phasePx) * 6.283203125);
            const double angle = std::trunc(turned / double(wavelengthPx) * 65536.0);
            const double sine30 = std::trunc(std::sin(angle / 65536.0) * 1073741824.0);
            const int64_t o = int64_t(std::trunc(sine30 * double(amplitudePx) / 1073741824.0));
            waveOffsets[size_t(i)] = o;
            least = std::min(least, o);
            most = std::max(most, o);
        }
    }
    // Steps back to the first tine whose wave can still reach the picture. With spacing 20, offset
    // 5 and most 18 pixels, 5 - 20 + 18 is above 0, so drawing starts at -15.
    int64_t t = offsetPx;
    while (t - spacingPx + most > 0) t -= spacingPx;
    const int64_t end = int64_t(across) * 65536;
    // Goes on until even the part of the wave nearest the start lies past the far edge, so a tine
    // centred outside still shows its crests.
    for (; t + least < end; t += spacingPx) {
        for (int i = 0; i < along; ++i) {
            // Adding half a pixel before rounding down picks the nearest pixel, also for positions
            // before the edge.
            const int64_t p = MarblingFloorShift16(t + waveOffsets[size_t(i)] + 32768);
            const int64_t cx = horizontal ? i : p, cy = horizontal ? p : i;
            // Each position inverts a 3 x 3 block, clipped to the picture. On a straight tine,
            // blocks of neighbouring positions overlap and an inner pixel is flipped three times,
            // so it ends inverted.
            for (int64_t y = cy - 1; y <= cy + 1; ++y) {
                if (y < 0 || y >= ph) continue;
                for (int64_t x = cx - 1; x <= cx + 1; ++x)
                    if (x >= 0 && x < pw) preview_words[size_t(y) * size_t(pw) + size_t(x)] ^= 0xFFFFFFu;
            }
        }
    }
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kMarblingShownSlidersEnds{230, [](const std::string& source) {
    return shown_in(kMarblingShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
