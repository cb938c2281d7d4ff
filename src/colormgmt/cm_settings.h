// The program-wide colour-management settings: rendering intent, colour
// engine, default RGB and CMYK profiles, the open policies and the ask flags,
// held as named data sources that persist in the user's preferences and that
// the Colour Management Settings dialog binds to by name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"

namespace Zantiq::Orvella::ColorMgmt {

class CMSManager;
class Profile;

// Runs a framework dialog by layout name; 1 is OK.
using DialogRunner = std::function<int(const std::wstring& layout)>;
inline constexpr const wchar_t* kSettingsDialogLayout = L"ColorManagement/CM Settings Dialog";

class SettingsDialogData {
public:
    // The program's settings over the program's manager, built on first use
    // (after the data-source registry runs) and kept until the program quits.
    static SettingsDialogData& instance();
    // Settings over a given manager (tests give their own folders).
    explicit SettingsDialogData(const CMSManager& manager);
    SettingsDialogData(const SettingsDialogData&) = delete;
    SettingsDialogData& operator=(const SettingsDialogData&) = delete;

    // The values the dialog edits, as one record, to put back on Cancel.
    struct Values {
        short intent = 0;
        std::wstring engine, rgb, cmyk;
        short rgbPolicy = 0, cmykPolicy = 0;
        bool mismatch = false, missing = false;
        bool operator==(const Values&) const = default;
    };
    Values values() const;
    void restore(const Values& values);

    const CMSManager& manager() const { return mManager; }
    // Stores the persistent values in the preferences (once).
    void finalize();

    // Position in the intent list: 0 perceptual, 1 saturation, 2 relative
    // colorimetric, 3 absolute colorimetric.
    Zantiq::Orvella::DataBinding::DataSource<short> intent;
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> engine;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> engineSelected;
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> defaultRGB;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> defaultRGBSelected;
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> defaultCMYK;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> defaultCMYKSelected;
    Zantiq::Orvella::DataBinding::DataSource<short> rgbPolicy;
    Zantiq::Orvella::DataBinding::DataSource<short> cmykPolicy;
    Zantiq::Orvella::DataBinding::DataSource<bool> mismatchProfile;
    Zantiq::Orvella::DataBinding::DataSource<bool> missingProfile;

private:
    void onEngineChosen(const Zantiq::Orvella::DataBinding::IDataSource*);
    void onRGBChosen(const Zantiq::Orvella::DataBinding::IDataSource*);
    void onCMYKChosen(const Zantiq::Orvella::DataBinding::IDataSource*);

    const CMSManager& mManager;
    Zantiq::Orvella::DataBinding::ReflectBinding<SettingsDialogData> mEngineBinding;
    Zantiq::Orvella::DataBinding::ReflectBinding<SettingsDialogData> mRGBBinding;
    Zantiq::Orvella::DataBinding::ReflectBinding<SettingsDialogData> mCMYKBinding;
};

// At quit: the program's settings, if they were built, store their values
// and go; the next use builds them again from the preferences.
void finalizeColorManagementSettings();

// 1 and 2 exchanged: the intent list's order into ICC intent numbers.
short remapRenderingIntent(short selection);

// The getters read the given settings (the program's when none).
short getRenderingIntentSelection(const SettingsDialogData* settings = nullptr);
short getRenderingIntent(const SettingsDialogData* settings = nullptr);
std::wstring getCurrentCMMRGBProfileSelected(const SettingsDialogData* settings = nullptr);
uint32_t getCMMSignature(const std::wstring& name, const SettingsDialogData* settings = nullptr);
uint32_t getCurrentCMMSignature(const SettingsDialogData* settings = nullptr);
short getRGBOpenOptions(const SettingsDialogData* settings = nullptr);
short getCMYKOpenOptions(const SettingsDialogData* settings = nullptr);
bool getAskIfProfileMissing(const SettingsDialogData* settings = nullptr);
bool getAskIfProfileMismatch(const SettingsDialogData* settings = nullptr);
std::string getDefaultRGBProfilePath(const SettingsDialogData* settings = nullptr);
std::string getDefaultCMYKProfilePath(const SettingsDialogData* settings = nullptr);

// Runs the settings dialog. OK keeps what the controls wrote and, when the
// engine, intent or default RGB profile changed, calls `changed`; Cancel puts
// every value back as it was before the dialog opened. True on OK.
bool showColorManagementSettingsDialog(SettingsDialogData& settings, const DialogRunner& run,
                                       const std::function<void()>& changed);

}  // namespace Zantiq::Orvella::ColorMgmt
