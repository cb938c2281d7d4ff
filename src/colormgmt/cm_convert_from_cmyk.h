// The question asked when a CMYK file opens: which CMYK profile describes
// the file (its embedded one, the default or any installed CMYK profile) and
// which RGB profile the new document carries. The Convert from CMYK dialog
// binds its lists by name; nothing of it is kept between uses.
#pragma once

#include <string>

#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"

namespace Zantiq::Orvella::ColorMgmt {

class Profile;

inline constexpr const wchar_t* kConvertFromCMYKLayout = L"ColorManagement/CM Convert From CMYK";

class ConvertFromCMYKDialogData {
public:
    // `embeddedProfileName` is empty when the file has no usable profile of
    // its own. The lists are copies of the manager's RGB and CMYK profiles:
    // the defaults' entries (and the embedded one, listed first) carry the
    // dialog's texts and are chosen.
    ConvertFromCMYKDialogData(const std::string& documentName, const std::wstring& embeddedProfileName,
                              const CMSManager& manager, const SettingsDialogData* settings = nullptr);
    ConvertFromCMYKDialogData(const ConvertFromCMYKDialogData&) = delete;
    ConvertFromCMYKDialogData& operator=(const ConvertFromCMYKDialogData&) = delete;

    // The file paths of the chosen entries; empty for the embedded entry
    // (or when no entry has the chosen text).
    std::string chosenRGBPath() const;
    std::string chosenCMYKPath() const;

    Zantiq::Orvella::DataBinding::DataSource<std::wstring> info;
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> rgbProfiles;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> rgbSelected;
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> cmykProfiles;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> cmykSelected;

    const ProfileMap& rgbMap() const { return mRGB; }
    const ProfileMap& cmykMap() const { return mCMYK; }

private:
    void onRGBChosen(const Zantiq::Orvella::DataBinding::IDataSource*);
    void onCMYKChosen(const Zantiq::Orvella::DataBinding::IDataSource*);

    ProfileMap mRGB, mCMYK;
    Zantiq::Orvella::DataBinding::ReflectBinding<ConvertFromCMYKDialogData> mRGBBinding;
    Zantiq::Orvella::DataBinding::ReflectBinding<ConvertFromCMYKDialogData> mCMYKBinding;
};

// Asks for the two profiles of a CMYK file's conversion. On OK the RGB
// profile is opened anew from the chosen entry and, unless the embedded
// entry was chosen, so is the CMYK profile; true. Cancel (or no dialog)
// leaves both profiles untouched: false, and the file is not opened.
bool getCMYKConvertProfiles(const std::wstring& fileName, bool hasEmbeddedProfile, Profile& cmykProfile,
                            Profile& rgbProfile, const DialogRunner& run, const CMSManager& manager,
                            const SettingsDialogData* settings = nullptr);

}  // namespace Zantiq::Orvella::ColorMgmt
