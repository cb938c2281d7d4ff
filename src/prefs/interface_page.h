// The Interface page of the Preferences dialog: view mode, brush icons,
// tooltips, the brush cursor, workspace colour, colour theme, units and the
// arrangement of the toolbox, media palette and command bar. The arrangement
// switches and the cursor rotation are process-wide data sources.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/classic/mac_types.h"
#include "prefs/prefs_dialog_host.h"

#include <string>

class InterfaceDataSources {
public:
    using BoolSource = Zantiq::Orvella::DataBinding::DataSource<bool>;
    using ShortSource = Zantiq::Orvella::DataBinding::DataSource<short>;
    using ColorSource = Zantiq::Orvella::DataBinding::DataSource<unsigned int>;
    using TextSource = Zantiq::Orvella::DataBinding::DataSource<std::wstring>;

    // Makes the members, reads the current settings and binds the iconic
    // switch to the cursor mode.
    InterfaceDataSources();
    virtual ~InterfaceDataSources();
    InterfaceDataSources(const InterfaceDataSources&) = delete;
    InterfaceDataSources& operator=(const InterfaceDataSources&) = delete;

    // Writes the values back, redraws the open documents and rebuilds the
    // cursors.
    void Commit();

    // The iconic-cursor switch follows the cursor mode.
    virtual void onCursorModeChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);

    // Gives each arrangement group with no switch on its default
    // arrangement; no listener is told.
    static void Reset();

    // The arrangement switches, in group order: toolbox (6), media palette
    // (4), command bar (4); and the persistent rotation of the brush cursor.
    static BoolSource mToolboxHorizontalSingle;
    static BoolSource mToolboxHorizontalDouble;
    static BoolSource mToolboxVerticalSingle;
    static BoolSource mToolboxVerticalDouble;
    static BoolSource mToolboxTabletHorizontalSingle;
    static BoolSource mToolboxTabletVerticalSingle;
    static BoolSource mMediaHorizontalSingle;
    static BoolSource mMediaHorizontalDouble;
    static BoolSource mMediaVerticalSingle;
    static BoolSource mMediaVerticalDouble;
    static BoolSource mThinCommandBarHorizontalSingle;
    static BoolSource mThinCommandBarVerticalSingle;
    static BoolSource mCommandBarHorizontalSingle;
    static BoolSource mCommandBarVerticalSingle;
    static Zantiq::Orvella::DataBinding::DataSource<float> mCursorRotate;

private:
    void read();

    TextSource mViewMode;                                                        // 1
    TextSource mBrushIconsMode;                                                  // 2
    TextSource mCursorMode;                                                      // 3
    TextSource mTooltipsMode;                                                    // 4
    ColorSource mCursorColor;                                                    // 5
    ShortSource mCursorStyle;                                                    // 6
    ColorSource mWorkspaceColor;                                                 // 7
    ShortSource mTheme;                                                          // 8
    ShortSource mUnits;                                                          // 9
    palettes_settings mPaletteSettings{};                                        // 10
    Zantiq::Orvella::DataBinding::ReflectBinding<InterfaceDataSources> mBinding; // 11
    BoolSource mCursorIconicEnabled;                                             // 12
    ShortSource mToolboxStyle;                                                   // 13
    ShortSource mMediaStyle;                                                     // 14
    ShortSource mCommandBarStyle;                                                // 15
};

// The same repair as InterfaceDataSources::Reset.
void reset_interface_datasources();

// The rotation the cursor code applies to the brush cursor.
float get_cursor_rotate_angle();
