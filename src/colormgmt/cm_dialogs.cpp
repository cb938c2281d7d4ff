// The colour-management dialogs' frame, the open-time questions, and Assign
// and Convert to Profile.
#include "colormgmt/cm_dialogs.h"

#include "colormgmt/cm_document.h"
#include "picture/canvas.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <utility>

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// Created empty at the first call and never destroyed, so references to it stay valid until the
// process ends, even while other static objects are being torn down.
DialogRunner& cmProgramRunner() {
    static auto* runner = new DialogRunner();
    return *runner;
}

// Writes only a differing value, so setting a source to what it already holds does not go through
// setValue at all.
void cmSet(DBind::DataSource<std::wstring>& source, const std::wstring& value) {
    if (source.getValue() != value) source.setValue(value, nullptr);
}

// A null pointer selects the program's own settings record; a caller that passes another one must
// keep it alive while the returned reference is in use.
const SettingsDialogData& cmSettings(const SettingsDialogData* settings) {
    return settings ? *settings : SettingsDialogData::instance();
}

}  // namespace

// Returns a reference to the one shared runner, so whoever holds it sees a later
// setProgramDialogRunner; until that is called the runner is empty and runCMDialog answers 0.
const DialogRunner& programDialogRunner() { return cmProgramRunner(); }
void setProgramDialogRunner(DialogRunner run) { cmProgramRunner() = std::move(run); }

// The layout prefix is added here, so callers pass "Assign Profile" and get "ColorManagement/CM
// Assign Profile". The answer 0 for an empty runner counts as a cancel, because the callers go on
// only with 1.
int runCMDialog(const DialogRunner& run, const std::wstring& name) {
    if (!run) return 0;
    return run(L"ColorManagement/CM " + name);
}

void takeListChoice(const DBind::ListDataSource<std::wstring>& list,
                    DBind::DataSource<std::wstring>& selected) {
    const unsigned long at = list.getSelectedIndex();
    // The index is checked against the count as well, since reading an entry past the end of the
    // list must not happen; in both cases the selected text stays as it was.
    if (at == DBind::NoSelection || at >= list.count()) return;
    cmSet(selected, list.getValueAtIndex(at));
}

// Only the selected text takes the persistent flag, as the list is filled afresh for each dialog.
// The binding is given this object's address, so the object has to stay where it is while bound.
ListChoice::ListChoice(const std::string& listName, const std::string& selectedName, bool persistent)
    : list(listName, std::wstring(), false), selected(selectedName, std::wstring(), persistent) {
    mBinding.bind(&list, this, &ListChoice::onChosen, false);
}

std::wstring cmDialogText(const std::wstring& category, const std::wstring& key,
                          const std::wstring& placeholder, const std::wstring& by) {
    std::wstring text =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(category, key);
    // The search resumes behind the inserted text, so a name that itself contains the placeholder
    // is not expanded again. With "Use {profile}" and "sRGB" the match is at 4 and the search goes
    // on at 8. An empty placeholder would match everywhere, so it leaves the text unchanged.
    for (size_t at = text.find(placeholder); !placeholder.empty() && at != std::wstring::npos;
         at = text.find(placeholder, at + by.size()))
        text.replace(at, placeholder.size(), by);
    return text;
}

// ---- Missing Profile

MissingProfileDialogData::MissingProfileDialogData(const SettingsDialogData* settings)
    : docInfo("Dialog-MissingProfile-DocInfo-Caption", std::wstring(), false),
      profiles("Dialog-CMSettings-RGBProfiles", "Dialog-MissingProfile-RGBProfiles-Selected", true),
      useDefaultCaption("Dialog-MissingProfile-UseDefault-Caption", std::wstring(), false),
      selector("Dialog-MissingProfile-Selector", L"DefaultProfile", false) {
    // The list is filled first, because the lines below read the selected text, both as a fallback
    // for the default's name and as the starting point for noticing a change.
    profiles.fill(cmSettings(settings).manager().rgbProfiles());
    std::wstring defaultName = getCurrentCMMRGBProfileSelected(settings);
    if (defaultName.empty()) defaultName = profiles.selected.getValue();
    cmSet(useDefaultCaption,
          cmDialogText(L"CM Missing Profile Dialog", L"Use Default", L"{profile}", defaultName));
    // Recorded before the binding is made, so that filling the list does not count as the user's
    // choice.
    mInitialSelection = profiles.selected.getValue();
    mSelectionBinding.bind(&profiles.selected, this, &MissingProfileDialogData::onProfileChanged,
                           false);
}

