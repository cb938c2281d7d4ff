// The General page of the Preferences dialog: brush, script, layer, clone and
// tablet settings as named data sources, read from where they live when the
// page group is made and written back only by Commit.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <string>

class GeneralDataSources {
public:
    using BoolSource = Zantiq::Orvella::DataBinding::DataSource<bool>;
    using FloatSource = Zantiq::Orvella::DataBinding::DataSource<float>;
    using TextSource = Zantiq::Orvella::DataBinding::DataSource<std::wstring>;

    // Makes the data sources, reads the current settings into them and binds
    // the clone-colour switch to the switch-brush choice.
    GeneralDataSources();
    virtual ~GeneralDataSources();
    GeneralDataSources(const GeneralDataSources&) = delete;
    GeneralDataSources& operator=(const GeneralDataSources&) = delete;

    // Writes every value back to where it lives; saves nothing itself.
    void Commit();

    // The clone colour can be chosen only when the brush is not switched.
    virtual void onSwitchCloneBrushChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);

private:
    void read();

    Zantiq::Orvella::DataBinding::ReflectBinding<GeneralDataSources> mBinding;

    BoolSource mCloneColorEnabled;         // 1
    BoolSource mSimplifiedClaw;            // 2
    BoolSource mAutoRecordScript;          // 3
    BoolSource mConstrainBrushstroke;      // 4
    BoolSource mGestures;                  // 5
    BoolSource mForceOrvellaTablet;        // 6
    BoolSource mDisableFeatureScaling;     // 7
    BoolSource mWarnLayerConvert;          // 8
    BoolSource mSaveBackup;                // 9
    BoolSource mShowFullscreenDialog;      // 10
    BoolSource mShowAudioExpressionDialog; // 11
    FloatSource mScriptsAutosave;          // 12
    FloatSource mBrushSizeIncrement;       // 13
    FloatSource mBrushPathTolerance;       // 14
    BoolSource mPaintHiddenShapes;         // 15
    BoolSource mCloneSourceClose;          // 16
    BoolSource mCloneSourcePanel;          // 17
    BoolSource mCloneSourceClear;          // 18
    BoolSource mCloneTracingPaper;         // 19
    BoolSource mCloneSwitchBrush;          // 20
    BoolSource mCloneColor;                // 21
    BoolSource mCloneCrosshair;            // 22
    BoolSource mAutoUpdates;               // 23
    BoolSource mMftEnabled;                // 24
    TextSource mRtsTabletMode;             // 25
    TextSource mWindowsMultitouchMode;     // 26
};
