// The proofing settings, the proofed documents with their proof transforms,
// the Colour Proofing dialog and menu commands, and the display cache's
// proofing of each edit area.
#include "colormgmt/cm_proofing.h"

#include <lcms2.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "colormgmt/cm_dialogs.h"
#include "colormgmt/cm_document.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cms_manager.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/neutral/neutral_cache.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace DB = Zantiq::Orvella::DataBinding;

namespace {

// In the settings' own numbering: getProofingRenderingIntent() passes it through
// remapRenderingIntent() before it reaches the colour engine.
constexpr short kFirstProofingIntent = 2;

// The holder itself is never freed, while the settings inside it can be dropped by
// finalizeColorProofingSettings() and made again by instance().
std::unique_ptr<ProofingDialogData>& programProofingData() {
    static auto* data = new std::unique_ptr<ProofingDialogData>();
    return *data;
}

// Null stands for the program's own settings, which are created here if they don't exist yet.
const ProofingDialogData& dataOf(const ProofingDialogData* data) {
    return data ? *data : ProofingDialogData::instance();
}

}  // namespace

// ---- the settings ----

ProofingDialogData& ProofingDialogData::instance() {
    std::unique_ptr<ProofingDialogData>& data = programProofingData();
    if (!data) data = std::make_unique<ProofingDialogData>(CMSManager::instance());
    return *data;
}

void finalizeColorProofingSettings() {
    // Goes to the holder and not through instance(), which would create the settings just to
    // finalise them.
    std::unique_ptr<ProofingDialogData>& data = programProofingData();
    if (!data) return;
    data->finalize();
    // References obtained from instance() are invalid from here on. A later instance() builds new
    // settings.
    data.reset();
}

ProofingDialogData::ProofingDialogData(const CMSManager& manager, const SettingsDialogData* settings)
    : profiles("Dialog-CMProofing-Profiles", std::wstring(), false),
      profileSelected("Dialog-CMProofing-Profiles-Selected", CMSManager::getDefaultCMYKProfile(), true),
      intent("Dialog-CMProofing-RenderingIntent", kFirstProofingIntent, true),
      turnOn("Dialog-CMProofing-TurnOn", false, false),
      turnOnEnabled("Dialog-CMProofing-TurnOn-Enabled", Picture::canvas::GetCanvasMainBuffer() != nullptr, false),
      mManager(manager),
      mSettings(settings) {
    // A stored intent is outside input: out of range, the first choice again.
    if (intent.getValue() < 0 || intent.getValue() > 3) intent.setValue(kFirstProofingIntent, nullptr);
    // The list is filled before the binding exists, so this first fill cannot call
    // onProfileChosen().
    refill();
    mProfileBinding.bind(&profiles, this, &ProofingDialogData::onProfileChosen, false);
}

void ProofingDialogData::refill() {
    // The map goes from file path to profile name, and lookup() goes the other way, from name to
    // path. An empty result therefore means that no listed profile has the selected name.
    const ProfileMap& proofing = mManager.proofingProfiles();
    // Nothing saved, or a saved name no longer installed: the default CMYK
    // profile the settings show, when it can proof, before the first listed.
    if (proofing.lookup(profileSelected.getValue()).empty()) {
        // The default CMYK profile is looked up by path among the profiles that can proof. If it
        // isn't there, the selection is left as it is for the list loading below.
        const auto cmyk = proofing.find(defaultCMYKPath());
        if (cmyk != proofing.end()) profileSelected.setValue(cmyk->second, nullptr);
    }
    LoadDSFromMap(proofing, profiles, profileSelected);
}

