// The Grid Paper dialog and its own sequence.
#include "effects/esoterica/grid_paper_dialog.h"

#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/grid.h"
#include "effects/show_dialogs.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The upper limit in pixels for each spacing and for the thickness; the limits of the other units
// are derived from it by dividing by their pixels per unit.
constexpr float kGridPaperMostPixels = 16382.0f;

// The document grid is redrawn wherever it shows.
void RedrawDocumentGrid() { grid_host().invalidateAllDocuments(); }

// Null when the source holds another value type, so a handler can tell a usable change from one it
// must ignore.
template <class T> const DataBinding::TypedDataSource<T>* GridPaperSourceOf(const DataBinding::IDataSource* source) {
    return dynamic_cast<const DataBinding::TypedDataSource<T>*>(source);
}

} // namespace

::GridPaperArguments document_grid_settings() {
    // The settings live in two stores, the global grid record and the grid extras. All twelve
    // fields are gathered here, and set_document_grid_settings must cover the same twelve, because
    // Cancel writes back what this function returned at the opening.
    const Picture::grid_record& g = Picture::global_grid_read();
    const grid_extra_settings& x = grid_extras();
    ::GridPaperArguments a;
    a.offset_x = g.h_origin;
    a.offset_y = g.v_origin;
    a.spacing_x = g.h_spacing;
    a.spacing_y = g.v_spacing;
    a.thickness = x.thickness;
    a.line_color = g.grid_color;
    a.background_color = x.background_color;
    a.kind = g.grid_type;
    a.units_x = x.units_x;
    a.units_y = x.units_y;
    a.thickness_units = x.thickness_units;
    // Any nonzero byte counts as transparent; writing it back stores exactly 1 or 0.
    a.transparent = x.grid_paper_byte != 0;
    return a;
}

// Writes the stores only. The caller redraws the document grid and settles whether it is shown, as
// wrapUpOnCancel does.
void set_document_grid_settings(const ::GridPaperArguments& a) {
    Picture::grid_record& g = Picture::global_grid_data();
    grid_extra_settings& x = grid_extras();
    g.h_origin = a.offset_x;
    g.v_origin = a.offset_y;
    g.h_spacing = a.spacing_x;
    g.v_spacing = a.spacing_y;
    x.thickness = a.thickness;
    g.grid_color = a.line_color;
    x.background_color = a.background_color;
    g.grid_type = a.kind;
    x.units_x = a.units_x;
    x.units_y = a.units_y;
    x.thickness_units = a.thickness_units;
    x.grid_paper_byte = a.transparent ? 1 : 0;
}

