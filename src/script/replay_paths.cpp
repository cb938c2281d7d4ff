// Script-encoded paths and the confinement of replayed ones.
#include "script/replay_paths.h"
#include "script/script_state.h"

#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Converts paths to and from their script-encoded form and decides which file a replayed step may
// touch. A replayed path is decoded and passed to Resolve, which checks its form, canonicalises
// it, compares it with the allowed roots, then looks for a leftover link and, for a write, an
// existing file. A refusal raises an alert and comes back as an empty string, so callers must test
// for emptiness. The roots are worked out again on each call from the policy's lists and the
// environment, so a change to either takes effect at the next path.
constexpr short kAlertOutsideFolders = 465;
constexpr short kAlertWouldReplace = 466;

TKvoStringUTF8 pathText(const std::string& s) {
    TKvoStringUTF8 t;
    t.FromUTF8(s.c_str());
    return t;
}

void refusePath(short alert, const std::string& path) {
    const TKvoStringUTF8 unset = pathText(CParamText::kPlaceholder);
    _ParamText(pathText(path), unset, unset, unset);
    stop_alert(alert);
}

std::string userDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored and the folder under HOME is used instead; with neither, the
    // result is empty and callers have no data folder.
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return std::string();
}

// True when `path` is `root` or lies inside it, compared part by part.
bool pathInside(const fs::path& path, const fs::path& root) {
    // Both paths should already be canonical, as this compares names without touching the disk.
    // Whole parts are compared: root /home/u/Doc does not hold /home/u/Documents/x, since "Doc"
    // differs from "Documents", though a plain prefix test would match.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) return true; // trailing "/"
        if (p == path.end() || *p != *r) return false;
    }
    // The root ran out of parts first, so the path is the root itself or something below it.
    return true;
}

} // namespace

std::string pathname_to_script_encoded_path(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '/') c = ':';
    return out;
}

TKvoStringUTF8 pathname_to_script_encoded_path(const TKvoStringUTF8& path) {
    // A null text is encoded as an empty one, because std::string cannot be built from a null
    // pointer.
    return pathText(pathname_to_script_encoded_path(std::string(path.GetUTF8() ? path.GetUTF8() : "")));
}

std::string script_encoded_path_to_pathname(const std::string& encoded) {
    if (encoded.empty()) return encoded;
    // A leading ":" marks the absolute form; the rest is the path with its
    // separators swapped ("/" inside a name was stored as ":").
    size_t start = encoded[0] == ':' ? 1 : 0;
    // The result starts with one "/" whether or not the marker was there: ":Users:a" and "Users:a"
    // both give "/Users/a".
    std::string out = "/";
    // Both swaps happen in one pass, so a character that was just exchanged is not exchanged back:
    // ":a/b:c" becomes "/a:b/c".
    for (size_t i = start; i < encoded.size(); ++i) out += encoded[i] == ':' ? '/' : encoded[i] == '/' ? ':' : encoded[i];
    return out;
}

TKvoStringUTF8 script_encoded_path_to_pathname(const TKvoStringUTF8& encoded) {
    return pathText(script_encoded_path_to_pathname(std::string(encoded.GetUTF8() ? encoded.GetUTF8() : "")));
}

std::string local_content_folder() {
    const std::string base = userDataHome();
    return base.empty() ? std::string() : base + "/Orvella/Content";
}

