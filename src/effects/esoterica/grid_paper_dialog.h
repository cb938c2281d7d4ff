// The Grid Paper dialog, one dialog with two jobs the user switches between
// while it is open: drawing grid paper (lines or dots on an optional
// background) into the picture being edited, previewed live and recorded on
// OK; or editing the document grid overlay live, no pixels changed. Effects >
// Esoterica > Grid Paper opens it drawing, Canvas > Grid > Grid Options on
// the grid. Cancel puts the document grid and its showing back.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/grid_paper_effect.h"
#include "document/grid_type.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kGridPaperLayout = L"EffectsManager/FX GridPaper Dialog";
inline constexpr const char* kGridPaperHorizontalFormatName = "GridPaper-Dialog-HorizontalSpacing-Format";
inline constexpr const char* kGridPaperVerticalFormatName = "GridPaper-Dialog-VerticalSpacing-Format";
inline constexpr const char* kGridPaperThicknessFormatName = "GridPaper-Dialog-LineThickness-Format";
inline constexpr const char* kGridPaperEnabledName = "GridPaper-Dialog-Enabled";
inline constexpr const char* kGridPaperRadioName = "GridPaper-Dialog-Radio";
inline constexpr const char* kGridPaperHorizontalName = "GridPaper-Dialog-HorizontalSpacing";
inline constexpr const char* kGridPaperVerticalName = "GridPaper-Dialog-VerticalSpacing";
inline constexpr const char* kGridPaperThicknessName = "GridPaper-Dialog-LineThickness";
inline constexpr const char* kGridPaperColorName = "GridPaper-Dialog-Color";
inline constexpr const char* kGridPaperBackgroundName = "GridPaper-Dialog-Background";
inline constexpr const char* kGridPaperHorizontalUnitName = "GridPaper-Dialog-HorizontalSpacing-Unit";
inline constexpr const char* kGridPaperVerticalUnitName = "GridPaper-Dialog-VerticalSpacing-Unit";
inline constexpr const char* kGridPaperThicknessUnitName = "GridPaper-Dialog-LineThickness-Unit";
inline constexpr const char* kGridPaperGridTypeName = "GridPaper-Dialog-GridType";
// The apply types of the Radio source.
inline constexpr const wchar_t* kDrawGridToSelectedLayer = L"1";
inline constexpr const wchar_t* kShowVirtualGrid = L"0";
inline constexpr uint32_t kGridPaperDefaultBackground = 0x00FFFFFFu;

// The document grid's settings as the effect takes them, and back.
::GridPaperArguments document_grid_settings();
void set_document_grid_settings(const ::GridPaperArguments& settings);

class GridPaperDialog : public ArgumentsDialog<GridPaperEffectArguments> {
public:
    // True starts drawing, false on the document grid (unless a kept
    // "GridPaper-Dialog-Enabled" says otherwise at setup).
    explicit GridPaperDialog(bool drawing);
    ~GridPaperDialog() override;

    // Sets the unit formatters for the canvas's resolution, binds the
    // controls, begins a "GridPaper" run (undo code 74), shows the document
    // grid exactly when editing it, and previews when drawing.
    bool setupEffect() override;
    // The controls back to their defaults (the handlers following), then one
    // preview when drawing.
    void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
    // After Cancel: the document grid as it was at the opening, the preview
    // taken back, the grid shown or hidden as it was.
    void wrapUpOnCancel();

    void onApplyTypeChanged(const DataBinding::IDataSource* source);
    void onHorizontalSpacingChanged(const DataBinding::IDataSource* source);
    void onVerticalSpacingChanged(const DataBinding::IDataSource* source);
    void onLineThicknessChanged(const DataBinding::IDataSource* source);
    void onHorizontalSpacingUnitChanged(const DataBinding::IDataSource* source);
    void onVerticalSpacingUnitChanged(const DataBinding::IDataSource* source);
    void onLineThicknessUnitChanged(const DataBinding::IDataSource* source);
    void onGridPaperColorChanged(const DataBinding::IDataSource* source);
    void onBackgroundColorChanged(const DataBinding::IDataSource* source);
    void onGridTypeChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    // The five unit formatters after inches for a resolution of r pixels an inch.
    void setAllFloatFormatters(float r);

    bool drawing() const { return enabledSource.getValue(); }
    const ::GridPaperArguments& settings() const { return params.grid; }

private:
    void onControlUnit(int16_t& unit, const DataBinding::IDataSource* source,
                       DataBinding::DataSource<DataBinding::IDataFormatter*>& format);
    DataBinding::IDataFormatter* formatterOfUnit(int index);
    // The document grid redrawn, then the preview when drawing.
    void gridChanged();

    std::wstring startText;
    DataBinding::DataSource<DataBinding::IDataFormatter*> horizontalFormat;
    DataBinding::DataSource<DataBinding::IDataFormatter*> verticalFormat;
    DataBinding::DataSource<DataBinding::IDataFormatter*> thicknessFormat;
    DataBinding::ResettableDataSource<bool> enabledSource;
    DataBinding::ResettableDataSource<std::wstring> radioSource;
    DataBinding::ResettableDataSource<float> horizontalSource;
    DataBinding::ResettableDataSource<float> verticalSource;
    DataBinding::ResettableDataSource<float> thicknessSource;
    DataBinding::ResettableDataSource<unsigned int> colorSource;
    DataBinding::ResettableDataSource<unsigned int> backgroundSource;
    DataBinding::DataSource<short> horizontalUnitSource;
    DataBinding::DataSource<short> verticalUnitSource;
    DataBinding::DataSource<short> thicknessUnitSource;
    DataBinding::ListDataSource<::GridType> gridTypeSource;
    DataBinding::EventHandler<GridPaperDialog> gridTypeHandler;
    DataBinding::UnsignedIntegerDataFormatter pixelsFormatter;
    DataBinding::FloatDataFormatter inchesFormatter, centimetresFormatter, pointsFormatter, picasFormatter,
        twoInchFormatter;
    DataBinding::ReflectBinding<GridPaperDialog> radioListener, horizontalListener, verticalListener,
        thicknessListener, horizontalUnitListener, verticalUnitListener, thicknessUnitListener, colorListener,
        backgroundListener;
    ::GridPaperArguments saved;
    bool gridShownAtOpen = false;
    bool handlersEnabled = true;
};

// The dialog's own sequence: built, its layout shown, set up, run modally,
// then OK or the Cancel wrap-up; `drawing` as the constructor takes it.
void showGridPaperDialog(bool drawing, const std::wstring& layout);
// The entry points of Effects > Esoterica > Grid Paper (drawing) and Canvas >
// Grid > Grid Options (the document grid).
void showGridPaperDrawingDialog(const std::wstring& layout, Brush::IChosenBrush* brush);
void showGridOptionsDialog(const std::wstring& layout);

} // namespace Zantiq::Orvella::Effects