MissingProfileDialogData::~MissingProfileDialogData() = default;

// Picking another profile from the list also moves the selector to that choice. Going back to the
// initial text does not undo this: the function returns early and the selector stays on
// SelectedProfile.
void MissingProfileDialogData::onProfileChanged(const DBind::IDataSource* source) {
    const auto* text = dynamic_cast<const DBind::DataSource<std::wstring>*>(source);
    if (text == nullptr || text->getValue() == mInitialSelection) return;
    cmSet(selector, L"SelectedProfile");
}

// The caller's selectedProfile is written only for the answer kAssignChosen; with the other
// answers it keeps its old content.
int showMissingProfileDialog(const std::wstring& fullName, std::wstring& selectedProfile,
                             const DialogRunner& run, const SettingsDialogData* settings) {
    MissingProfileDialogData data(settings);
    cmSet(data.docInfo, cmDialogText(L"CM Missing Profile Dialog", L"Missing Profile Info1",
                                     L"{fullname}", fullName));
    // Any answer but 1 cancels the opening, and so does a missing runner.
    if (runCMDialog(run, L"Missing Profile") != 1) return kCancelOpen;
    const std::wstring choice = data.selector.getValue();
    if (choice == L"DefaultProfile") return kAssignDefault;
    if (choice == L"NoProfile") return kDoNotManage;
    if (choice == L"SelectedProfile") {
        selectedProfile = data.profiles.selected.getValue();
        return kAssignChosen;
    }
    // A selector text that none of the cases knows is treated like a cancel, so no profile is
    // assigned by accident.
    return kCancelOpen;
}

// ---- Profile Mismatch

ProfileMismatchDialogData::ProfileMismatchDialogData(const SettingsDialogData* settings)
    : docInfo("Dialog-ProfileMismatch-DocInfo-Caption", std::wstring(), false),
      useEmbeddedCaption("Dialog-ProfileMismatch-UseEmbedded-Caption", std::wstring(), false),
      profiles("Dialog-CMSettings-RGBProfiles", "Dialog-ProfileMismatch-RGBProfiles-Selected", true),
      useDefaultCaption("Dialog-ProfileMismatch-UseDefault-Caption", std::wstring(), false),
      selector("Dialog-ProfileMismatch-Selector", L"DefaultProfile", false) {
    profiles.fill(cmSettings(settings).manager().rgbProfiles());
}

ProfileMismatchDialogData::~ProfileMismatchDialogData() = default;

int showProfileMismatchDialog(const std::wstring& fullName, const std::wstring& embeddedName,
                              const std::wstring& defaultName, std::wstring& selectedProfile,
                              const DialogRunner& run, const SettingsDialogData* settings) {
    // Cleared before the dialog runs, so the caller finds a name here only together with
    // kAssignChosen.
    selectedProfile.clear();
    ProfileMismatchDialogData data(settings);
    const std::wstring category = L"CM Profile Mismatch Dialog";
    cmSet(data.docInfo, cmDialogText(category, L"Profile Mismatch Info1", L"{fullname}", fullName));
    cmSet(data.useEmbeddedCaption, cmDialogText(category, L"Use Embedded", L"{profile}", embeddedName));
    cmSet(data.useDefaultCaption, cmDialogText(category, L"Use Default", L"{profile}", defaultName));
    // The layout is named "Mismatch Profile" while the texts come from the category "CM Profile
    // Mismatch Dialog"; the two word orders are separate keys and cannot be swapped.
    if (runCMDialog(run, L"Mismatch Profile") != 1) return kCancelOpen;
    const std::wstring choice = data.selector.getValue();
    if (choice == L"EmbeddedProfile") return kUseEmbedded;
    if (choice == L"DefaultProfile") return kAssignDefault;
    if (choice == L"SelectedProfile") {
        selectedProfile = data.profiles.selected.getValue();
        return kAssignChosen;
    }
    return kCancelOpen;
}

