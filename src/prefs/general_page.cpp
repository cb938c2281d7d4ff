// The General page group: reads the preference record, the shape preferences,
// the user defaults, the tablet preferences and the switches of the brush and
// script subsystems into its data sources, and writes them back on Commit.
#include "prefs/general_page.h"

#include "prefs/prefs_dialog_host.h"
#include "prefs/tablet_prefs.h"

namespace TabletPrefs = Zantiq::Orvella::Prefs::TabletPrefs;

using namespace Zantiq::Orvella::DataBinding;
using namespace Zantiq::Orvella::Prefs::PrefsDialog;

namespace {

// Clone flag bits of `prefs`.`clone_flags`, and the misc flag of the clone
// crosshair.
constexpr unsigned char kCloneSourceClose = 0x10;
constexpr unsigned char kCloneSourcePanel = 0x20;
constexpr unsigned char kCloneSourceClear = 0x40;
constexpr unsigned char kCloneTracingPaper = 0x02;
constexpr unsigned char kCloneSwitchBrush = 0x04;
constexpr unsigned char kCloneColor = 0x08;
constexpr unsigned char kMiscCloneCrosshair = 0x01;

// These strings are the stored states of the two tablet mode sources. Commit compares them
// exactly, so a value that differs in spelling counts as the switch being off.
const std::wstring kRts = L"RTS";
const std::wstring kWacom = L"Wacom";
const std::wstring kWindowsGestures = L"WindowsGestures";
const std::wstring kWacomMFT = L"WacomMFT";

// Changes one bit and keeps the others: 0x25 with bit 0x04 off becomes 0x21. The casts are there
// because | and ~ work on int.
void setBit(unsigned char& flags, unsigned char bit, bool on) {
    flags = on ? static_cast<unsigned char>(flags | bit) : static_cast<unsigned char>(flags & ~bit);
}

} // namespace

// The values given here are mostly replaced by read(). The gestures, force-tablet, full-screen
// dialog and audio-expression dialog sources are neither read nor committed by this class's code
// below, so their values come from elsewhere or stay as constructed.
GeneralDataSources::GeneralDataSources()
    : mBinding(this, &GeneralDataSources::onSwitchCloneBrushChanged),
      mCloneColorEnabled("preferences-general-clone-color-enabled", false, false),
      mSimplifiedClaw("preferences-general-simplified-claw", false, false),
      mAutoRecordScript("preferences-general-auto-record-script", false, false),
      mConstrainBrushstroke("preferences-general-constrain-brushstroke", false, false),
      mGestures("preferences-general-gestures", false, false),
      mForceOrvellaTablet("preferences-general-force-orvella-tablet", false, false),
      mDisableFeatureScaling("preferences-general-disable-feature-scaling", false, false),
      mWarnLayerConvert("preferences-general-warn-layer-convert", false, false),
      mSaveBackup("preferences-general-save-backup", false, false),
      mShowFullscreenDialog("preferences-general-show-fullscreen-dialog", true, true),
      mShowAudioExpressionDialog("preferences-general-show-using-audio-expression-dialog", true,
                                 true),
      mScriptsAutosave("preferences-general-scripts-autosave", 1.0f, false),
      mBrushSizeIncrement("preferences-general-brush-size-increment", 1.0f, false),
      mBrushPathTolerance("preferences-general-brush-path-tolerance", 10.0f, false),
      mPaintHiddenShapes("preferences-general-paint-hidden-shapes", false, false),
      mCloneSourceClose("preferences-general-clone-source-close", false, false),
      mCloneSourcePanel("preferences-general-clone-source-panel", false, false),
      mCloneSourceClear("preferences-general-clone-source-clear", false, false),
      mCloneTracingPaper("preferences-general-clone-tracing-paper", false, false),
      mCloneSwitchBrush("preferences-general-clone-switch-brush", false, false),
      mCloneColor("preferences-general-clone-color", false, false),
      mCloneCrosshair("preferences-general-clone-crosshair", false, false),
      mAutoUpdates("preferences-general-auto-updates", false, false),
      mMftEnabled("preferences-general-mft-enabled", true, false),
      mRtsTabletMode("wacom-rts-tablet-mode", kWacom, false),
      mWindowsMultitouchMode("wacom-windows-multitouch-mode", kWacomMFT, false) {
    // Comes before the registration, so that the immediate notification works from the stored
    // clone-brush switch and not from the constructor's false.
    read();
    // The immediate notification fills the clone-colour switch.
    mCloneSwitchBrush.registerForChangeNotifications(&mBinding, true);
}

