// The colour-management settings record, its getters and its dialog.
#include "colormgmt/cm_settings.h"

#include "colormgmt/cm_dialogs.h"
#include "colormgmt/cms_manager.h"

#include <initializer_list>
#include <memory>

namespace Zantiq::Orvella::ColorMgmt {

namespace DB = Zantiq::Orvella::DataBinding;

namespace {

// Selects the first entry equal to `name`. When the list is empty or does not hold the name, the
// selection stays where it was.
void cmSelectName(DB::ListDataSource<std::wstring>& list, const std::wstring& name) {
    for (unsigned long i = 0; i < list.count(); ++i)
        if (list.getValueAtIndex(i) == name) {
            list.setSelectedIndex(i);
            return;
        }
}

// Null stands for the program's settings, so a getter called without an argument can be the first
// use that builds them.
const SettingsDialogData& cmSettingsOf(const SettingsDialogData* settings) {
    return settings ? *settings : SettingsDialogData::instance();
}

}  // namespace

// The holder is allocated once and never deleted, so it outlasts static destruction. The settings
// inside it can still be dropped and built again.
static std::unique_ptr<SettingsDialogData>& cmProgramSettings() {
    static auto* settings = new std::unique_ptr<SettingsDialogData>();
    return *settings;
}

// Tests the holder on each call rather than keeping a static object, so a call after
// finalizeColorManagementSettings() builds new settings.
SettingsDialogData& SettingsDialogData::instance() {
    std::unique_ptr<SettingsDialogData>& settings = cmProgramSettings();
    if (!settings) settings = std::make_unique<SettingsDialogData>(CMSManager::instance());
    return *settings;
}

void finalizeColorManagementSettings() {
    std::unique_ptr<SettingsDialogData>& settings = cmProgramSettings();
    // Without this return, quitting would need settings that nobody had asked for.
    if (!settings) return;
    settings->finalize();
    // Storing comes first because this destroys the sources. References obtained earlier from
    // instance() dangle from here on.
    settings.reset();
}

// Covers the eight sources constructed with true as their last argument. The three lists,
// constructed with false, are left out; a new persistent source has to be added here too.
void SettingsDialogData::finalize() {
    for (DB::INamedDataSource* source :
         std::initializer_list<DB::INamedDataSource*>{&intent, &engineSelected, &defaultRGBSelected,
                                                      &defaultCMYKSelected, &rgbPolicy, &cmykPolicy,
                                                      &mismatchProfile, &missingProfile})
        source->finalize();
}

// The manager is kept by reference and has to outlive these settings. The default engine and
// profile names are passed as plain names, without a check that the manager lists them.
SettingsDialogData::SettingsDialogData(const CMSManager& manager)
    : intent("Dialog-CMSettings-Intent", 0, true),
      engine("Dialog-CMSettings-Engine", std::wstring(), false),
      engineSelected("Dialog-CMSettings-Engine-Selected", CMSManager::getDefaultCMM(), true),
      defaultRGB("Dialog-CMSettings-DefaultRGB", std::wstring(), false),
      defaultRGBSelected("Dialog-CMSettings-DefaultRGB-Selected",
                         CMSManager::getDefaultRGBProfile(), true),
      defaultCMYK("Dialog-CMSettings-DefaultCMYK", std::wstring(), false),
      defaultCMYKSelected("Dialog-CMSettings-DefaultCMYK-Selected",
                          CMSManager::getDefaultCMYKProfile(), true),
      rgbPolicy("Dialog-CMSettings-RGBPolicy", 0, true),
      cmykPolicy("Dialog-CMSettings-CMYKPolicy", 0, true),
      mismatchProfile("Dialog-CMSettings-MismatchProfile", false, true),
      missingProfile("Dialog-CMSettings-MissingProfile", false, true),
      mManager(manager) {
    // Values restored from the preferences are outside input: an intent or a
    // policy out of range falls back to the first choice.
    if (intent.getValue() < 0 || intent.getValue() > 3) intent.setValue(0, nullptr);
    if (rgbPolicy.getValue() < 0 || rgbPolicy.getValue() > 1) rgbPolicy.setValue(0, nullptr);
    // CMYK has one policy more than RGB: a stored 2 is kept here but becomes 0 for RGB.
    if (cmykPolicy.getValue() < 0 || cmykPolicy.getValue() > 2) cmykPolicy.setValue(0, nullptr);
    // The lists are filled before the bindings below exist, so filling them does not run the
    // handlers.
    LoadDSFromMap(manager.engines(), engine, engineSelected);
    LoadDSFromMap(manager.rgbProfiles(), defaultRGB, defaultRGBSelected);
    LoadDSFromMap(manager.cmykProfiles(), defaultCMYK, defaultCMYKSelected);
    mEngineBinding.bind(&engine, this, &SettingsDialogData::onEngineChosen, false);
    mRGBBinding.bind(&defaultRGB, this, &SettingsDialogData::onRGBChosen, false);
    mCMYKBinding.bind(&defaultCMYK, this, &SettingsDialogData::onCMYKChosen, false);
}

// This handler and the two after it ignore the source they are given, because each is bound to one
// list and knows which name source goes with it.
void SettingsDialogData::onEngineChosen(const DB::IDataSource*) {
    takeListChoice(engine, engineSelected);
}
void SettingsDialogData::onRGBChosen(const DB::IDataSource*) {
    takeListChoice(defaultRGB, defaultRGBSelected);
}
void SettingsDialogData::onCMYKChosen(const DB::IDataSource*) {
    takeListChoice(defaultCMYK, defaultCMYKSelected);
}

// Records the chosen names, not list positions, so a record does not depend on the order of the
// lists.
SettingsDialogData::Values SettingsDialogData::values() const {
    Values v;
    v.intent = intent.getValue();
    v.engine = engineSelected.getValue();
    v.rgb = defaultRGBSelected.getValue();
    v.cmyk = defaultCMYKSelected.getValue();
    v.rgbPolicy = rgbPolicy.getValue();
    v.cmykPolicy = cmykPolicy.getValue();
    v.mismatch = mismatchProfile.getValue();
    v.missing = missingProfile.getValue();
    return v;
}

// Writes only the sources whose value differs, then moves the list selections to match.
void SettingsDialogData::restore(const Values& v) {
    if (intent.getValue() != v.intent) intent.setValue(v.intent, nullptr);
    if (engineSelected.getValue() != v.engine) engineSelected.setValue(v.engine, nullptr);
    if (defaultRGBSelected.getValue() != v.rgb) defaultRGBSelected.setValue(v.rgb, nullptr);
    if (defaultCMYKSelected.getValue() != v.cmyk) defaultCMYKSelected.setValue(v.cmyk, nullptr);
    if (rgbPolicy.getValue() != v.rgbPolicy) rgbPolicy.setValue(v.rgbPolicy, nullptr);
    if (cmykPolicy.getValue() != v.cmykPolicy) cmykPolicy.setValue(v.cmykPolicy, nullptr);
    if (mismatchProfile.getValue() != v.mismatch) mismatchProfile.setValue(v.mismatch, nullptr);
    if (missingProfile.getValue() != v.missing) missingProfile.setValue(v.missing, nullptr);
    // The name sources are already restored here, so a handler run by a selection change finds the
    // old name in place. A name missing from its list stays in its source while the list keeps its
    // selection.
    cmSelectName(engine, v.engine);
    cmSelectName(defaultRGB, v.rgb);
    cmSelectName(defaultCMYK, v.cmyk);
}

// The list has saturation at 1 and relative colorimetric at 2, while ICC numbers them 2 and 1. The
// exchange is its own inverse, so it converts either way; 0, 3 and any other value pass through
// unchanged.
short remapRenderingIntent(short selection) {
    if (selection == 1) return 2;
    if (selection == 2) return 1;
    return selection;
}

short getRenderingIntentSelection(const SettingsDialogData* settings) {
    return cmSettingsOf(settings).intent.getValue();
}
// For example, list position 2 (relative colorimetric) is returned as 1.
short getRenderingIntent(const SettingsDialogData* settings) {
    return remapRenderingIntent(getRenderingIntentSelection(settings));
}
std::wstring getCurrentCMMRGBProfileSelected(const SettingsDialogData* settings) {
    return cmSettingsOf(settings).defaultRGBSelected.getValue();
}
// The engine map is keyed by signature, so finding a name means walking it. 0 means that no engine
// has the name.
uint32_t getCMMSignature(const std::wstring& name, const SettingsDialogData* settings) {
    for (const auto& [signature, engineName] : cmSettingsOf(settings).manager().engines())
        if (engineName == name) return signature;
    return 0;
}
// Gives 0 when the selected name, perhaps restored from the preferences, matches no engine of the
// manager.
uint32_t getCurrentCMMSignature(const SettingsDialogData* settings) {
    return getCMMSignature(cmSettingsOf(settings).engineSelected.getValue(), settings);
}
short getRGBOpenOptions(const SettingsDialogData* settings) {
    return cmSettingsOf(settings).rgbPolicy.getValue();
}
short getCMYKOpenOptions(const SettingsDialogData* settings) {
    return cmSettingsOf(settings).cmykPolicy.getValue();
}
bool getAskIfProfileMissing(const SettingsDialogData* settings) {
    return cmSettingsOf(settings).missingProfile.getValue();
}
bool getAskIfProfileMismatch(const SettingsDialogData* settings) {
    return cmSettingsOf(settings).mismatchProfile.getValue();
}
// The path is looked up on each call from the selected name; it is empty when no listed RGB
// profile has that name.
std::string getDefaultRGBProfilePath(const SettingsDialogData* settings) {
    const SettingsDialogData& s = cmSettingsOf(settings);
    return s.manager().rgbProfiles().lookup(s.defaultRGBSelected.getValue());
}
// Searches the CMYK list only, and is likewise empty for a name not found there.
std::string getDefaultCMYKProfilePath(const SettingsDialogData* settings) {
    const SettingsDialogData& s = cmSettingsOf(settings);
    return s.manager().cmykProfiles().lookup(s.defaultCMYKSelected.getValue());
}

bool showColorManagementSettingsDialog(SettingsDialogData& settings, const DialogRunner& run,
                                       const std::function<void()>& changed) {
    // With no runner the settings stay untouched and the result is the same as for Cancel.
    if (!run) return false;
    // Must be taken before the dialog runs, since it is the only copy of the old values.
    const SettingsDialogData::Values before = settings.values();
    // Any result other than 1 counts as Cancel.
    if (run(kSettingsDialogLayout) != 1) {
        // The controls wrote into the sources as the user edited them.
        settings.restore(before);
        return false;
    }
    const SettingsDialogData::Values after = settings.values();
    // A change to only the CMYK profile, a policy or an ask flag is kept and returns true without
    // calling `changed`, which may also be empty.
    if (changed && (after.engine != before.engine || after.intent != before.intent ||
                    after.rgb != before.rgb))
        changed();
    return true;
}

}  // namespace Zantiq::Orvella::ColorMgmt
