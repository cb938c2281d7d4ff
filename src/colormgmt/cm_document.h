// A document's colour state: whether it is colour-managed, proofed and
// embeds its profile, the profile it is in and the transform it is shown
// through; and the decision, when a picture file opens, of which profile the
// document takes, by the settings' policies and the user's answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "colormgmt/cm_profile.h"
#include "colormgmt/cms_manager.h"
#include "picture/color_engine.h"

namespace Zantiq::Orvella::ColorMgmt {

class SettingsDialogData;

// Profile decision codes of the open-time decision and its questions.
enum ProfileDecision : int {
    kUseEmbedded = 0,
    kAssignDefault = 1,
    kDoNotManage = 2,
    kAssignChosen = 3,
    kKeepDocument = 4,
    kCancelOpen = 5,
};

// The open-time questions (the missing-profile and profile-mismatch
// dialogs): each answers a decision code and, for kAssignChosen, the name of
// the profile picked.
struct OpenQuestions {
    std::function<int(const std::wstring& fileName, std::wstring& chosen)> missing;
    std::function<int(const std::wstring& fileName, const std::wstring& embedded,
                      const std::wstring& defaultName, std::wstring& chosen)>
        mismatch;
    // A placed picture's profile differs from the document's by name.
    std::function<int(const std::wstring& imageProfile, const std::wstring& documentProfile)> placeMismatch;
};
// The questions the program's documents ask (none: every answer is Cancel).
void setOpenQuestions(OpenQuestions questions);

// Builds a document's proof transform (from `source` through the chosen
// output device to the display); none set: proofing shows the display
// transform.
using ProofTransformBuilder =
    std::function<bool(Transform& transform, const Profile& source, uint64_t monitor)>;
void setProofTransformBuilder(ProofTransformBuilder builder);

// The profile of documents that are not colour-managed: the default RGB
// profile of the settings, or the program's own sRGB when that cannot be
// opened.
const Profile& getCurentDoNotColorManageProfile(const SettingsDialogData* settings = nullptr);

class CMDocument final : public Picture::ICMDocument {
public:
    // In the default RGB profile of `settings` (the program's when none),
    // shown through a display transform for the primary monitor.
    explicit CMDocument(const SettingsDialogData* settings = nullptr);
    ~CMDocument() override;
    CMDocument(const CMDocument&) = delete;
    CMDocument& operator=(const CMDocument&) = delete;

    bool changed() const override { return mChanged; }
    bool enabled() const override { return mEnabled; }
    void enabled(bool on) override;
    bool proofing() const override { return mProofing; }
    void proofing(bool on) override;
    bool doNotColorManage() const override { return mDoNotColorManage; }
    void doNotColorManage(bool on) override;
    bool embedProfile() const override { return mEmbedProfile; }
    void embedProfile(bool on) override { mEmbedProfile = on; }
    Picture::ICMProfile* getCurrentProfile() override { return mProfile.get(); }
    const Picture::ICMProfile* getCurrentProfile() const override { return mProfile.get(); }
    Picture::ICMTransform* getCurrentTransform(unsigned long monitor) override;
    unsigned long getMonitorIndex() override { return (unsigned long)mTransform->monitor(); }
    bool loadingRGBProfile(Picture::canvas* placeTarget, const unsigned char* data, unsigned long length,
                           const std::wstring& fileName, bool& convertPlaced, bool place,
                           bool interactive) override;
    Picture::ICMProfile* setProfile(const std::string& path) override;
    Picture::ICMProfile* setProfile(const unsigned char* data, unsigned long length) override;
    Picture::ICMProfile* setProfile(const Picture::ICMProfile& profile) override;
    size_t getProfileContent(unsigned char* buffer, size_t length) override;
    bool rebuildTransform(unsigned long monitor) override;

    const Profile& profile() const { return *mProfile; }
    const Transform& transform() const { return *mTransform; }

private:
    // The decision code for an opening, before it is acted on.
    int decide(const Profile& embedded, bool given, bool usable, const Profile& fallbackDefault,
               const std::wstring& fileName, std::wstring& chosen, const Picture::canvas* placeTarget,
               bool place, bool interactive) const;
    Picture::ICMProfile* afterProfileChange(const std::string& what, bool opened, const std::string& why);
    // Whether a profile that opened as `candidate` may become the document's:
    // only one of the document's own colour space (RGB) may; another is
    // refused, told, and leaves the document as it was.
    bool takesProfile(const Profile& candidate, const std::string& what) const;
    // Tells, once for each picture and profile, that the profile a picture
    // carries cannot be used.
    void tellUnusableEmbedded(const std::wstring& fileName, const unsigned char* data,
                              unsigned long length, const std::string& why) const;
    const CMSManager& manager() const;

    const SettingsDialogData* mSettings;
    bool mChanged = false;
    bool mEnabled = true;
    bool mProofing = false;
    bool mDoNotColorManage = false;
    bool mEmbedProfile = true;
    std::unique_ptr<Profile> mProfile;
    std::unique_ptr<Transform> mTransform;
};

Picture::ICMDocument* createNewCMDocument();

}  // namespace Zantiq::Orvella::ColorMgmt