std::string ProofingDialogData::defaultCMYKPath() const {
    // The settings can be asked when they were handed in, or when the manager is the program's
    // own, which the program's settings belong to.
    if (mSettings != nullptr || &mManager == &CMSManager::instance())
        return getDefaultCMYKProfilePath(mSettings);
    // A manager of its own has no settings: the choice the settings would
    // show with nothing saved.
    const ProfileMap& cmyk = mManager.cmykProfiles();
    const std::string named = cmyk.lookup(CMSManager::getDefaultCMYKProfile());
    // An empty map returns the empty name lookup, so begin() is not dereferenced on it. If the
    // default name is missing but other CMYK profiles are listed, the first one's path is
    // returned.
    return !named.empty() || cmyk.empty() ? named : cmyk.begin()->first;
}

void ProofingDialogData::onProfileChosen(const DB::IDataSource*) { takeListChoice(profiles, profileSelected); }

// A snapshot taken before the dialog runs; restore() puts it back on cancel. The enabled state of
// the switch is left out because it follows from the current document.
ProofingDialogData::Values ProofingDialogData::values() const {
    return {profileSelected.getValue(), intent.getValue(), turnOn.getValue()};
}

void ProofingDialogData::restore(const Values& v) {
    // Sources that already hold the old value are not set again, so they don't announce a change
    // that didn't happen.
    if (profileSelected.getValue() != v.profile) profileSelected.setValue(v.profile, nullptr);
    if (intent.getValue() != v.intent) intent.setValue(v.intent, nullptr);
    if (turnOn.getValue() != v.on) turnOn.setValue(v.on, nullptr);
    // The list's selected row is separate from the selected name and has to be put back too. If
    // the name is no longer listed, the row stays where it is.
    for (unsigned long i = 0; i < profiles.count(); ++i)
        if (profiles.getValueAtIndex(i) == v.profile) {
            profiles.setSelectedIndex(i);
            break;
        }
}

// The on/off switch is not included: it describes the current document and is set again each time
// the dialog opens.
void ProofingDialogData::finalize() {
    for (DB::INamedDataSource* source : std::initializer_list<DB::INamedDataSource*>{&profileSelected, &intent})
        source->finalize();
}

// Returns the path, or an empty string when the chosen profile is not installed; build() turns the
// empty string into a refusal.
std::string getProofingProfile(const ProofingDialogData* data) {
    const ProofingDialogData& d = dataOf(data);
    return d.manager().proofingProfiles().lookup(d.profileSelected.getValue());
}

short getProofingRenderingIntent(const ProofingDialogData* data) {
    return remapRenderingIntent(dataOf(data).intent.getValue());
}

// ---- the proofed documents ----

struct DocumentProofing::Entry {
    // Decides only for a document without a colour state; otherwise proofing() asks the state.
    bool on = false;
    // What the transform was built from.
    std::wstring sourceName;
    std::string proofPath;
    // The starting values here and in `displays` mark an entry that hasn't been built; build()
    // replaces them with what it used.
    short intent = -1, proofIntent = -1;
    // The generation counts up from 0, so this starting value does not match it before the first
    // build.
    uint64_t displays = ~uint64_t(0);
    // `source` stays null for a document without a valid profile of its own; the display profile
    // is then used directly.
    std::unique_ptr<Profile> source, proof;
    std::unique_ptr<Transform> transform;
};

DocumentProofing& DocumentProofing::instance() {
    // Two null pointers select the program's proofing and colour settings. The object is never
    // destroyed.
    static auto* proofing = new DocumentProofing(nullptr, nullptr);
    return *proofing;
}

DocumentProofing::DocumentProofing(const ProofingDialogData* data, const SettingsDialogData* settings)
    : mData(data), mSettings(settings) {}

// Defined here because destroying the entries needs the full definition of Entry, which the header
// doesn't have.
DocumentProofing::~DocumentProofing() = default;

