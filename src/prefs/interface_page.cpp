// The Interface page group and the process-wide arrangement switches: reads
// the preference record, the palette settings and the view, theme and
// arrangement sources into its data sources, and on Commit writes them back,
// redraws the open documents and rebuilds the cursors.
#include "prefs/interface_page.h"

#include "databinding/data_source_names.h"

#include <array>

using namespace Zantiq::Orvella::DataBinding;
using namespace Zantiq::Orvella::Prefs::PrefsDialog;

InterfaceDataSources::BoolSource
    InterfaceDataSources::mToolboxHorizontalSingle("toolbox-horizontal-single", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mToolboxHorizontalDouble("toolbox-horizontal-double", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mToolboxVerticalSingle("toolbox-vertical-single", true, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mToolboxVerticalDouble("toolbox-vertical-double", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mToolboxTabletHorizontalSingle("toolbox-tablet-horizontal-single", false,
                                                         false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mToolboxTabletVerticalSingle("toolbox-tablet-vertical-single", false,
                                                       false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mMediaHorizontalSingle("mediapalette-horizontal-single", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mMediaHorizontalDouble("mediapalette-horizontal-double", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mMediaVerticalSingle("mediapalette-vertical-single", true, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mMediaVerticalDouble("mediapalette-vertical-double", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mThinCommandBarHorizontalSingle("thin-commandbar-horizontal-single", true,
                                                          false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mThinCommandBarVerticalSingle("thin-commandbar-vertical-single", false,
                                                        false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mCommandBarHorizontalSingle("commandbar-horizontal-single", false, false);
InterfaceDataSources::BoolSource
    InterfaceDataSources::mCommandBarVerticalSingle("commandbar-vertical-single", false, false);
DataSource<float> InterfaceDataSources::mCursorRotate("preferences-interface-cursor-rotate", 0.0f,
                                                      true);

namespace {

// The texts of the wide-string sources.
const std::wstring kWindowed = L"Windowed";
const std::wstring kFullScreen = L"FullScreen";
const std::wstring kStroke = L"Stroke";
const std::wstring kCategory = L"Category";
const std::wstring kText = L"Text";
const std::wstring kEnhancedBrushGhost = L"EnhancedBrushGhost";
const std::wstring kBrushGhost = L"BrushGhost";
const std::wstring kSinglePixel = L"SinglePixel";
const std::wstring kIconic = L"Iconic";
const std::wstring kTextAndVisual = L"TextAndVisual";
const std::wstring kTextOnly = L"TextOnly";

// One arrangement group: its switches in order and its default index.
struct ArrangementGroup {
    std::array<DataSource<bool>*, 6> switches;
    int count;
    int defaultIndex;
};

std::array<ArrangementGroup, 3> groups() {
    using I = InterfaceDataSources;
    return {{
        {{&I::mToolboxHorizontalSingle, &I::mToolboxHorizontalDouble, &I::mToolboxVerticalSingle,
          &I::mToolboxVerticalDouble, &I::mToolboxTabletHorizontalSingle,
          &I::mToolboxTabletVerticalSingle},
         6,
         2},
        {{&I::mMediaHorizontalSingle, &I::mMediaHorizontalDouble, &I::mMediaVerticalSingle,
          &I::mMediaVerticalDouble, nullptr, nullptr},
         4,
         2},
        {{&I::mThinCommandBarHorizontalSingle, &I::mThinCommandBarVerticalSingle,
          &I::mCommandBarHorizontalSingle, &I::mCommandBarVerticalSingle, nullptr, nullptr},
         4,
         0},
    }};
}

// The position of the group's first switch that is on; 0 when none is.
short arrangementIndex(const ArrangementGroup& group) {
    for (int i = 0; i < group.count; ++i)
        if (group.switches[i]->getValue()) return static_cast<short>(i);
    return 0;
}

// Turns the chosen switch on and the others off, each through setValue in
// the group's order.
void selectArrangement(const ArrangementGroup& group, int chosen) {
    for (int i = 0; i < group.count; ++i)
        group.switches[i]->setValue(i == chosen, nullptr);
}

short currentTheme() {
    const auto* theme = findTyped<short>(kCurrentColorThemeName);
    return theme ? theme->getValue() : 0;
}

} // namespace

InterfaceDataSources::InterfaceDataSources()
    : mViewMode("preferences-interface-view-mode", kWindowed, false),
      mBrushIconsMode("preferences-interface-custom-pal-brush-icons-mode", kStroke, false),
      mCursorMode("preferences-interface-cursor-mode", kEnhancedBrushGhost, false),
      mTooltipsMode("preferences-general-tooltips-mode", kTextAndVisual, false),
      mCursorColor("preferences-interface-cursor-color", 0, false),
      mCursorStyle("preferences-interface-cursor-style", 0, false),
      mWorkspaceColor("preferences-interface-workspace-color", 0, false),
      mTheme("preferences-interface-themes", currentTheme(), false),
      mUnits("preferences-interface-units", 0, false),
      mBinding(this, &InterfaceDataSources::onCursorModeChanged),
      mCursorIconicEnabled("preferences-interface-cursor-iconic-enabled", false, false),
      mToolboxStyle("preferences-interface-toolbox-style", 0, false),
      mMediaStyle("preferences-interface-media-style", 0, false),
      mCommandBarStyle("preferences-interface-commandbar-style", 0, false) {
    read();
    // The immediate notification fills the iconic switch.
    mCursorMode.registerForChangeNotifications(&mBinding, true);
}

InterfaceDataSources::~InterfaceDataSources() {
    if (IDataSource* source = mBinding.getDataSource())
        source->unregisterForChangeNotifications(&mBinding);
}

void InterfaceDataSources::read() {
    const auto all = groups();
    mToolboxStyle.setValue(arrangementIndex(all[0]), nullptr);
    mMediaStyle.setValue(arrangementIndex(all[1]), nullptr);
    mCommandBarStyle.setValue(arrangementIndex(all[2]), nullptr);

    const unsigned char* prefs = PrefsRecord();
    const auto* singleView = findTyped<bool>(kSingleDocumentViewName);
    mViewMode.setValue(singleView && singleView->getValue() ? kFullScreen : kWindowed, nullptr);

    const unsigned char iconMode = prefs[PrefsField::custom_palette_icon_mode];
    mBrushIconsMode.setValue(iconMode == 2 ? kCategory : iconMode == 4 ? kText : kStroke, nullptr);

    mTooltipsMode.setValue(prefs[PrefsField::tooltips_mode] == 2 ? kTextOnly : kTextAndVisual,
                           nullptr);

    const SInt16 cursorType = getField<SInt16>(prefs, PrefsField::cursor_type);
    const std::wstring* cursorMode = &kIconic;
    if (prefs[PrefsField::enhanced_brush_ghost] != 0)
        cursorMode = &kEnhancedBrushGhost;
    else if (prefs[PrefsField::brush_ghost] != 0)
        cursorMode = &kBrushGhost;
    else if (cursorType == 1)
        cursorMode = &kSinglePixel;
    mCursorMode.setValue(*cursorMode, nullptr);

    const SInt16 shape = getField<SInt16>(prefs, PrefsField::cursor_shape);
    mCursorStyle.setValue(cursorType == 1 ? short(6) : static_cast<short>(shape - 1), nullptr);
    mCursorColor.setValue(getField<UInt32>(prefs, PrefsField::cursor_color), nullptr);
    mUnits.setValue(static_cast<short>(getField<SInt16>(prefs, PrefsField::units) - 1), nullptr);

    Host()->read_palettes_settings(&mPaletteSettings);
    mWorkspaceColor.setValue(mPaletteSettings.workspace_color, nullptr);
}

void InterfaceDataSources::Commit() {
    const auto all = groups();
    const short toolbox = mToolboxStyle.getValue();
    selectArrangement(all[0], toolbox >= 0 && toolbox <= 5 ? toolbox : 2);
    for (int g = 1; g <= 2; ++g) {
        const short style = (g == 1 ? mMediaStyle : mCommandBarStyle).getValue();
        selectArrangement(all[g], style == 0 || style == 1 || style == 3 ? style : 2);
    }

    if (auto* singleView = findTyped<bool>(kSingleDocumentViewName))
        singleView->setValue(mViewMode.getValue() == kFullScreen, nullptr);

    unsigned char* prefs = PrefsRecord();
    const std::wstring& icons = mBrushIconsMode.getValue();
    prefs[PrefsField::custom_palette_icon_mode] = icons == kStroke ? 1 : icons == kCategory ? 2 : 4;

    const bool textAndVisual = mTooltipsMode.getValue() == kTextAndVisual;
    prefs[PrefsField::tooltips_mode] = textAndVisual ? 1 : 2;
    if (auto* graphical = findTyped<bool>(DataSourceNames::kGraphicalTooltipsEnabled))
        graphical->setValue(textAndVisual, nullptr);

    const std::wstring& mode = mCursorMode.getValue();
    unsigned char brushGhost = 0, enhancedGhost = 0;
    SInt16 cursorType = 0;
    if (mode == kEnhancedBrushGhost) {
        brushGhost = 1;
        enhancedGhost = 1;
    } else if (mode == kBrushGhost) {
        brushGhost = 1;
    } else if (mode == kSinglePixel) {
        cursorType = 1;
    }
    prefs[PrefsField::brush_ghost] = brushGhost;
    prefs[PrefsField::enhanced_brush_ghost] = enhancedGhost;
    setField<SInt16>(prefs, PrefsField::cursor_type, cursorType);

    // Style 6 is the single-pixel cursor, and a single-pixel cursor is
    // always shape 7.
    const SInt16 shape = static_cast<SInt16>(mCursorStyle.getValue() + 1);
    if (shape == 7 || cursorType == 1) {
        setField<SInt16>(prefs, PrefsField::cursor_type, 1);
        setField<SInt16>(prefs, PrefsField::cursor_shape, 7);
    } else {
        setField<SInt16>(prefs, PrefsField::cursor_shape, shape);
    }
    setField<UInt32>(prefs, PrefsField::cursor_color, mCursorColor.getValue());

    if (auto* theme = findTyped<short>(kCurrentColorThemeName))
        theme->setValue(mTheme.getValue(), nullptr);

    setField<SInt16>(prefs, PrefsField::units, static_cast<SInt16>(mUnits.getValue() + 1));

    IPrefsDialogHost* host = Host();
    mPaletteSettings.workspace_color = mWorkspaceColor.getValue();
    host->setWindowBackgroundColor(mWorkspaceColor.getValue());

    // The walk ends at the first document without an edit area.
    for (IDocumentEditArea* area : host->documentEditAreas()) {
        if (!area) break;
        area->draw_picture(nullptr);
    }

    host->write_palettes_settings(&mPaletteSettings);
    host->init_cursors();
}

void InterfaceDataSources::onCursorModeChanged(const IDataSource*) {
    mCursorIconicEnabled.setValue(mCursorMode.getValue() == kIconic, nullptr);
}

void InterfaceDataSources::Reset() {
    for (const ArrangementGroup& group : groups()) {
        bool anyOn = false;
        for (int i = 0; i < group.count; ++i)
            anyOn = anyOn || group.switches[i]->getValue();
        if (anyOn) continue;
        for (int i = 0; i < group.count; ++i)
            group.switches[i]->getValueDirect() = (i == group.defaultIndex);
    }
}

void reset_interface_datasources() {
    InterfaceDataSources::Reset();
}

float get_cursor_rotate_angle() {
    return InterfaceDataSources::mCursorRotate.getValue();
}