// Members are initialised in the order they are declared, so startText must stay declared before
// radioSource, which starts from it. The formatters are declared later still, so only the address
// of pixelsFormatter may be used here. The settings count units from 1 and the unit sources from
// 0: a stored unit of 1 (pixels) becomes index 0.
GridPaperDialog::GridPaperDialog(bool drawing)
    : startText(drawing ? kDrawGridToSelectedLayer : kShowVirtualGrid),
      horizontalFormat(kGridPaperHorizontalFormatName, &pixelsFormatter, false),
      verticalFormat(kGridPaperVerticalFormatName, &pixelsFormatter, false),
      thicknessFormat(kGridPaperThicknessFormatName, &pixelsFormatter, false),
      enabledSource(kGridPaperEnabledName, drawing, true), radioSource(kGridPaperRadioName, startText, true),
      horizontalSource(kGridPaperHorizontalName, Picture::global_grid_read().h_spacing, true),
      verticalSource(kGridPaperVerticalName, Picture::global_grid_read().v_spacing, true),
      thicknessSource(kGridPaperThicknessName, grid_extras().thickness, true),
      colorSource(kGridPaperColorName, Picture::global_grid_read().grid_color, true),
      backgroundSource(kGridPaperBackgroundName, kGridPaperDefaultBackground, true),
      horizontalUnitSource(kGridPaperHorizontalUnitName, short(grid_extras().units_x - 1), false),
      verticalUnitSource(kGridPaperVerticalUnitName, short(grid_extras().units_y - 1), false),
      thicknessUnitSource(kGridPaperThicknessUnitName, short(grid_extras().thickness_units - 1), false),
      gridTypeSource(kGridPaperGridTypeName, gk_vert_lines, false),
      gridTypeHandler(std::string(), this, &GridPaperDialog::onGridTypeChanged) {
    // Pixels are whole numbers. This precision stays, as setupEffect later changes only the limits
    // of the pixel formatter.
    pixelsFormatter.setPrecision(0);
    for (DataBinding::FloatDataFormatter* f :
         {&inchesFormatter, &centimetresFormatter, &pointsFormatter, &picasFormatter, &twoInchFormatter})
        f->setPrecision(1);
    // Neutral values until setupEffect knows the resolution; a range of 0 to 0 is of no use to a
    // control, so setupEffect has to run before the user edits.
    for (DataBinding::FloatDataFormatter* f : {static_cast<DataBinding::FloatDataFormatter*>(&pixelsFormatter),
                                             &inchesFormatter, &centimetresFormatter, &pointsFormatter,
                                             &picasFormatter, &twoInchFormatter}) {
        f->setMax(0);
        f->setMin(0);
        f->setStep(1.0);
        f->setDataScaleFactor(1.0f);
    }
    // Taken before setupEffect can toggle the grid or change its type, so that wrapUpOnCancel has
    // the true opening state to return to.
    gridShownAtOpen = is_grid_enabled();
    params.grid = document_grid_settings();
    saved = params.grid;
}

// The listeners come off in the reverse of their binding order, and before any source is
// finalized, so a change raised while finalizing cannot reach a handler of a dialog being
// destroyed.
GridPaperDialog::~GridPaperDialog() {
    backgroundSource.unregisterForChangeNotifications(&backgroundListener);
    colorSource.unregisterForChangeNotifications(&colorListener);
    thicknessUnitSource.unregisterForChangeNotifications(&thicknessUnitListener);
    verticalUnitSource.unregisterForChangeNotifications(&verticalUnitListener);
    horizontalUnitSource.unregisterForChangeNotifications(&horizontalUnitListener);
    thicknessSource.unregisterForChangeNotifications(&thicknessListener);
    verticalSource.unregisterForChangeNotifications(&verticalListener);
    horizontalSource.unregisterForChangeNotifications(&horizontalListener);
    radioSource.unregisterForChangeNotifications(&radioListener);
    // The seven resettable sources are finalized; the plain unit sources and the formats are not
    // of that type.
    backgroundSource.finalize();
    colorSource.finalize();
    thicknessSource.finalize();
    verticalSource.finalize();
    horizontalSource.finalize();
    radioSource.finalize();
    enabledSource.finalize();
}

void GridPaperDialog::setAllFloatFormatters(float r) {
    const struct {
        DataBinding::FloatDataFormatter* formatter;
        float scale;
        short precision;
        double step;
    } units[] = {{&inchesFormatter, r, 2, 0.01},
                 {&centimetresFormatter, r / 2.54f, 3, 0.001},
                 {&pointsFormatter, r / 72.27f, 3, 0.001},
                 {&picasFormatter, r / 6.0225f, 3, 0.001},
                 {&twoInchFormatter, 2.0f * r, 2, 0.01}};
    for (const auto& u : units) {
        u.formatter->setDataScaleFactor(u.scale);
        // Limits are in the unit itself, so every unit covers the same 1 to 16382 pixels. At 72
        // pixels an inch, inches run from about 0.014 to 227.53.
        u.formatter->setMax(double(kGridPaperMostPixels / u.scale));
        u.formatter->setMin(double(1.0f / u.scale));
        u.formatter->setPrecision(u.precision);
        // The step matches the last decimal shown: 0.01 with two digits, 0.001 with three.
        u.formatter->setStep(u.step);
    }
}