// ---- Place Profile Mismatch

PlaceProfileMismatchDialogData::PlaceProfileMismatchDialogData()
    : useImageCaption("Dialog-PlaceProfileMismatch-UseImage-Caption", std::wstring(), false),
      useDocumentCaption("Dialog-PlaceProfileMismatch-UseDocument-Caption", std::wstring(), false),
      selector("Dialog-PlaceProfileMismatch-Selector", L"DocumentProfile", false) {}

PlaceProfileMismatchDialogData::~PlaceProfileMismatchDialogData() = default;

// Works without a settings record, because the choice is only between the two named profiles and
// no management. The selector starts on the document's profile, so OK without a change gives
// kKeepDocument.
int showPlaceProfileMismatchDialog(const std::wstring& imageProfileName, const std::wstring& documentProfileName,
                                   const DialogRunner& run) {
    PlaceProfileMismatchDialogData data;
    const std::wstring category = L"CM Place Profile Mismatch Dialog";
    cmSet(data.useDocumentCaption, cmDialogText(category, L"Use Document", L"{profile}", documentProfileName));
    cmSet(data.useImageCaption, cmDialogText(category, L"Use Image", L"{profile}", imageProfileName));
    if (runCMDialog(run, L"Place Profile Mismatch") != 1) return kCancelOpen;
    const std::wstring choice = data.selector.getValue();
    if (choice == L"NoProfile") return kDoNotManage;
    // Here kUseEmbedded stands for the placed image's own profile.
    if (choice == L"ImageProfile") return kUseEmbedded;
    if (choice == L"DocumentProfile") return kKeepDocument;
    return kCancelOpen;
}

// ---- Assign Profile

AssignDialogData::AssignDialogData(const Picture::ICMDocument& document, const SettingsDialogData* settings)
    : choice("Dialog-CMSettings-RGBProfiles", "Dialog-AssignProfile-RGBProfiles-Selected", true),
      useDefaultCaption("Dialog-AssignProfile-UseDefault-Caption", std::wstring(), false),
      selector("Dialog-AssignProfile-Selector", L"DefaultProfile", false),
      profiles(cmSettings(settings).manager().rgbProfiles()) {
    // The document may have no current profile; its name is then taken as empty.
    const Picture::ICMProfile* current = document.getCurrentProfile();
    const std::wstring currentName = current ? current->name() : std::wstring();
    // The document's own profile is offered when no listed file has its name.
    if (profiles.lookup(currentName).empty()) profiles[kAssignDocumentMarker] = currentName;
    // Filled only after the document's own entry has been added, so that the entry shows up in the
    // list.
    choice.fill(profiles);
    // The name is kept as a member and not only in the caption, because showAssignProfileDialog
    // looks it up when the default is chosen.
    defaultName = getCurrentCMMRGBProfileSelected(settings);
    if (defaultName.empty()) defaultName = choice.selected.getValue();
    cmSet(useDefaultCaption,
          cmDialogText(L"CM Assign Dialog", L"Use Default", L"{profile}", defaultName));
    // An unmanaged document opens the dialog on NoProfile, so pressing OK at once leaves it
    // unmanaged.
    cmSet(selector, document.doNotColorManage() ? L"NoProfile" : L"DefaultProfile");
}

AssignDialogData::~AssignDialogData() = default;

bool showAssignProfileDialog(Picture::canvas* document, const DialogRunner& run,
                             const SettingsDialogData* settings) {
    // The colour state is dereferenced below, so a canvas without one is turned away before the
    // dialog opens.
    if (document == nullptr || document->cm_document == nullptr) return false;
    Picture::ICMDocument& state = *document->cm_document;
    AssignDialogData data(state, settings);
    if (runCMDialog(run, L"Assign Profile") != 1) return false;
    const std::wstring choice = data.selector.getValue();
    if (choice == L"NoProfile") {
        state.doNotColorManage(true);
    } else {
        // NoProfile was handled above, and of the rest only SelectedProfile reads the list; any
        // other selector text means the default.
        const std::wstring wanted =
            choice == L"SelectedProfile" ? data.choice.selected.getValue() : data.defaultName;
        // The dialog deals in names while setProfile takes a path, so the name is looked up in the
        // same map that filled the list.
        const std::string path = wanted.empty() ? std::string() : data.profiles.lookup(wanted);
        if (!path.empty()) {
            // The marker is a key of the map and not a file, so it must not reach setProfile. The
            // document keeps the profile it has, and only its management is turned on.
            if (path != kAssignDocumentMarker) state.setProfile(path);
            state.enabled(true);
            state.doNotColorManage(false);
        }
    }
    document->changes = true;
    document->OnColorManagementChanged();
    return true;
}

