// Soft proofing: the canvas shows a document as the chosen output device
// would print it. The proofing profile and its rendering intent are
// program-wide settings (named data sources kept in the preferences, which
// the Colour Proofing dialog binds to); whether a document is proofed is its
// own. The display cache of each edit area proofs through the transform kept
// here for its document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cm_settings.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::ColorMgmt {

class CMSManager;
class Profile;
class Transform;

inline constexpr const wchar_t* kProofingDialogLayout = L"ColorManagement/CM Color Proofing";

class ProofingDialogData {
public:
    // The program's proofing settings over the program's manager, built on
    // first use (after the data-source registry runs) and kept until the
    // program quits.
    static ProofingDialogData& instance();
    // `settings` names the default CMYK profile that a first use proofs to
    // (the program's settings when null and `manager` is the program's).
    explicit ProofingDialogData(const CMSManager& manager, const SettingsDialogData* settings = nullptr);
    ProofingDialogData(const ProofingDialogData&) = delete;
    ProofingDialogData& operator=(const ProofingDialogData&) = delete;

    struct Values {
        std::wstring profile;
        short intent = 2;
        bool on = false;
        bool operator==(const Values&) const = default;
    };
    Values values() const;
    void restore(const Values& values);
    // The list again from the manager's proofing profiles (path order): the
    // selected name stays when listed, else the first is chosen.
    void refill();
    const CMSManager& manager() const { return mManager; }
    void finalize();

    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> profiles;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> profileSelected;
    // Position in the intent list, as the settings' intent.
    Zantiq::Orvella::DataBinding::DataSource<short> intent;
    Zantiq::Orvella::DataBinding::DataSource<bool> turnOn;
    Zantiq::Orvella::DataBinding::DataSource<bool> turnOnEnabled;

private:
    void onProfileChosen(const Zantiq::Orvella::DataBinding::IDataSource*);

    std::string defaultCMYKPath() const;

    const CMSManager& mManager;
    const SettingsDialogData* mSettings;
    Zantiq::Orvella::DataBinding::ReflectBinding<ProofingDialogData> mProfileBinding;
};

// At quit: the program's proofing settings, if built, store their values.
void finalizeColorProofingSettings();

// The chosen proofing profile's file path; empty when no installed proofing
// profile has the chosen name.
std::string getProofingProfile(const ProofingDialogData* data = nullptr);
// The proofing intent in ICC numbering.
short getProofingRenderingIntent(const ProofingDialogData* data = nullptr);

// The documents shown proofed and their proof transforms (document profile,
// through the proofing profile, to the display). A document's colour state
// holds its proofing flag (turning it on turns colour management on). A
// transform is rebuilt when the document's profile, the proofing profile or
// either intent changed.
class DocumentProofing {
public:
    static DocumentProofing& instance();
    // Over given settings (tests bring their own).
    DocumentProofing(const ProofingDialogData* data, const SettingsDialogData* settings);
    ~DocumentProofing();
    DocumentProofing(const DocumentProofing&) = delete;
    DocumentProofing& operator=(const DocumentProofing&) = delete;

    bool proofing(const Picture::canvas* document) const;
    // Turns proofing on or off for a document. Turning it on is refused,
    // with the reason in `error`, when no installed profile has the chosen
    // name or no proof can be made through it; the document then stays as
    // it was.
    bool setProofing(Picture::canvas* document, bool on, std::string* error = nullptr);
    // The document's proof transform, current with the settings; null when
    // the document is not proofed or no transform can be built.
    const Transform* transformFor(Picture::canvas* document);
    // Forgets documents that are no longer open: those neither in the
    // document windows' list nor among `documents` (the program's whole
    // list, headless documents too).
    void forgetClosed();
    void setOpenDocuments(std::function<std::vector<Picture::canvas*>()> documents) { mDocuments = std::move(documents); }

private:
    struct Entry;
    bool build(Picture::canvas* document, Entry& entry, std::string* error);

    const ProofingDialogData* mData;
    const SettingsDialogData* mSettings;
    std::map<const Picture::canvas*, std::unique_ptr<Entry>> mEntries;
    std::function<std::vector<Picture::canvas*>()> mDocuments;
};

// Runs the Colour Proofing dialog. OK applies the on/off choice to the
// current document (`refused` hears why turning it on failed) and tells
// every open window; Cancel puts every value back. True on OK.
bool showColorProofingSettingsDialog(ProofingDialogData& data, DocumentProofing& proofing, const DialogRunner& run,
                                     const std::function<void(const std::string&)>& refused);

// Attaches Canvas > Colour Proofing and Colour Proofing Settings and makes
// the edit areas' display proof the documents that proof; `run` shows the
// program's framework dialogs and `documents` lists the open documents.
void proofing_init(DialogRunner run, std::function<std::vector<Picture::canvas*>()> documents);

}  // namespace Zantiq::Orvella::ColorMgmt