namespace {

// The document's own profile: the one its colour state holds, or none (the
// display's, which its pixels then are in).
Picture::ICMProfile* documentProfile(Picture::canvas* document) {
    if (document == nullptr || document->cm_document == nullptr) return nullptr;
    Picture::ICMProfile* profile = document->cm_document->getCurrentProfile();
    return profile && profile->valid() ? profile : nullptr;
}

// Goes through ICC bytes to make a separate Profile, so the entry doesn't depend on how long the
// document keeps its own. The first save asks for the size and the second fills the buffer.
bool openDocumentProfile(Picture::ICMProfile& from, Profile& into) {
    cmsUInt32Number bytes = 0;
    auto* handle = static_cast<cmsHPROFILE>(from.handle());
    if (!cmsSaveProfileToMem(handle, nullptr, &bytes) || bytes == 0) return false;
    std::vector<uint8_t> data(bytes);
    if (!cmsSaveProfileToMem(handle, data.data(), &bytes)) return false;
    return into.init(data.data(), bytes);
}

}  // namespace

// When there is a colour state its flag wins, even over an existing entry. The pointer serves as a
// map key otherwise, so null simply finds nothing.
bool DocumentProofing::proofing(const Picture::canvas* document) const {
    // A document's colour state holds its proofing flag.
    if (document != nullptr && document->cm_document != nullptr) return document->cm_document->proofing();
    const auto it = mEntries.find(document);
    return it != mEntries.end() && it->second->on;
}

bool DocumentProofing::build(Picture::canvas* document, Entry& entry, std::string* error) {
    // Dropping the transform on failure keeps an outdated proof from being shown after a failed
    // rebuild, and makes the next transformFor() try again.
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        entry.transform.reset();
        return false;
    };
    const std::string path = getProofingProfile(mData);
    const std::wstring chosen = dataOf(mData).profileSelected.getValue();
    if (path.empty())
        return refuse("No proofing profile named \"" + w_to_utf8(chosen) + "\" is installed; choose one in " +
                      "Colour Proofing Settings.");
    Picture::ICMProfile* own = documentProfile(document);
    // From here to the display generation, the entry records what the proof depends on.
    // transformFor() compares the same values, so a new input to the proof has to be added in both
    // places.
    entry.sourceName = own ? own->name() : std::wstring();
    entry.proofPath = path;
    entry.intent = getRenderingIntent(mSettings);
    entry.proofIntent = getProofingRenderingIntent(mData);
    entry.displays = displayProfilesGeneration();
    entry.proof = createProfile();
    std::string why;
    if (!entry.proof->init(path, &why))
        return refuse("The proofing profile \"" + w_to_utf8(chosen) + "\" cannot be opened: " + why);
    // A document without its own profile has pixels already in the display's colours, so the
    // primary monitor's profile serves as the source. The pointer is used during this call only.
    const Profile* source = &displayProfile();
    entry.source.reset();
    if (own) {
        entry.source = createProfile();
        if (!openDocumentProfile(*own, *entry.source))
            return refuse("The document's profile \"" + w_to_utf8(own->name()) + "\" cannot be proofed.");
        source = entry.source.get();
    }
    entry.transform = createTransform();
    // The transform is new and its stored monitor is 0, so kNoMonitor makes the proof end in the
    // primary monitor's profile.
    if (!entry.transform->buildProofTransform(*source, *entry.proof, kNoMonitor, uint32_t(entry.intent),
                                              uint32_t(entry.proofIntent)))
        return refuse("No proof can be made through \"" + w_to_utf8(chosen) + "\".");
    return true;
}

bool DocumentProofing::setProofing(Picture::canvas* document, bool on, std::string* error) {
    // Entries are keyed by address, and a new canvas could be given the address of a closed one.
    // Clearing closed documents first keeps it from inheriting an old entry.
    forgetClosed();
    if (document == nullptr) return false;
    Picture::ICMDocument* state = document->cm_document;
    if (!on) {
        // Dropping the entry frees its profiles and transform. Turning proofing off needs no
        // profile, so it succeeds for any document.
        mEntries.erase(document);
        if (state != nullptr) state->proofing(false);
        return true;
    }
    // Built apart from the map, so when it is refused, the document's earlier entry and proofing
    // flag stay as they were.
    auto entry = std::make_unique<Entry>();
    if (!build(document, *entry, error)) return false;
    entry->on = true;
    mEntries[document] = std::move(entry);
    // Proofing a document also turns its colour management on.
    if (state != nullptr) state->proofing(true);
    return true;
}