// Takes the index counted from 0 as the unit sources hold it, not the stored unit, which is one
// higher. Null for an index outside 0 to 5, and onControlUnit then keeps the current format.
DataBinding::IDataFormatter* GridPaperDialog::formatterOfUnit(int index) {
    switch (index) {
    case 0: return &pixelsFormatter;
    case 1: return &inchesFormatter;
    case 2: return &centimetresFormatter;
    case 3: return &pointsFormatter;
    case 4: return &picasFormatter;
    case 5: return &twoInchFormatter;
    default: return nullptr;
    }
}

bool GridPaperDialog::setupEffect() {
    // Without a canvas the units are worked out at 72 pixels an inch.
    float r = 72.0f;
    if (const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) r = c->resolution;
    pixelsFormatter.setMax(double(kGridPaperMostPixels));
    pixelsFormatter.setMin(1.0);
    setAllFloatFormatters(r);
    // The grid type reports through its list's property event, so it has a registered handler
    // where the other controls have bound listeners.
    gridTypeSource.PropertyChanged()->registerForEvent(&gridTypeHandler);
    radioListener.bind(&radioSource, this, &GridPaperDialog::onApplyTypeChanged, false);
    horizontalListener.bind(&horizontalSource, this, &GridPaperDialog::onHorizontalSpacingChanged, false);
    verticalListener.bind(&verticalSource, this, &GridPaperDialog::onVerticalSpacingChanged, false);
    thicknessListener.bind(&thicknessSource, this, &GridPaperDialog::onLineThicknessChanged, false);
    horizontalUnitListener.bind(&horizontalUnitSource, this, &GridPaperDialog::onHorizontalSpacingUnitChanged, false);
    verticalUnitListener.bind(&verticalUnitSource, this, &GridPaperDialog::onVerticalSpacingUnitChanged, false);
    thicknessUnitListener.bind(&thicknessUnitSource, this, &GridPaperDialog::onLineThicknessUnitChanged, false);
    colorListener.bind(&colorSource, this, &GridPaperDialog::onGridPaperColorChanged, false);
    backgroundListener.bind(&backgroundSource, this, &GridPaperDialog::onBackgroundColorChanged, false);
    // The document's thickness shows in the control; the handler hears it
    // while the handlers are off.
    handlersEnabled = false;
    // params.grid already holds this thickness from the constructor, so the handler has nothing to
    // add and an early preview is avoided.
    if (!(grid_extras().thickness == thicknessSource.getValue()))
        thicknessSource.setValue(grid_extras().thickness, nullptr);
    handlersEnabled = true;
    // Leaving here on failure comes before this method changes the document grid's type or
    // showing, so neither has to be put back.
    if (!createEffect(kGridPaperName, &params, false, kGridPaperToken)) return false;
    // An index not below the count, as with an empty list, has no key to read, and the kind is
    // then 0.
    const unsigned long selected = gridTypeSource.getSelectedIndex();
    const int16_t kind = selected < gridTypeSource.count() ? int16_t(gridTypeSource.getSelectedKey()) : int16_t(0);
    Picture::global_grid_data().grid_type = kind;
    params.grid.kind = kind;
    // The document grid shows exactly while it is being edited.
    if (is_grid_enabled() == enabledSource.getValue()) toggle_grid();
    // Set before executeEffect, so that the first preview follows the mode the dialog opened in.
    executeEnabled = enabledSource.getValue();
    RedrawDocumentGrid();
    executeEffect();
    return true;
}

// For changes that the document grid and the effect share. The preview is asked for with
// executeEffectSoon, unlike the direct executeEffect used on a mode switch or a reset.
void GridPaperDialog::gridChanged() {
    RedrawDocumentGrid();
    executeEffectSoon();
}