// The binding points back at this object, so it has to leave its source before the object goes;
// getDataSource() may give null, and then nothing is done.
GeneralDataSources::~GeneralDataSources() {
    if (IDataSource* source = mBinding.getDataSource())
        source->unregisterForChangeNotifications(&mBinding);
}

// Fills the page's sources from the stored state; Commit is its mirror, so a field added to one
// needs its counterpart, with the same inversion or scaling, in the other.
void GeneralDataSources::read() {
    const unsigned char* prefs = PrefsRecord();
    const unsigned char* shapes = ShapePrefsRecord();

    // The source is looked up by name and may be absent; the page's value then stays as it was.
    // The same holds for the two lookups below.
    if (auto* recording = findTyped<bool>(kAlwaysRecordingName))
        mAutoRecordScript.setValue(recording->getValue(), nullptr);
    // Inverted: constraining the stroke means that snapping to the view is off. Commit inverts it
    // back.
    if (auto* snapToView = findTyped<bool>(kBrushSnapToViewName))
        mConstrainBrushstroke.setValue(!snapToView->getValue(), nullptr);
    // Inverted as well, since the page offers the disabling of what the source enables.
    if (auto* snapFeature = findTyped<bool>(kBrushSnapFeatureToSizeName))
        mDisableFeatureScaling.setValue(!snapFeature->getValue(), nullptr);

    // 16.16 fixed point, converted in single precision.
    const SInt32 tolerance = getField<SInt32>(shapes, ShapeField::brush_path_tolerance);
    // A stored 655360 becomes 10.0. The conversion is exact up to 2^24, a tolerance of 256; larger
    // values may lose their lowest bits in a float.
    mBrushPathTolerance.setValue(static_cast<float>(tolerance) * (1.0f / 65536.0f), nullptr);
    mPaintHiddenShapes.setValue(shapes[ShapeField::paint_hidden_shapes] != 0, nullptr);

    // The record holds the suppression of the warning, so 0 shows as a ticked box.
    mWarnLayerConvert.setValue(prefs[PrefsField::no_layer_convert_warning] == 0, nullptr);
    mSaveBackup.setValue(prefs[PrefsField::save_backup] != 0, nullptr);
    mScriptsAutosave.setValue(
        static_cast<float>(getField<SInt16>(prefs, PrefsField::script_autosave)), nullptr);
    mBrushSizeIncrement.setValue(getField<float>(prefs, PrefsField::brush_size_increment), nullptr);
    mSimplifiedClaw.setValue(prefs[PrefsField::simplified_claw] != 0, nullptr);

    // One byte holds six switches: 0x0C, for example, turns on the brush switch and the clone
    // colour and leaves the other four off.
    const unsigned char clone = prefs[PrefsField::clone_flags];
    mCloneSourceClose.setValue((clone & kCloneSourceClose) != 0, nullptr);
    mCloneSourcePanel.setValue((clone & kCloneSourcePanel) != 0, nullptr);
    mCloneSourceClear.setValue((clone & kCloneSourceClear) != 0, nullptr);
    mCloneTracingPaper.setValue((clone & kCloneTracingPaper) != 0, nullptr);
    mCloneSwitchBrush.setValue((clone & kCloneSwitchBrush) != 0, nullptr);
    mCloneColor.setValue((clone & kCloneColor) != 0, nullptr);
    // The crosshair is kept in a different byte from the other clone switches.
    mCloneCrosshair.setValue((prefs[PrefsField::misc_flags] & kMiscCloneCrosshair) != 0, nullptr);

    mAutoUpdates.setValue(Host()->GetUserDefault(kAutomaticUpdateChecksKey), nullptr);
    mMftEnabled.setValue(TabletPrefs::getMftEnabled(), nullptr);
    // A yes-or-no setting shown as one of two mode names; the line for the RTS mode does the same.
    mWindowsMultitouchMode.setValue(
        TabletPrefs::getWinGesturesEnabled() ? kWindowsGestures : kWacomMFT, nullptr);
    mRtsTabletMode.setValue(TabletPrefs::getRtsEnabled() ? kRts : kWacom, nullptr);
}

