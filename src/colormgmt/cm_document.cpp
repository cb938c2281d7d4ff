// A document's colour state and the open-time profile decision.
#include "colormgmt/cm_document.h"

#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "picture/canvas.h"
#include "platform/strings/kvo_string.h"

#include <functional>
#include <string_view>
#include <utility>

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// Allocated once on first use and never deleted, so the questions can still be read while other
// static objects are being destroyed at exit.
OpenQuestions& cmOpenQuestions() {
    static auto* questions = new OpenQuestions();
    return *questions;
}

// Starts as an empty function; rebuildTransform tests it before calling, so proofing works without
// a builder being set.
ProofTransformBuilder& cmProofBuilder() {
    static auto* builder = new ProofTransformBuilder();
    return *builder;
}

// Opens the default RGB profile of the settings; the program's own sRGB
// when no installed file of the default's name opens.
void cmOpenDefault(Profile& profile, const SettingsDialogData* settings) {
    // An empty path and a file that fails to open both fall through to the built-in bytes, so a
    // caller gets no sign of which of the two was loaded.
    const std::string path = getDefaultRGBProfilePath(settings);
    if (!path.empty() && profile.init(path)) return;
    const std::vector<uint8_t>& data = builtInRGBProfileData();
    profile.init(data.data(), data.size());
}

}  // namespace

void setOpenQuestions(OpenQuestions questions) { cmOpenQuestions() = std::move(questions); }
// Only later rebuilds see the new builder: a document already proofing keeps its transform until
// something calls rebuildTransform.
void setProofTransformBuilder(ProofTransformBuilder builder) {
    cmProofBuilder() = std::move(builder);
}

// Every caller gets the same static object. A call whose settings give another default path
// reopens it in place, so a reference held from an earlier call then shows the new profile; use it
// at once rather than storing it.
const Profile& getCurentDoNotColorManageProfile(const SettingsDialogData* settings) {
    static auto* profile = new Profile();
    const std::string path = getDefaultRGBProfilePath(settings);
    if (profile->isOpen() && profile->path() == path) return *profile;
    cmOpenDefault(*profile, settings);
    return *profile;
}

// The default profile is opened before the transform is built because rebuildTransform takes
// mProfile as its source. Null settings are kept as null and passed on as such to the settings
// functions.
CMDocument::CMDocument(const SettingsDialogData* settings)
    : mSettings(settings), mProfile(std::make_unique<Profile>()),
      mTransform(std::make_unique<Transform>(getCurrentCMMSignature(settings))) {
    cmOpenDefault(*mProfile, settings);
    rebuildTransform(Picture::kAnyMonitor);
}

CMDocument::~CMDocument() = default;

// Proofing cannot outlast colour management: switching off also ends proofing, which rebuilds the
// transform as a plain display transform. Switching on changes the flag alone.
void CMDocument::enabled(bool on) {
    mEnabled = on;
    if (!on) proofing(false);
}

// Sets mEnabled directly, as a proof needs a managed document. Switching proofing off leaves
// mEnabled as it is, which lets enabled(false) call this without being undone.
void CMDocument::proofing(bool on) {
    mProofing = on;
    if (on) mEnabled = true;
    rebuildTransform(Picture::kAnyMonitor);
}

void CMDocument::doNotColorManage(bool on) {
    mDoNotColorManage = on;
    rebuildTransform(Picture::kAnyMonitor);
}

// kAnyMonitor accepts the transform as it stands; a particular monitor forces a rebuild only when
// it differs from the one last built for. The document owns the result, and a setProfile that goes
// through replaces the object, so callers must not keep the pointer across one.
Picture::ICMTransform* CMDocument::getCurrentTransform(unsigned long monitor) {
    if (monitor != Picture::kAnyMonitor && monitor != mTransform->monitor()) rebuildTransform(monitor);
    return mTransform.get();
}

// The source is the shared default profile while doNotColorManage is on, otherwise the document's
// own. That is why each change of these flags or of the profile must end in a call here. The
// rendering intent is passed only to the display transform; a proof builder gets just the
// transform, source and monitor.
bool CMDocument::rebuildTransform(unsigned long monitor) {
    const Profile& source =
        mDoNotColorManage ? getCurentDoNotColorManageProfile(mSettings) : *mProfile;
    const uint64_t on = monitor == Picture::kAnyMonitor ? kNoMonitor : uint64_t(monitor);
    if (mProofing && cmProofBuilder()) return cmProofBuilder()(*mTransform, source, on);
    return mTransform->buildDisplayTransform(source, on,
                                             uint32_t(getRenderingIntent(mSettings)));
}