// The returned pointer belongs to the entry and lasts until that entry is rebuilt or erased, so
// callers fetch it again for each use.
const Transform* DocumentProofing::transformFor(Picture::canvas* document) {
    if (!proofing(document)) return nullptr;
    // A state switched to proofing by itself gets its transform here.
    std::unique_ptr<Entry>& held = mEntries[document];
    if (!held) {
        held = std::make_unique<Entry>();
        held->on = true;
    }
    Entry& entry = *held;
    Picture::ICMProfile* own = documentProfile(document);
    // The transform is reused while all its inputs match. If it was built at display generation 0
    // and a monitor's profile then changes, the generation becomes 1, the comparison fails and the
    // proof is rebuilt.
    const bool current = entry.transform && entry.transform->isBuilt() &&
                         entry.sourceName == (own ? own->name() : std::wstring()) &&
                         entry.proofPath == getProofingProfile(mData) && entry.intent == getRenderingIntent(mSettings) &&
                         entry.proofIntent == getProofingRenderingIntent(mData) &&
                         entry.displays == displayProfilesGeneration();
    if (!current && !build(document, entry, nullptr)) return nullptr;
    return entry.transform.get();
}

void DocumentProofing::forgetClosed() {
    // This runs each time an edit area asks about proofing, so the usual case of no proofed
    // document ends before the lists are gathered.
    if (mEntries.empty()) return;
    std::vector<Picture::canvas*> open = Zantiq::Orvella::Document::open_documents();
    // The callback adds documents that open_documents() may not list. A canvas in neither list
    // loses its entry, though one whose colour state still proofs gets a new entry from
    // transformFor().
    if (mDocuments) {
        const std::vector<Picture::canvas*> more = mDocuments();
        open.insert(open.end(), more.begin(), more.end());
    }
    std::erase_if(mEntries, [&](const auto& item) {
        return std::find(open.begin(), open.end(), item.first) == open.end();
    });
}

// ---- the dialog and the commands ----

bool showColorProofingSettingsDialog(ProofingDialogData& data, DocumentProofing& proofing, const DialogRunner& run,
                                     const std::function<void(const std::string&)>& refused) {
    if (!run) return false;
    Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
    // Profiles may have been installed or removed since the last time, so the list is filled again
    // before the dialog appears.
    data.refill();
    if (data.turnOnEnabled.getValue() != (current != nullptr)) data.turnOnEnabled.setValue(current != nullptr, nullptr);
    const bool on = current != nullptr && proofing.proofing(current);
    if (data.turnOn.getValue() != on) data.turnOn.setValue(on, nullptr);
    // Taken after the list and the switch were brought up to date, so cancelling returns to what
    // the dialog showed when it opened.
    const ProofingDialogData::Values before = data.values();
    // Any result other than 1 counts as cancelled.
    if (run(kProofingDialogLayout) != 1) {
        // The controls wrote into the sources as the user edited them.
        data.restore(before);
        return false;
    }
    std::string why;
    // Called even if the switch wasn't touched, so a document that stays proofed is rebuilt with
    // the new profile and intent. A refusal is reported, but the chosen settings stay and the
    // dialog still counts as accepted.
    if (current != nullptr && !proofing.setProofing(current, data.turnOn.getValue(), &why) && refused) refused(why);
    // The settings are shared by the proofed documents, so the other windows are told as well as
    // the current one.
    for (Zantiq::Orvella::Document::EditArea* area : Zantiq::Orvella::Document::windows_on_menu())
        if (area != nullptr && area->GetCanvas() != nullptr) area->GetCanvas()->OnColorManagementChanged();
    return true;
}