// Writes the page back in an order that matters in one place: the feature-snap source must be set
// before the uses-scaling source is worked out from it.
void GeneralDataSources::Commit() {
    if (auto* recording = findTyped<bool>(kAlwaysRecordingName))
        recording->setValue(mAutoRecordScript.getValue(), nullptr);
    if (auto* snapToView = findTyped<bool>(kBrushSnapToViewName))
        snapToView->setValue(!mConstrainBrushstroke.getValue(), nullptr);
    // Fetched outside the condition because the next block needs it again.
    auto* snapFeature = findTyped<bool>(kBrushSnapFeatureToSizeName);
    if (snapFeature) snapFeature->setValue(!mDisableFeatureScaling.getValue(), nullptr);
    if (auto* usesScaling = findTyped<bool>(kUsesFeatureScalingName)) {
        // Reads the value just written. With scaling disabled on the page the result is false even
        // for a brush that uses feature size, and it is also false when the snap source is absent.
        const bool uses =
            Host()->currentBrushUsesFeatureSize() && snapFeature && snapFeature->getValue();
        usesScaling->setValue(uses, nullptr);
    }

    unsigned char* shapes = ShapePrefsRecord();
    // The added half makes the truncation round to the nearest step for values from zero up: 2.3
    // gives about 150732.8, then 150733.3, stored as 150733. Double precision keeps the half from
    // being lost on large values.
    const double tolerance = static_cast<double>(mBrushPathTolerance.getValue()) * 65536.0 + 0.5;
    setField<SInt32>(shapes, ShapeField::brush_path_tolerance, truncateTo<SInt32>(tolerance));
    shapes[ShapeField::paint_hidden_shapes] = mPaintHiddenShapes.getValue() ? 1 : 0;

    unsigned char* prefs = PrefsRecord();
    // Stored inverted, matching read(): a ticked warning writes 0.
    prefs[PrefsField::no_layer_convert_warning] = mWarnLayerConvert.getValue() ? 0 : 1;
    prefs[PrefsField::save_backup] = mSaveBackup.getValue() ? 1 : 0;
    // The field is a 16-bit integer, so a fraction set on the page does not survive a save.
    setField<SInt16>(prefs, PrefsField::script_autosave,
                     truncateTo<SInt16>(mScriptsAutosave.getValue()));
    setField<float>(prefs, PrefsField::brush_size_increment, mBrushSizeIncrement.getValue());
    prefs[PrefsField::simplified_claw] = mSimplifiedClaw.getValue() ? 1 : 0;

    // A reference into the record, so the calls below edit the byte in place and the two bits
    // without a switch here survive: 0x81 with just tracing paper on becomes 0x83.
    unsigned char& clone = prefs[PrefsField::clone_flags];
    setBit(clone, kCloneSourceClose, mCloneSourceClose.getValue());
    setBit(clone, kCloneSourcePanel, mCloneSourcePanel.getValue());
    setBit(clone, kCloneSourceClear, mCloneSourceClear.getValue());
    setBit(clone, kCloneTracingPaper, mCloneTracingPaper.getValue());
    setBit(clone, kCloneSwitchBrush, mCloneSwitchBrush.getValue());
    setBit(clone, kCloneColor, mCloneColor.getValue());
    // Touches bit 0x01 alone; the other misc flags belong to settings this page does not show.
    setBit(prefs[PrefsField::misc_flags], kMiscCloneCrosshair, mCloneCrosshair.getValue());

    Host()->SetUserDefault(kAutomaticUpdateChecksKey, mAutoUpdates.getValue());
    TabletPrefs::setMftEnabled(mMftEnabled.getValue());
    // Any mode other than the gestures one saves as false and so comes back from read() as
    // WacomMFT.
    TabletPrefs::setWinGesturesEnabled(mWindowsMultitouchMode.getValue() == kWindowsGestures);
    TabletPrefs::setRtsEnabled(mRtsTabletMode.getValue() == kRts);
}

// Runs once on registration and again when the switch changes. Only the enabled state follows the
// switch: the clone colour keeps its own value, and Commit saves it even while it is disabled.
void GeneralDataSources::onSwitchCloneBrushChanged(const IDataSource*) {
    mCloneColorEnabled.setValue(!mCloneSwitchBrush.getValue(), nullptr);
}