Picture::ICMProfile* CMDocument::afterProfileChange(const std::string& what, bool opened,
                                           const std::string& why) {
    // A document whose profile cannot be opened is shown and matched without
    // colour management until another is set: the user is told so.
    if (!opened)
        tellProfileFailure("The colour profile " + what + " cannot be opened (" + why +
                           "); the document is shown without colour management.");
    rebuildTransform(Picture::kAnyMonitor);
    return mProfile.get();
}

// A candidate that did not open also passes, since it has no colour space to judge; its failure is
// left to afterProfileChange. Only a profile that opens and is not RGB is refused.
bool CMDocument::takesProfile(const Profile& candidate, const std::string& what) const {
    if (!candidate.isOpen() || candidate.isRGB()) return true;
    // An RGB document's pixels read as nothing else; what the document has
    // stays, so that what it saves reads back.
    const std::wstring& current = mProfile->name();
    tellProfileFailure("The colour profile " + what + " is " +
                       describeIccColourSpace(candidate.colourSpace()) +
                       ", and a document takes only an RGB profile: it keeps " +
                       (mProfile->isOpen() && !current.empty()
                            ? "its profile \"" + std::string(TKvoStringUTF8(current)) + "\"."
                            : "the profile it has."));
    return false;
}

Picture::ICMProfile* CMDocument::setProfile(const std::string& path) {
    const std::string what = path.empty() ? std::string("chosen") : "\"" + path + "\"";
    // The file is tried in a separate Profile first, so a refusal returns with mProfile and
    // mTransform untouched.
    Profile candidate;
    if (candidate.init(path) && !takesProfile(candidate, what)) return mProfile.get();
    // A Transform gets its CMM signature at construction, so a new one is made to pick up the
    // signature now in the settings.
    mTransform = std::make_unique<Transform>(getCurrentCMMSignature(mSettings));
    std::string why;
    // Reopens the same Profile object, so pointers from getCurrentProfile stay valid and show the
    // new profile.
    const bool opened = mProfile->init(path, &why);
    return afterProfileChange(what, opened, why);
}

Picture::ICMProfile* CMDocument::setProfile(const unsigned char* data, unsigned long length) {
    Profile candidate;
    if (candidate.init(data, length) && !takesProfile(candidate, "handed to the document"))
        return mProfile.get();
    mTransform = std::make_unique<Transform>(getCurrentCMMSignature(mSettings));
    std::string why;
    const bool opened = mProfile->init(data, length, &why);
    return afterProfileChange("the document carries", opened, why);
}

// A profile with a path is reopened from its file; one held only in memory is copied out in two
// steps, first asking for the size, then filling the buffer. A size of 0 or a short copy leaves
// the document's profile as it was.
Picture::ICMProfile* CMDocument::setProfile(const Picture::ICMProfile& profile) {
    if (!profile.path().empty()) return setProfile(profile.path());
    const size_t size = profile.dumpToBuffer(nullptr, 0);
    std::vector<uint8_t> bytes(size);
    if (size == 0 || profile.dumpToBuffer(bytes.data(), size) != size) return mProfile.get();
    return setProfile(bytes.data(), (unsigned long)size);
}

// Gives the bytes to embed, which are the default profile's while doNotColorManage is on. Callers
// pass a null buffer with length 0 to learn the size first.
size_t CMDocument::getProfileContent(unsigned char* buffer, size_t length) {
    const Profile& embedded =
        mDoNotColorManage ? getCurentDoNotColorManageProfile(mSettings) : *mProfile;
    return embedded.dumpToBuffer(buffer, length);
}

int CMDocument::decide(const Profile& embedded, bool given, bool usable,
                       const Profile& fallbackDefault, const std::wstring& fileName,
                       std::wstring& chosen, const Picture::canvas* placeTarget, bool place,
                       bool interactive) const {
    // Used when no question is asked: a picture that brought unusable bytes gets the default (1),
    // one that brought none goes unmanaged (2).
    const int fallback = given ? kAssignDefault : kDoNotManage;
    const OpenQuestions& ask = cmOpenQuestions();
    if (place) {
        // Placing: the picture converts into the document's profile unless
        // the two are named otherwise and a person chooses. Nobody to ask
        // (a played script) keeps the document's.
        const Picture::ICMDocument* target = placeTarget ? placeTarget->cm_document : nullptr;
        const Picture::ICMProfile* current = target ? target->getCurrentProfile() : nullptr;
        const std::wstring documentName = current ? current->name() : std::wstring();
        if (!usable || embedded.name() == documentName || !interactive) return kKeepDocument;
        return ask.placeMismatch ? ask.placeMismatch(embedded.name(), documentName) : int(kCancelOpen);
    }
    // Without a user, a missing profile gives the default, not the unmanaged fallback. Native
    // document records rely on this by passing null data for an unusable profile.
    if (!interactive) return usable ? kUseEmbedded : kAssignDefault;
    if (!usable && getAskIfProfileMissing(mSettings))
        return ask.missing ? ask.missing(fileName, chosen) : int(kCancelOpen);
    if (usable && getAskIfProfileMismatch(mSettings) && embedded.name() != fallbackDefault.name())
        return ask.mismatch
                   ? ask.mismatch(fileName, embedded.name(), fallbackDefault.name(), chosen)
                   : int(kCancelOpen);
    // With both questions off, a usable profile is kept under open option 0; under another option
    // it gives way to the default, as fallback is then 1.
    return usable && getRGBOpenOptions(mSettings) == 0 ? int(kUseEmbedded) : fallback;
}

