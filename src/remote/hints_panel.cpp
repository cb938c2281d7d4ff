// The hints panel's controller and its map file (see hints_panel.h).
#include "remote/hints_panel.h"

#include "app/missing_services.h"
#include "content/content_folders.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/localized_resources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::HintsPanel {

namespace {

// Indexed by the numeric value of Context, so the order here must follow that enumeration. A
// context added without its key leaves a null pointer at the end of the array, which context_key
// would then return.
constexpr const char* kContextKeys[kContextCount] = {
    "Index",    "RealWaterColor", "LiquidInk",    "Cloning",           "Particle",        "DynamicDabs",
    "Impasto",  "Captured",       "Blending_2_0", "GenericBrushHints", "GenericToolHints",
};

// A page is a file name below the hints folder: relative, no empty, "." or
// ".." parts, no scheme, no back-slashes or control characters.
bool plainHintPage(const std::string& page, std::string& why) {
    // Counted in bytes, not characters: 255 pass, 256 do not.
    if (page.size() > kMaxHintPageName) {
        why = "its name is longer than " + std::to_string(kMaxHintPageName) + " bytes";
        return false;
    }
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative, fall
    // below 0x20 and be refused. Refusing the colon is what rules out a scheme.
    for (unsigned char c : page)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') {
            why = "its name holds a control character, a back-slash or a colon";
            return false;
        }
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is seen. For "a/" the first part is "a" and
    // start becomes 2, equal to the size; one more round finds an empty part and refuses the page.
    // A leading slash fails in the first round in the same way.
    while (start <= page.size()) {
        size_t end = page.find('/', start);
        if (end == std::string::npos) end = page.size();
        const std::string part = page.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            why = "it is not a file name inside the hints folder";
            return false;
        }
        // After the last part end is the size, so start passes it and the loop ends.
        start = end + 1;
    }
    return true;
}

} // namespace

const char* context_key(Context context) {
    const int n = int(context);
    // A value outside the enumeration gives an empty key instead of reading past the array.
    return n >= 0 && n < kContextCount ? kContextKeys[n] : "";
}

bool read_hints_map(const std::string& text, const HintIdOf& idOf, HintsMap& map, std::string& error,
                    std::vector<std::string>& problems) {
    // Cleared before the first return, so a failure never leaves entries of an earlier read. The
    // problems list is only appended to; emptying it is up to the caller.
    map.clear();
    if (text.size() > kMaxHintsMapBytes) {
        error = "the hints map is longer than " + std::to_string(kMaxHintsMapBytes) + " bytes";
        return false;
    }
    Platform::XML::Document document;
    if (!document.loadFromMemory(text) || document.root == nullptr) {
        error = "the hints map is not well-formed XML";
        return false;
    }
    // The ids are fetched once per context, before the elements are walked, so idOf is not called
    // again for each element. Without an idOf all ids stay empty and no element matches.
    std::string ids[kContextCount];
    for (int c = 0; c < kContextCount; ++c) ids[c] = idOf ? idOf(Context(c)) : std::string();
    size_t entries = 0;
    for (const Platform::XML::Node* node : document.root->children) {
        if (node->name != "Hint") continue;
        // Counts every "Hint" element, also those skipped later. The 257th adds one problem and
        // ends the loop; what was mapped before it stays and the read still succeeds.
        if (++entries > kMaxHintEntries) {
            problems.push_back("the hints map has more than " + std::to_string(kMaxHintEntries) +
                               " entries; the rest are ignored");
            break;
        }
        const std::string& id = node->attributes["id"];
        int context = -1;
        // A context whose id is empty is passed over, otherwise an element with an empty id would
        // be taken for it.
        for (int c = 0; c < kContextCount && context < 0; ++c)
            if (!ids[c].empty() && ids[c] == id) context = c;
        if (context < 0) continue; // an id of another edition or language
        const std::string& page = node->attributes["page"];
        std::string why;
        // An empty page is accepted and stored, and leads to the hints folder itself. A refused
        // page leaves an earlier entry for the same context in place.
        if (!page.empty() && !plainHintPage(page, why)) {
            problems.push_back("the hint page of \"" + id + "\" is skipped: " + why);
            continue;
        }
        map[Context(context)] = page;
    }
    return true;
}

