// File paths in scripts. The recorders of open, save-as, save-as-EPS and
// place store a path with every "/" turned into ":"; their handlers turn it
// back. Scripts are shared between users, so a path a script replays is
// confined to folders the user has chosen, and a replayed save never
// replaces an existing file without the user's say. Every replayed file step
// (open, save, save as, place, import, export) takes its path through
// replayed_script_path below, and through nothing else.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TKvoStringUTF8;

std::string pathname_to_script_encoded_path(const std::string& path);
TKvoStringUTF8 pathname_to_script_encoded_path(const TKvoStringUTF8& path);
// The colon-separated form back to a file path ("/" first). An empty text
// is returned as it is.
std::string script_encoded_path_to_pathname(const std::string& encoded);
TKvoStringUTF8 script_encoded_path_to_pathname(const TKvoStringUTF8& encoded);

// The folder of the content the program installs for the user
// ($XDG_DATA_HOME/Orvella/Content, else ~/.local/share/Orvella/Content).
std::string local_content_folder();
// The named file in that folder, from a length-prefixed name (a length byte
// and up to 255 characters); empty when the name is empty or would leave the
// folder ("/" inside it, "." or "..").
std::string make_local_content_path(const unsigned char* name);

namespace Zantiq::Orvella::Script {

class ReplayPathPolicy {
public:
    enum class Use { Read, Write };

    // The folders a replayed path may lie in: the ones the user chose for
    // the files scripts name (set, or added), else the default, the user's
    // documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents). Never a
    // whole home folder, a folder holding one, nor a configuration or data
    // folder of the user ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME
    // and their defaults under the home folder, where the program keeps its
    // settings and the script library): such a root is left out, whoever
    // named it. The script library's own folder is not a root by itself.
    std::vector<std::string> AllowedRoots() const;
    static std::vector<std::string> DefaultRoots();
    void SetAllowedRoots(std::vector<std::string> roots);
    void UseDefaultRoots();
    // Adds a folder the user chose for a script's files (as the folder of a
    // file picked for it in a file dialog).
    void AddRoot(const std::string& root);
    // Whether a folder may never be a root (see AllowedRoots).
    static bool IsForbiddenRoot(const std::string& root);

    // Asked before a replayed save replaces an existing file; without an
    // answer (headless) the save is refused.
    void SetReplaceConsent(std::function<bool(const std::string& path)> consent);

    // The resolved path a handler may use, or empty after telling the user
    // why not. The path must be absolute, have no ".." part, and lie in an
    // allowed folder once symbolic links are resolved; a write must not name
    // a symbolic link or replace a file without consent.
    std::string Resolve(const std::string& path, Use use) const;

private:
    bool m_explicit = false;
    std::vector<std::string> m_roots;
    std::vector<std::string> m_added;
    std::function<bool(const std::string&)> m_consent;
};

// The process-wide policy the replay handlers use.
ReplayPathPolicy& ReplayPaths();

} // namespace Zantiq::Orvella::Script

// Decodes a replayed script path and resolves it through the policy; empty
// when refused (the user has been told).
std::string replayed_script_path(const std::string& encoded, Zantiq::Orvella::Script::ReplayPathPolicy::Use use);
