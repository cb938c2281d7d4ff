// Finding the program's data files in its resources folder, preferring the
// copy in the user's language folder ("<language>.lproj"), naming that
// folder, and turning a path into the form shown to the user. The resources
// folder and the user's language come from the application-services object.
#pragma once

#include "platform/classic/file_manager.h"
#include "platform/strings/kvo_string.h"

#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

// The application bundle as far as resource lookup needs it: the resources
// folder and the localisations it offers (its "<name>.lproj" folders).
struct CFBundle {
    std::string resourcesFolder; // UTF-8, no trailing "/"; empty when unknown
    // The last listing of a resources folder's localisations with the folder's
    // stat record when it was taken, kept while the folder is unchanged.
    struct Listing {
        std::string folder;
        struct stat info {};
        std::vector<std::string> names;
    };
    mutable std::mutex listingGuard;
    mutable Listing listing;
};
// The bundle over the services object's resources folder, read on each call.
CFBundle* CFBundleGetMainBundle();
// The bundle's localisations (folder names without ".lproj"), sorted; the
// folder is listed again whenever it has changed (utility/kept_files.h).
std::vector<std::string> CFBundleCopyBundleLocalizations(const CFBundle* bundle);

// The user's most preferred language that the bundle offers, as the bundle
// names it; false when the bundle offers none.
bool getPreferredLocalization(CFBundle* bundle, TKvoStringUTF8& language);
// The preferred localisation followed by ".lproj"; "English.lproj" when none.
TKvoStringUTF8 getUILanguageFolder();

// True when name exists in the preferred language folder; path is then its
// full path ("/" appended for a folder).
bool getLocalizedResourceDirectly(CFBundle* bundle, TKvoStringUTF8 name, TKvoStringUTF8& path);
// The language folder first, then the bundle search for the first component
// of name with the rest appended. path is meaningful only when true.
bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool);
bool getLocalizedResource(const TKvoStringUTF8& name, FSRef* ref);
// The resources folder path with "/" and name (and "/" for a folder); path is
// always set, the result tells whether it exists.
bool getNonLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path);

// The display form of a full path: each existing component by its display
// name, without the leading "/"; a path that does not exist is unchanged.
std::wstring getLocalizedPath(const std::wstring& path);
// The folder holding the application followed by name.
void LocalNameToPathName(const TKvoStringUTF8& name, TKvoStringUTF8& path);