bool CMDocument::loadingRGBProfile(Picture::canvas* placeTarget, const unsigned char* data,
                                   unsigned long length, const std::wstring& fileName,
                                   bool& convertPlaced, bool place, bool interactive) {
    convertPlaced = false;
    Profile embedded, fallbackDefault;
    const bool given = data != nullptr && length > 0;
    std::string why;
    const bool opened = given && embedded.init(data, length, &why);
    const bool usable = opened && embedded.isRGB();
    if (given && !usable)
        tellUnusableEmbedded(fileName, data, length,
                             opened ? "it is " + describeIccColourSpace(embedded.colourSpace()) +
                                          ", and the picture is RGB"
                                    : why);
    // decide reads the default's name only for a usable profile, so it is opened only then.
    if (usable) cmOpenDefault(fallbackDefault, mSettings);
    std::wstring chosen;
    int code =
        decide(embedded, given, usable, fallbackDefault, fileName, chosen, placeTarget, place, interactive);
    // An answer outside 0 to 5 counts as Cancel, so a dialog returning 7 or -1 stops the opening.
    if (code < kUseEmbedded || code > kCancelOpen) code = kCancelOpen;
    Picture::ICMDocument* target = placeTarget ? placeTarget->cm_document : nullptr;
    switch (code) {
    case kUseEmbedded:
        // Adopting the placed picture's profile changes the target, not this document: its pixels
        // are converted while it still holds its old profile, then it takes the picture's bytes.
        if (place && placeTarget && target) {
            placeTarget->ConvertToProfile(&embedded, getCurrentCMMSignature(mSettings),
                                          unsigned(getRenderingIntent(mSettings)), false);
            target->setProfile(data, length);
        } else {
            setProfile(data, length);
        }
        break;
    case kAssignDefault:
        if (const std::string path = getDefaultRGBProfilePath(mSettings); !path.empty()) {
            setProfile(path);
        } else {
            // No installed default: the program's own sRGB, as new documents.
            const std::vector<uint8_t>& own = builtInRGBProfileData();
            setProfile(own.data(), (unsigned long)own.size());
        }
        break;
    case kDoNotManage:
        // When placing, this object is a temporary made by the caller, so the target has to be
        // switched as well.
        if (place && target) target->doNotColorManage(true);
        doNotColorManage(true);
        break;
    case kAssignChosen:
        if (!chosen.empty()) {
            const SettingsDialogData& settings =
                mSettings ? *mSettings : SettingsDialogData::instance();
            setProfile(settings.manager().rgbProfiles().lookup(chosen));
        }
        break;
    case kKeepDocument:
        // Only a target with a named profile asks for conversion; the caller then builds the
        // transform from the picture's profile into it.
        if (place && target && target->getCurrentProfile() &&
            !target->getCurrentProfile()->name().empty())
            convertPlaced = true;
        break;
    default:
        break;
    }
    enabled(code != kDoNotManage);
    // Codes 1, 3 and 4 mark the document changed; 0, 2 and 5 clear the mark.
    mChanged = code != kUseEmbedded && code != kDoNotManage && code != kCancelOpen;
    return code != kCancelOpen;
}

const CMSManager& CMDocument::manager() const {
    return (mSettings ? *mSettings : SettingsDialogData::instance()).manager();
}

void CMDocument::tellUnusableEmbedded(const std::wstring& fileName, const unsigned char* data,
                                      unsigned long length, const std::string& why) const {
    // A picture is known by its name and its profile's bytes: opening it
    // again says nothing new, another picture of the same name does.
    const std::string name = std::string(TKvoStringUTF8(fileName));
    // Despite its name this is a hash of the profile's content, not its length. It forms part of
    // the key that decides whether the message was already told.
    const size_t bytes =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), length));
    manager().tellOnceAbout("picture " + name + " " + std::to_string(bytes),
                            "The colour profile that \"" + name + "\" carries cannot be used (" +
                                why + "); the picture is read without it.");
}

// The caller owns the new document, which follows the program's settings because none are passed.
Picture::ICMDocument* createNewCMDocument() { return new CMDocument(); }

}  // namespace Zantiq::Orvella::ColorMgmt