// toggle_grid flips the showing rather than setting it. It comes out right because setupEffect
// left the grid shown exactly when not drawing, and each switch of mode flips it once; an extra
// call would turn that round.
void GridPaperDialog::onApplyTypeChanged(const DataBinding::IDataSource* source) {
    const auto* typed = GridPaperSourceOf<std::wstring>(source);
    if (typed == nullptr) return;
    if (typed->getValue() == kShowVirtualGrid) {
        enabledSource.setValue(false, nullptr);
        // The preview is taken back before previews are turned off and the overlay appears, so the
        // picture shows no drawn grid beneath it.
        cancelEffect();
        executeEnabled = false;
        toggle_grid();
    } else {
        enabledSource.setValue(true, nullptr);
        toggle_grid();
        // Must precede executeEffect, or the preview would still be switched off from the other
        // mode.
        executeEnabled = true;
        executeEffect();
    }
}

// The value goes to both params.grid, for the effect, and the global record, for the overlay, so
// both modes show the same spacing. A source of the wrong type changes neither and causes no
// redraw.
void GridPaperDialog::onHorizontalSpacingChanged(const DataBinding::IDataSource* source) {
    if (!handlersEnabled) return;
    const auto* typed = GridPaperSourceOf<float>(source);
    if (typed != nullptr) params.grid.spacing_x = typed->getValue();
    Picture::global_grid_data().h_spacing = params.grid.spacing_x;
    if (typed != nullptr) gridChanged();
}

void GridPaperDialog::onVerticalSpacingChanged(const DataBinding::IDataSource* source) {
    if (!handlersEnabled) return;
    const auto* typed = GridPaperSourceOf<float>(source);
    if (typed != nullptr) params.grid.spacing_y = typed->getValue();
    Picture::global_grid_data().v_spacing = params.grid.spacing_y;
    if (typed != nullptr) gridChanged();
}

// Changes params.grid alone. The global grid record has no thickness, so the overlay needs no
// redraw and only a preview is asked for.
void GridPaperDialog::onLineThicknessChanged(const DataBinding::IDataSource* source) {
    if (!handlersEnabled) return;
    const auto* typed = GridPaperSourceOf<float>(source);
    if (typed == nullptr) return;
    params.grid.thickness = typed->getValue();
    executeEffectSoon();
}

// The line colour is shared with the overlay, so it takes the same path as the spacings.
void GridPaperDialog::onGridPaperColorChanged(const DataBinding::IDataSource* source) {
    if (!handlersEnabled) return;
    const auto* typed = GridPaperSourceOf<unsigned int>(source);
    if (typed != nullptr) params.grid.line_color = typed->getValue();
    Picture::global_grid_data().grid_color = params.grid.line_color;
    if (typed != nullptr) gridChanged();
}

// Like the thickness, the background concerns only the drawn paper, so the document grid is left
// alone.
void GridPaperDialog::onBackgroundColorChanged(const DataBinding::IDataSource* source) {
    if (!handlersEnabled) return;
    const auto* typed = GridPaperSourceOf<unsigned int>(source);
    if (typed == nullptr) return;
    params.grid.background_color = typed->getValue();
    executeEffectSoon();
}

// Shared by the three unit controls: `unit` refers to the field of params.grid to change and
// `format` is the matching control's formatter source. Choosing index 2 stores unit 3 and switches
// to centimetresFormatter. The spacing or thickness itself is not touched here, so no preview or
// redraw follows.
void GridPaperDialog::onControlUnit(int16_t& unit, const DataBinding::IDataSource* source,
                                    DataBinding::DataSource<DataBinding::IDataFormatter*>& format) {
    if (!handlersEnabled) return;
    const auto* typed = GridPaperSourceOf<short>(source);
    if (typed == nullptr) return;
    const int index = typed->getValue();
    unit = int16_t(index + 1);
    if (DataBinding::IDataFormatter* formatter = formatterOfUnit(index)) format.setValue(formatter, nullptr);
}

