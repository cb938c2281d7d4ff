// The process-wide colour-management manager: the colour engines that can be
// chosen, the RGB, CMYK and proofing profiles found in the profile folders
// (each name listed once, by its most recent file), the one place where
// pixel rows go through a transform, and the word to the user about profile
// files that cannot be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "colormgmt/cm_profile.h"

namespace Zantiq::Orvella::ColorMgmt {

// A profile's file path (UTF-8) to its display name, in path order.
class ProfileMap : public std::map<std::string, std::wstring> {
public:
    // The path of the first entry, in path order, named `name`; empty when none.
    std::string lookup(const std::wstring& name) const;
};

// Tells the user that a colour profile cannot be used (the default shows a
// stop alert).
using ProfileFailureTeller = std::function<void(const std::string& message)>;
void setProfileFailureTeller(ProfileFailureTeller tell);
void tellProfileFailure(const std::string& message);

class CMSManager {
public:
    // The manager over the system's and the user's profile folders, built on
    // first use.
    static CMSManager& instance();
    // A manager over the given folders, scanned in order (later folders win
    // equally dated duplicates).
    explicit CMSManager(std::vector<std::string> folders);
    virtual ~CMSManager() = default;
    CMSManager(const CMSManager&) = delete;
    CMSManager& operator=(const CMSManager&) = delete;

    // Enters one profile into one list: a name already listed keeps the file
    // with the later header date (the newcomer on equal dates).
    virtual void addProfileToMap(ProfileMap* list, const std::string& path,
                                 const std::wstring& name, const ProfileDateTime& dateTime);
    // Scans the folders again, adding to the lists.
    void LoadProfiles();
    // Lists the profiles of a folder and its subfolders; a profile file
    // (named .icc or .icm) that cannot be used is told once.
    void LoadProfilesFolder(const std::string& folder);
    // Tells `message` about the unusable profile of `file` (a path, or what
    // names a picture and its profile) the first time this manager hears of
    // it; later word of the same file is not repeated.
    void tellOnceAbout(const std::string& file, const std::string& message) const;

    const std::map<uint32_t, std::wstring>& engines() const { return mEngines; }
    const ProfileMap& rgbProfiles() const { return mRGB; }
    const ProfileMap& cmykProfiles() const { return mCMYK; }
    const ProfileMap& proofingProfiles() const { return mProofing; }
    const std::vector<std::string>& folders() const { return mFolders; }

    // Converts rows of 32-bit pixel words in place; false (pixels untouched)
    // when the transform is not built.
    bool ApplyTransform(const Transform* transform, uint32_t* pixels, size_t stride,
                        size_t rows) const;
    // Converts rows of RGB or CMYK words from `source` into RGB words in
    // `destination` (which may be the same rows).
    bool ConvertToRGB(const Transform* transform, const void* source, bool sourceIsCMYK,
                      uint32_t* destination, size_t stride, size_t rows) const;
    // Called when a canvas conversion ends: there is one engine to pick.
    void ReselectCMM() {}

    static std::wstring getDefaultCMM();
    static std::wstring getDefaultRGBProfile();
    static std::wstring getDefaultCMYKProfile();

private:
    std::vector<std::string> mFolders;
    std::map<uint32_t, std::wstring> mEngines;
    ProfileMap mRGB;
    ProfileMap mCMYK;
    ProfileMap mProofing;
    mutable std::set<std::string> mToldFiles;
};

// The folders the program's manager scans: the system's ICC folders, then
// the user's (XDG data and ~/.color/icc), then the program's own profiles.
std::vector<std::string> systemProfileFolders();

}  // namespace Zantiq::Orvella::ColorMgmt