std::string make_local_content_path(const unsigned char* name) {
    if (!name || name[0] == 0) return std::string();
    const std::string n(reinterpret_cast<const char*>(name + 1), name[0]);
    // The name must stay one plain part of a path. An embedded NUL is refused too, since a C file
    // call would stop reading there and open another name.
    if (n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\0') != std::string::npos)
        return std::string();
    const std::string folder = local_content_folder();
    return folder.empty() ? std::string() : folder + "/" + n;
}

namespace Zantiq::Orvella::Script {

std::vector<std::string> ReplayPathPolicy::DefaultRoots() {
    std::vector<std::string> roots;
    const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
    if (docs && *docs == '/')
        roots.emplace_back(docs);
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        roots.push_back(std::string(home) + "/Documents");
    return roots;
}

bool ReplayPathPolicy::IsForbiddenRoot(const std::string& root) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(fs::path(root), ec);
    // A root that cannot be resolved cannot be judged, so it counts as forbidden.
    if (ec || !r.is_absolute()) return true;
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home && *home == '/' ? home : std::string();
    auto xdg = [&](const char* name, const char* fallback) {
        const char* value = std::getenv(name);
        if (value && *value == '/') return std::string(value);
        return homeFolder.empty() ? std::string() : homeFolder + fallback;
    };
    // A root holding the home folder holds all of it; one holding, or lying
    // inside, a configuration folder reaches the program's own files.
    if (!homeFolder.empty() && pathInside(fs::weakly_canonical(fs::path(homeFolder), ec), r))
        return true;
    // Each folder is tested both ways: root ~/.local is refused because it holds ~/.local/share,
    // and ~/.config/x because it lies inside ~/.config.
    for (const std::string& folder :
         {xdg("XDG_CONFIG_HOME", "/.config"), xdg("XDG_DATA_HOME", "/.local/share"),
          xdg("XDG_CACHE_HOME", "/.cache"), xdg("XDG_STATE_HOME", "/.local/state")}) {
        if (folder.empty()) continue;
        const fs::path f = fs::weakly_canonical(fs::path(folder), ec);
        if (pathInside(f, r) || pathInside(r, f)) return true;
    }
    return false;
}

std::vector<std::string> ReplayPathPolicy::AllowedRoots() const {
    // Once roots were set explicitly the default is not consulted, even if the set list is empty;
    // added folders extend either choice.
    std::vector<std::string> named = m_explicit ? m_roots : DefaultRoots();
    named.insert(named.end(), m_added.begin(), m_added.end());
    std::vector<std::string> roots;
    for (const std::string& root : named)
        if (!root.empty() && fs::path(root).is_absolute() && !IsForbiddenRoot(root))
            roots.push_back(root);
    return roots;
}

void ReplayPathPolicy::SetAllowedRoots(std::vector<std::string> roots) {
    m_roots = std::move(roots);
    m_explicit = true;
    // Setting the list starts afresh, so folders added earlier are dropped and only later
    // additions count.
    m_added.clear();
}

void ReplayPathPolicy::UseDefaultRoots() {
    m_roots.clear();
    m_explicit = false;
    m_added.clear();
}

void ReplayPathPolicy::AddRoot(const std::string& root) {
    if (!root.empty()) m_added.push_back(root);
}

void ReplayPathPolicy::SetReplaceConsent(std::function<bool(const std::string&)> consent) {
    m_consent = std::move(consent);
}

std::string ReplayPathPolicy::Resolve(const std::string& path, Use use) const {
    const fs::path given(path);
    bool wellFormed = !path.empty() && given.is_absolute() && path.find('\0') == std::string::npos;
    // This has to precede canonicalising, which folds ".." parts away and would leave nothing to
    // detect.
    for (const fs::path& part : given)
        if (part == "..") wellFormed = false;
    std::error_code ec;
    fs::path resolved;
    if (wellFormed) {
        // Symbolic links in the part that exists are followed, so a link
        // out of an allowed folder is judged by where it leads.
        resolved = fs::weakly_canonical(given, ec);
        if (ec) wellFormed = false;
    }
    bool allowed = false;
    if (wellFormed) {
        for (const std::string& root : AllowedRoots()) {
            if (root.empty() || !fs::path(root).is_absolute()) continue;
            std::error_code rec;
            // The root is resolved like the path, so a documents folder that is itself a link
            // still matches the files reached through it.
            const fs::path r = fs::weakly_canonical(fs::path(root), rec);
            if (!rec && pathInside(resolved, r)) {
                allowed = true;
                break;
            }
        }
    }
    if (!allowed) {
        refusePath(kAlertOutsideFolders, path);
        return std::string();
    }
    // A link that leads nowhere yet is left unresolved above: writing
    // through it could create a file anywhere.
    fs::path prefix;
    for (const fs::path& part : resolved) {
        prefix /= part;
        // symlink_status looks at the link itself, where status would follow it and miss one whose
        // target does not exist.
        if (fs::is_symlink(fs::symlink_status(prefix, ec))) {
            refusePath(kAlertOutsideFolders, path);
            return std::string();
        }
    }
    if (use == Use::Write) {
        // Consent is asked for only when something already exists there, and a missing callback
        // counts as a refusal.
        if (fs::exists(fs::symlink_status(resolved, ec)) && !(m_consent && m_consent(resolved.string()))) {
            refusePath(kAlertWouldReplace, path);
            return std::string();
        }
    }
    // The handler gets the path that was checked, not the one given, so it does not go through the
    // original links again.
    return resolved.string();
}

ReplayPathPolicy& ReplayPaths() { return script_state().replay_paths; }

} // namespace Zantiq::Orvella::Script

std::string replayed_script_path(const std::string& encoded, Zantiq::Orvella::Script::ReplayPathPolicy::Use use) {
    return Zantiq::Orvella::Script::ReplayPaths().Resolve(script_encoded_path_to_pathname(encoded), use);
}
