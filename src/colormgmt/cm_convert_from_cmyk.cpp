// The Convert from CMYK dialog's lists and texts, and the question itself.
#include "colormgmt/cm_convert_from_cmyk.h"

#include "colormgmt/cm_dialogs.h"
#include "colormgmt/cm_profile.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace DB = Zantiq::Orvella::DataBinding;

namespace {

// The dialog's text of that key with every `placeholder` replaced by `value`.
std::wstring dialogText(const wchar_t* key, const std::wstring& placeholder, const std::wstring& value) {
    std::wstring text =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"CM Convert From CMYK Dialog", key);
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// The default profile's entry shows the "Default Profile" text around its
// name (an entry with an empty name when the path is not listed); the text.
std::wstring markDefault(ProfileMap& map, const std::string& path) {
    std::wstring& entry = map[path];
    entry = dialogText(L"Default Profile", L"{profileName}", entry);
    return entry;
}

// The path of the first entry, in path order, showing `text`.
std::string pathShowing(const ProfileMap& map, const std::wstring& text) {
    for (const auto& [path, shown] : map)
        if (shown == text) return path;
    return {};
}

}  // namespace

ConvertFromCMYKDialogData::ConvertFromCMYKDialogData(const std::string& documentName,
                                                     const std::wstring& embeddedProfileName,
                                                     const CMSManager& manager, const SettingsDialogData* settings)
    : info("Dialog-CMConvertFromCMYK-Info", std::wstring(), false),
      rgbProfiles("Dialog-CMConvertFromCMYK-RGBProfiles", std::wstring(), false),
      rgbSelected("Dialog-CMConvertFromCMYK-RGBProfiles-Selected", std::wstring(), false),
      cmykProfiles("Dialog-CMConvertFromCMYK-CMYKProfiles", std::wstring(), false),
      cmykSelected("Dialog-CMConvertFromCMYK-CMYKProfiles-Selected", std::wstring(), false),
      mRGB(manager.rgbProfiles()),
      mCMYK(manager.cmykProfiles()) {
    rgbSelected.setValue(markDefault(mRGB, getDefaultRGBProfilePath(settings)), nullptr);
    LoadDSFromMap(mRGB, rgbProfiles, rgbSelected);
    std::wstring chosen = markDefault(mCMYK, getDefaultCMYKProfilePath(settings));
    // The embedded profile's entry has the empty path: it comes first.
    if (!embeddedProfileName.empty())
        chosen = mCMYK[std::string()] = dialogText(L"Embedded Profile", L"{profileName}", embeddedProfileName);
    cmykSelected.setValue(chosen, nullptr);
    LoadDSFromMap(mCMYK, cmykProfiles, cmykSelected);
    info.setValue(dialogText(L"Info", L"{documentName}", utf8_to_w(documentName)), nullptr);
    mRGBBinding.bind(&rgbProfiles, this, &ConvertFromCMYKDialogData::onRGBChosen, false);
    mCMYKBinding.bind(&cmykProfiles, this, &ConvertFromCMYKDialogData::onCMYKChosen, false);
}

void ConvertFromCMYKDialogData::onRGBChosen(const DB::IDataSource*) { takeListChoice(rgbProfiles, rgbSelected); }
void ConvertFromCMYKDialogData::onCMYKChosen(const DB::IDataSource*) { takeListChoice(cmykProfiles, cmykSelected); }

std::string ConvertFromCMYKDialogData::chosenRGBPath() const { return pathShowing(mRGB, rgbSelected.getValue()); }
std::string ConvertFromCMYKDialogData::chosenCMYKPath() const { return pathShowing(mCMYK, cmykSelected.getValue()); }

bool getCMYKConvertProfiles(const std::wstring& fileName, bool hasEmbeddedProfile, Profile& cmykProfile,
                            Profile& rgbProfile, const DialogRunner& run, const CMSManager& manager,
                            const SettingsDialogData* settings) {
    if (!run) return false;
    ConvertFromCMYKDialogData data(w_to_utf8(fileName), hasEmbeddedProfile ? cmykProfile.name() : std::wstring(),
                                   manager, settings);
    if (run(kConvertFromCMYKLayout) != 1) return false;
    // A chosen entry that does not open leaves the profile as its init left
    // it; the answer stays OK.
    (void)rgbProfile.init(data.chosenRGBPath());
    const std::string cmyk = data.chosenCMYKPath();
    if (!cmyk.empty()) (void)cmykProfile.init(cmyk);
    return true;
}

}  // namespace Zantiq::Orvella::ColorMgmt