void GridPaperDialog::onHorizontalSpacingUnitChanged(const DataBinding::IDataSource* source) {
    onControlUnit(params.grid.units_x, source, horizontalFormat);
}

void GridPaperDialog::onVerticalSpacingUnitChanged(const DataBinding::IDataSource* source) {
    onControlUnit(params.grid.units_y, source, verticalFormat);
}

void GridPaperDialog::onLineThicknessUnitChanged(const DataBinding::IDataSource* source) {
    onControlUnit(params.grid.thickness_units, source, thicknessFormat);
}

void GridPaperDialog::onGridTypeChanged(const DataBinding::IEventSender*,
                                        const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    // The list also reports other properties through this event; only a new selection may change
    // the grid type.
    if (changed == nullptr || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    // The kind is the key of the selected entry, not its position in the list.
    const int16_t kind = int16_t(gridTypeSource.getSelectedKey());
    Picture::global_grid_data().grid_type = kind;
    params.grid.kind = kind;
    gridChanged();
}

void GridPaperDialog::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // Resetting can fire many handlers. They still update params.grid, as handlersEnabled stays
    // on, but previews are held back until all the controls are done.
    executeEnabled = false;
    if (Framework::IDialog* shown = getDialog()) shown->resetControls();
    // Read again rather than restored, because the reset may have changed the mode.
    executeEnabled = enabledSource.getValue();
    RedrawDocumentGrid();
    executeEffect();
}

// The settings go back before the redraw, so the overlay is repainted with the old values. The
// preview is cancelled only in drawing mode, since leaving that mode already cancelled it.
void GridPaperDialog::wrapUpOnCancel() {
    set_document_grid_settings(saved);
    if (enabledSource.getValue()) cancelEffect();
    // Flipped only when it differs: a grid shown at the opening and hidden for drawing is shown
    // again, while one already in its old state is left alone.
    if (is_grid_enabled() != gridShownAtOpen) toggle_grid();
    RedrawDocumentGrid();
}

void showGridPaperDialog(bool drawing, const std::wstring& layout) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!effectDialogMayOpen()) return;
    // Lives on the stack for the whole modal run, so its destructor detaches the listeners on
    // every way out, including a layout that fails to load.
    GridPaperDialog gridPaper(drawing);
    Framework::IDialog* shown = SemiModalHost::get().loadDialog(layout);
    if (shown == nullptr) return;
    gridPaper.dialog = shown;
    if (gridPaper.initialize()) {
        showCloneSourceRefModifiedWarning();
        // A result of 1 is OK; any other counts as Cancel and also restores the document grid.
        if (shown->run() == 1) {
            gridPaper.onOK();
        } else {
            gridPaper.wrapUpOnCancel();
            gridPaper.cancelEffect();
        }
    } else {
        // Setup failed and the dialog never ran, so only the effect run is given up.
        gridPaper.cancelEffect();
    }
    // Cleared before the release, because gridPaper outlives the shown dialog until the function
    // returns and must not keep a pointer to it.
    gridPaper.dialog = nullptr;
    shown->release();
}

// The brush is part of the signature the menu calls and is not used.
void showGridPaperDrawingDialog(const std::wstring& layout, Brush::IChosenBrush*) { showGridPaperDialog(true, layout); }

void showGridOptionsDialog(const std::wstring& layout) { showGridPaperDialog(false, layout); }

// Its dialog opened on the document grid, in its own sequence, first in the
// effect dialogs' table.
extern const EffectDialogRow kGridOptionsDialog{10, {"MenuGrid|Grid_Options", "GridPaperDialog",
                                                     kGridPaperLayout, EffectDialogForm::own, false,
                                                     [](const std::wstring& layout, Brush::IChosenBrush*) {
                                                         showGridOptionsDialog(layout);
                                                     },
                                                     nullptr}};

} // namespace Zantiq::Orvella::Effects