namespace {

// Empty until proofing_init() fills it; until then the settings command does nothing.
DialogRunner& proofingDialogRunner() {
    static auto* runner = new DialogRunner();
    return *runner;
}

void tellRefused(const std::string& why) { ::error(why.c_str()); }

void CMDColorManagementColorProofingSettings(const CMDParams&) {
    (void)showColorProofingSettingsDialog(ProofingDialogData::instance(), DocumentProofing::instance(),
                                          proofingDialogRunner(), &tellRefused);
}

void CMDColorManagementColorProofingToggle(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    DocumentProofing& proofing = DocumentProofing::instance();
    std::string why;
    // Flips the present state. When turning on is refused, the document is unchanged, so there is
    // nothing to redraw.
    if (!proofing.setProofing(document, !proofing.proofing(document), &why)) {
        tellRefused(why);
        return;
    }
    document->OnColorManagementChanged();
}

// Enabled with a document, checked while it is proofed.
bool CMDColorManagementColorProofingToggleCheck(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    // A check state of 1 shows the mark and 2 shows none.
    p.checkState = document != nullptr && DocumentProofing::instance().proofing(document) ? 1 : 2;
    return document != nullptr;
}

// The edit areas' display proofs the documents that proof.
class ProofedDisplay final : public Zantiq::Neutral::DisplayCache::IDisplayProofing {
public:
    // Answers whether a transform is really available, not just whether the flag is set, so a
    // document whose proof can't be built is reported as not proofed. The transform built here is
    // then ready for apply().
    bool proofing(Zantiq::Orvella::Document::EditArea& area) override {
        DocumentProofing& proofing = DocumentProofing::instance();
        proofing.forgetClosed();
        return proofing.transformFor(area.GetCanvas()) != nullptr;
    }
    void apply(Zantiq::Orvella::Document::EditArea& area, uint32_t* pixels, int width, int rows,
               size_t rowBytes) override {
        // A negative size would become a huge count when converted to size_t below.
        if (width <= 0 || rows <= 0) return;
        // Looked up again, since the settings or the display may have changed after proofing() was
        // asked. Without a transform the pixels stay as they are.
        if (const Transform* transform = DocumentProofing::instance().transformFor(area.GetCanvas()))
            transform->apply(pixels, rowBytes, size_t(width), size_t(rows));
    }
};

}  // namespace

void proofing_init(DialogRunner run, std::function<std::vector<Picture::canvas*>()> documents) {
    // Both callbacks are stored before the commands are attached, so a command finds the dialog
    // runner and the document list in place.
    proofingDialogRunner() = std::move(run);
    DocumentProofing::instance().setOpenDocuments(std::move(documents));
    attach_command("MenuCanvas|CM_ColorProofingSettings", &CMDColorManagementColorProofingSettings,
                   &CMDGenericUpdate);
    attach_command("MenuCanvas|CM_ColorProofingToggle", &CMDColorManagementColorProofingToggle,
                   &CMDColorManagementColorProofingToggleCheck);
    // The display cache is given a pointer to this object, so it has to outlive this function.
    static ProofedDisplay display;
    Zantiq::Neutral::DisplayCache::DisplayProofing::set(&display);
    // A proofing document's own transform goes through the chosen device.
    setProofTransformBuilder([](Transform& transform, const Profile& source, uint64_t monitor) {
        const std::string path = getProofingProfile();
        // The profile is needed only while the transform is being built, because a LittleCMS
        // transform doesn't use its profiles afterwards. It can therefore go away when the
        // callback returns.
        auto proof = createProfile();
        return !path.empty() && proof->init(path) &&
               transform.buildProofTransform(source, *proof, monitor, uint32_t(getRenderingIntent()),
                                             uint32_t(getProofingRenderingIntent()));
    });
}

}  // namespace Zantiq::Orvella::ColorMgmt
