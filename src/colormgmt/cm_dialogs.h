// The colour-management dialogs: the frame they share (named data sources a
// framework layout binds to, a profile list filled from a map, a modal run
// whose 1 is OK), the Missing Profile and Profile Mismatch questions asked
// when a file opens, and Assign Profile and Convert to Profile.
#pragma once

#include <string>

#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace DBind = Zantiq::Orvella::DataBinding;

// The dialog runner the program's colour-management dialogs are shown with.
const DialogRunner& programDialogRunner();
void setProgramDialogRunner(DialogRunner run);

// Shows "ColorManagement/CM <name>" modally; 1 is OK. No runner, or no
// dialog, is Cancel (0).
int runCMDialog(const DialogRunner& run, const std::wstring& name);

// Fills `list` with the names of a map, in map order, and keeps `selected`
// when the list holds it; otherwise the first name becomes the selected one.
// An empty map leaves the selection as it was.
template <class Map>
void LoadDSFromMap(const Map& map, DBind::ListDataSource<std::wstring>& list,
                   DBind::DataSource<std::wstring>& selected) {
    list.batchChange(true);
    list.clear();
    for (const auto& entry : map) list.addBack(entry.second, entry.second);
    list.batchChange(false);
    if (list.empty()) return;
    unsigned long chosen = DBind::NoSelection;
    for (unsigned long i = 0; i < list.count(); ++i)
        if (list.getValueAtIndex(i) == selected.getValue()) {
            chosen = i;
            break;
        }
    if (chosen == DBind::NoSelection) {
        chosen = 0;
        selected.setValue(list.getValueAtIndex(0), nullptr);
    }
    list.setSelectedIndex(chosen);
}
// The list control chose an entry: its name becomes the selected name.
void takeListChoice(const DBind::ListDataSource<std::wstring>& list,
                    DBind::DataSource<std::wstring>& selected);
// A list the dialog's list control chooses from and the selected name it
// keeps in step (persistent when asked, so a pick is offered again).
class ListChoice {
public:
    ListChoice(const std::string& listName, const std::string& selectedName, bool persistent);
    ListChoice(const ListChoice&) = delete;
    ListChoice& operator=(const ListChoice&) = delete;
    template <class Map> void fill(const Map& map) { LoadDSFromMap(map, list, selected); }

    DBind::ListDataSource<std::wstring> list;
    DBind::DataSource<std::wstring> selected;

private:
    void onChosen(const DBind::IDataSource*) { takeListChoice(list, selected); }
    DBind::ReflectBinding<ListChoice> mBinding;
};
// A string-table text of the colour-management dialogs with every
// `placeholder` replaced by `by`.
std::wstring cmDialogText(const std::wstring& category, const std::wstring& key,
                          const std::wstring& placeholder, const std::wstring& by);

// Asked when a file opens without a usable RGB profile: 1 assign the
// default, 2 do not colour-manage, 3 the profile named in `chosen`, 5 cancel.
class MissingProfileDialogData {
public:
    explicit MissingProfileDialogData(const SettingsDialogData* settings = nullptr);
    ~MissingProfileDialogData();
    MissingProfileDialogData(const MissingProfileDialogData&) = delete;
    MissingProfileDialogData& operator=(const MissingProfileDialogData&) = delete;

    DBind::DataSource<std::wstring> docInfo;
    ListChoice profiles;
    DBind::DataSource<std::wstring> useDefaultCaption;
    DBind::DataSource<std::wstring> selector;

private:
    void onProfileChanged(const DBind::IDataSource* source);
    std::wstring mInitialSelection;
    DBind::ReflectBinding<MissingProfileDialogData> mSelectionBinding;
};
int showMissingProfileDialog(const std::wstring& fullName, std::wstring& selectedProfile,
                             const DialogRunner& run,
                             const SettingsDialogData* settings = nullptr);

// Asked when a file's profile is named otherwise than the default: 0 keep
// the embedded profile, 1 assign the default, 3 the profile named in
// `chosen`, 5 cancel.
class ProfileMismatchDialogData {
public:
    explicit ProfileMismatchDialogData(const SettingsDialogData* settings = nullptr);
    ~ProfileMismatchDialogData();
    ProfileMismatchDialogData(const ProfileMismatchDialogData&) = delete;
    ProfileMismatchDialogData& operator=(const ProfileMismatchDialogData&) = delete;

    DBind::DataSource<std::wstring> docInfo;
    DBind::DataSource<std::wstring> useEmbeddedCaption;
    ListChoice profiles;
    DBind::DataSource<std::wstring> useDefaultCaption;
    DBind::DataSource<std::wstring> selector;
};
int showProfileMismatchDialog(const std::wstring& fullName, const std::wstring& embeddedName,
                              const std::wstring& defaultName, std::wstring& selectedProfile,
                              const DialogRunner& run,
                              const SettingsDialogData* settings = nullptr);

// Asked when a placed picture's RGB profile is named otherwise than the
// document's: keep the document's (the picture converts into it, 4), adopt
// the picture's (the document converts, 0) or no colour management (2);
// Cancel or no dialog is 5.
class PlaceProfileMismatchDialogData {
public:
    PlaceProfileMismatchDialogData();
    ~PlaceProfileMismatchDialogData();
    PlaceProfileMismatchDialogData(const PlaceProfileMismatchDialogData&) = delete;
    PlaceProfileMismatchDialogData& operator=(const PlaceProfileMismatchDialogData&) = delete;

    DBind::DataSource<std::wstring> useImageCaption;
    DBind::DataSource<std::wstring> useDocumentCaption;
    DBind::DataSource<std::wstring> selector;
};
int showPlaceProfileMismatchDialog(const std::wstring& imageProfileName, const std::wstring& documentProfileName,
                                   const DialogRunner& run);

// Assign Profile: gives the document another profile without converting its
// pixels, or switches its colour management off.
inline constexpr const char* kAssignDocumentMarker = "Assign*{BAAAE542-E7F4-49b3-89EC-4CEC5D2E8357}";
class AssignDialogData {
public:
    AssignDialogData(const Picture::ICMDocument& document, const SettingsDialogData* settings = nullptr);
    ~AssignDialogData();
    AssignDialogData(const AssignDialogData&) = delete;
    AssignDialogData& operator=(const AssignDialogData&) = delete;

    ListChoice choice;
    DBind::DataSource<std::wstring> useDefaultCaption;
    DBind::DataSource<std::wstring> selector;
    std::wstring defaultName;
    ProfileMap profiles;
};
// On OK: true, the document's state changed as chosen, marked changed and
// redrawn. False on Cancel or without a document.
bool showAssignProfileDialog(Picture::canvas* document, const DialogRunner& run,
                             const SettingsDialogData* settings = nullptr);

// Convert to Profile: converts the document's pixels into a chosen RGB
// profile, which it takes.
class ConvertDialogData {
public:
    ConvertDialogData(const Picture::ICMDocument* document, const SettingsDialogData* settings = nullptr);
    ~ConvertDialogData();
    ConvertDialogData(const ConvertDialogData&) = delete;
    ConvertDialogData& operator=(const ConvertDialogData&) = delete;

    DBind::DataSource<std::wstring> current;
    ListChoice profiles;
    ListChoice engines;
    DBind::DataSource<short> intent;
    DBind::DataSource<bool> flatten;
};
// True when the document was converted; a profile that cannot be opened or a
// conversion that cannot be built is told and leaves the document unmarked.
bool showConvertToProfileDialog(Picture::canvas* document, const DialogRunner& run,
                                const SettingsDialogData* settings = nullptr);

}  // namespace Zantiq::Orvella::ColorMgmt