bool load_hints_map(const std::string& path, const HintIdOf& idOf, HintsMap& map, std::string& error,
                    std::vector<std::string>& problems) {
    map.clear();
    // Non-blocking, so that a pipe put in the file's place cannot hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "the hints map " + path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    std::string text;
    // Asks the open descriptor, not the path, so the type and size checked belong to the very file
    // that is read below.
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        error = "the hints map " + path + " cannot be read: " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "the hints map " + path + " is not a file";
        ok = false;
    } else if (info.st_size < 0 || size_t(info.st_size) > kMaxHintsMapBytes) {
        error = "the hints map " + path + " is longer than " + std::to_string(kMaxHintsMapBytes) + " bytes";
        ok = false;
    } else {
        // The size was checked above, so this allocates at most kMaxHintsMapBytes.
        text.resize(size_t(info.st_size));
        size_t got = 0;
        // One read may return fewer bytes than asked for, so it goes on until the buffer is full,
        // the file ends or an error other than an interruption occurs.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // Drops the unread tail, so a file that shrank after fstat does not hand zero bytes to the
        // XML parser.
        text.resize(got);
    }
    ::close(fd);
    if (!ok) return false;
    if (!read_hints_map(text, idOf, map, error, problems)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// A context without a page (a map that did not read, or no entry for it)
// shows the hints folder itself; without a folder there is nothing to show.
std::string hint_page_url(const std::string& folder, const std::string& page) {
    if (folder.empty()) return "about:blank";
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : folder + page) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

HintsPanelController::HintsPanelController(std::string folder, HintIdOf idOf)
    : DataSource<std::wstring>(kHintsSourceName, L"about:blank", true), mFolder(std::move(folder)),
      mIdOf(std::move(idOf)) {
    // Must come before loadAndInitMap, which appends the map's file name directly to the folder.
    if (!mFolder.empty() && mFolder.back() != '/') mFolder += '/';
    loadAndInitMap();
}

HintsPanelController::~HintsPanelController() = default;

// A map that cannot be read is not fatal: the map stays empty, the reason goes into the problems,
// and switchContext falls back to the folder.
void HintsPanelController::loadAndInitMap() {
    mMap.clear();
    mProblems.clear();
    if (mFolder.empty()) {
        mProblems.push_back("the hints folder is not among the program's resources");
        return;
    }
    std::string error;
    if (!load_hints_map(mFolder + kHintsMapFileName, mIdOf, mMap, error, mProblems)) mProblems.push_back(error);
}

void HintsPanelController::switchContext(Context context) {
    // Looked up with find, as operator[] would add an empty entry for each context without a page.
    const auto found = mMap.find(context);
    const std::string url = hint_page_url(mFolder, found == mMap.end() ? std::string() : found->second);
    setValue(utf8_to_w(url), nullptr);
}

HintsPanelController* HintsPanelController::Instance() {
    // Lives until the process ends, as the panel binds to it by name.
    static HintsPanelController* m_hintsControllerInstance = [] {
        const std::wstring name = Content::ContentsManager::GetDefaultFileName(33);
        TKvoStringUTF8 path;
        std::string folder;
        struct stat info {};
        if (getLocalizedResource(TKvoStringUTF8(name), path, false)) {
            folder = path.GetUTF8();
            // Anything but a folder under that name counts as not found; the empty string then
            // makes every context show "about:blank".
            if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) folder.clear();
        }
        auto* controller = new HintsPanelController(folder, [](Context context) {
            bool found = false;
            const std::wstring id = Platform::String::Table::instance()->getString(
                L"BrushHints", utf8_to_w(context_key(context)), found);
            // A text missing from the table becomes an empty id, which read_hints_map never
            // matches.
            return found ? w_to_utf8(id) : std::string();
        });
        // Reported here once, since the map is read only when the controller is made.
        for (const std::string& problem : controller->problems())
            Registered<App::IShellReporter>::get().report("Hints panel: " + problem);
        return controller;
    }();
    return m_hintsControllerInstance;
}

void ProgramHintsPanel::startupInitialize() { HintsPanelController::Instance()->switchContext(Context::Index); }

void ProgramHintsPanel::switchContext(Context context) { HintsPanelController::Instance()->switchContext(context); }

void RegisterHintsPanel() {
    // Static because the slot is given its address, which has to stay valid after this function
    // returns.
    static ProgramHintsPanel panel;
    HintsPanelSlot::set(&panel);
}

} // namespace Zantiq::Orvella::HintsPanel
