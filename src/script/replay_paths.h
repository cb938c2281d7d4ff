// File paths in scripts. The recorders of open, save-as, save-as-EPS and
// place store a path with every "/" turned into ":"; their handlers turn it
// back. Scripts are shared between users, so a path a script replays is
// confined to folders the user has chosen, and a replayed save never
// replaces an existing file without the user's say.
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

    // The folders a replayed path may lie in. Until set, the defaults: the
    // current script library's folder, $XDG_DOCUMENTS_DIR (else ~/Documents)
    // and $XDG_DATA_HOME/Orvella (else ~/.local/share/Orvella), read when
    // asked.
    std::vector<std::string> AllowedRoots() const;
    static std::vector<std::string> DefaultRoots();
    void SetAllowedRoots(std::vector<std::string> roots);
    void UseDefaultRoots();
    // Adds a folder for the script being played (the folder of its file).
    void AddRoot(const std::string& root);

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