// ---- Convert to Profile

ConvertDialogData::ConvertDialogData(const Picture::ICMDocument* document, const SettingsDialogData* settings)
    : current("Dialog-CMConvertToProfile-Current", std::wstring(), false),
      profiles("Dialog-CMSettings-RGBProfiles", "Dialog-CMConvertToProfile-RGBProfiles-Selected", true),
      engines("Dialog-CMConvertToProfile-Engine", "Dialog-CMConvertToProfile-Engine-Selected", true),
      intent("Dialog-CMConvertToProfile-Intent", 0, true),
      flatten("Dialog-CMConvertToProfile-Flatten", true, true) {
    // A restored intent out of range falls back to the first choice.
    if (intent.getValue() < 0 || intent.getValue() > 3) intent.setValue(0, nullptr);
    // A null document, a missing profile and a profile without a name all end in the table's
    // "Unknown Profile" text.
    const Picture::ICMProfile* profile = document ? document->getCurrentProfile() : nullptr;
    std::wstring name = profile ? profile->name() : std::wstring();
    if (name.empty())
        name = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"CM Convert Dialog",
                                                                             L"Unknown Profile");
    cmSet(current, name);
    const CMSManager& manager = cmSettings(settings).manager();
    profiles.fill(manager.rgbProfiles());
    engines.fill(manager.engines());
}

ConvertDialogData::~ConvertDialogData() = default;

// Returns true only after a conversion was made; a cancel, a profile that does not open and a
// failed transform each return false before the document is marked as changed.
bool showConvertToProfileDialog(Picture::canvas* document, const DialogRunner& run,
                                const SettingsDialogData* settings) {
    if (document == nullptr || document->cm_document == nullptr) return false;
    ConvertDialogData data(document->cm_document, settings);
    if (runCMDialog(run, L"Convert To Profile") != 1) return false;
    const std::string path =
        cmSettings(settings).manager().rgbProfiles().lookup(data.profiles.selected.getValue());
    Profile target;
    // This text is reported when the lookup finds no path, because init is then not called;
    // otherwise init is given the string for its own reason.
    std::string why = "no installed RGB profile has that name";
    // The order of the two tests matters: an empty path must end the condition before init is
    // tried with it.
    if (path.empty() || !target.init(path, &why)) {
        error(("The document was not converted: the profile \"" +
               std::string(TKvoStringUTF8(data.profiles.selected.getValue())) + "\" cannot be opened (" + why +
               ").")
                  .c_str());
        return false;
    }
    const uint32_t engine = getCMMSignature(data.engines.selected.getValue(), settings);
    // The list index, kept within 0 to 3 by the dialog's constructor, is mapped to a rendering
    // intent first. Going through uint8_t keeps a negative value from spreading into the upper
    // bytes.
    const auto intent = uint32_t(uint8_t(remapRenderingIntent(data.intent.getValue())));
    // A conversion that cannot be built changes nothing: the document stays
    // as it was, unmarked, and the user is told.
    if (document->ConvertToProfile(&target, engine, intent, data.flatten.getValue()) == 0) {
        error(("The document was not converted to \"" +
               std::string(TKvoStringUTF8(target.name())) +
               "\": no colour transform can be built from its profile to that one.")
                  .c_str());
        return false;
    }
    // Set only after the conversion succeeded, and before the canvas is told to rebuild its
    // display.
    document->changes = true;
    document->OnColorManagementChanged();
    return true;
}

}  // namespace Zantiq::Orvella::ColorMgmt
