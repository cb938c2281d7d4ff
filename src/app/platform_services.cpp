/*
 * Gives the application its desktop services: key and mouse settings, opening files, stored yes/no
 * defaults, help and update checks. Much of it passes through interfaces looked up in Registered,
 * so the window system, launcher, updater and reporter must be registered before the calls that
 * use them. The defaults live in memory and in one XML file: UserDefaults reads it when
 * constructed and rewrites it after a change, while the free functions at the end guard against
 * null or empty keys and forward to the current instance.
 */
#include "app/platform_services.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "app/shell_folders.h"
#include "platform/linux/lnx_file_ops.h"
#include "platform/linux/lnx_spawn.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/xml/xml_document.h"
#include "resources/localized_resources.h"

#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace Zantiq::Orvella::Utility::CocoaKitchenSink {
namespace {

// The US English layout: virtual key code and the character it gives without
// modifiers (the letters lower case). Keys not listed give no character.
struct KeyCharacter {
    unsigned char key;
    unsigned char character;
};
constexpr KeyCharacter kUSLayout[] = {
    {0, 'a'},   {1, 's'},   {2, 'd'},   {3, 'f'},   {4, 'h'},    {5, 'g'},   {6, 'z'},   {7, 'x'},
    {8, 'c'},   {9, 'v'},   {11, 'b'},  {12, 'q'},  {13, 'w'},   {14, 'e'},  {15, 'r'},  {16, 'y'},
    {17, 't'},  {18, '1'},  {19, '2'},  {20, '3'},  {21, '4'},   {22, '6'},  {23, '5'},  {24, '='},
    {25, '9'},  {26, '7'},  {27, '-'},  {28, '8'},  {29, '0'},   {30, ']'},  {31, 'o'},  {32, 'u'},
    {33, '['},  {34, 'i'},  {35, 'p'},  {36, '\r'}, {37, 'l'},   {38, 'j'},  {39, '\''}, {40, 'k'},
    {41, ';'},  {42, '\\'}, {43, ','},  {44, '/'},  {45, 'n'},   {46, 'm'},  {47, '.'},  {48, '\t'},
    {49, ' '},  {50, '`'},  {51, 0x08}, {53, 0x1B}, {65, '.'},   {67, '*'},  {69, '+'},  {71, 0x1B},
    {75, '/'},  {76, 0x03}, {78, '-'},  {81, '='},  {82, '0'},   {83, '1'},  {84, '2'},  {85, '3'},
    {86, '4'},  {87, '5'},  {88, '6'},  {89, '7'},  {91, '8'},   {92, '9'},  {115, 0x01}, {116, 0x0B},
    {117, 0x7F}, {119, 0x04}, {121, 0x0C}, {123, 0x1C}, {124, 0x1D}, {125, 0x1F}, {126, 0x1E},
};

} // namespace

// Searches the table from the start; for a key it does not list the result is false and
// `character` keeps its old value.
bool ConvertVirtualKey(const unsigned char& virtualKey, unsigned char* character) {
    if (character == nullptr) return false;
    for (const KeyCharacter& row : kUSLayout) {
        if (row.key != virtualKey) continue;
        *character = row.character;
        return true;
    }
    return false;
}

unsigned long GetDblTime() {
    const double seconds = Registered<App::IWindowSystem>::get().doubleClickSeconds();
    // Written as a negation so that NaN gives 0 as well as zero and negative times.
    if (!(seconds > 0.0)) return 0;
    // Counts in sixtieths of a second and drops the fraction: 0.5 s gives 30, 0.49 s gives 29.
    return static_cast<unsigned long>(seconds * 60.0);
}

void SetMouseCoalescingEnabled(bool on) {
    Registered<App::IWindowSystem>::get().setMouseCoalescing(on);
}

} // namespace Zantiq::Orvella::Utility::CocoaKitchenSink

namespace Zantiq::Orvella::App {
namespace {

constexpr const char kUserDefaultsFile[] = "UserDefaults.xml";

// An empty path means there is no configuration folder; the store then reads nothing and each
// write fails.
std::string currentUserDefaultsPath() {
    const std::string folder = UserFolder(XdgKind::Config);
    return folder.empty() ? std::string() : folder + "/" + kUserDefaultsFile;
}

// The updater bridge's callbacks.
struct UpdaterCallbacks {
    void (*found)() = nullptr;
    void (*dismissed)() = nullptr;
};

// Both pointers are null until UpdaterInitialize sets them, so the two report functions test
// before they call.
UpdaterCallbacks& updaterCallbacks() {
    return App::TheShellParts().held<UpdaterCallbacks>();
}

} // namespace

void UpdaterReportFound() {
    if (updaterCallbacks().found) updaterCallbacks().found();
}

void UpdaterReportDismissed() {
    if (updaterCallbacks().dismissed) updaterCallbacks().dismissed();
}

// Returns only when the started program has ended; launchAtMost is the variant with a time limit.
bool IDesktopLauncher::launch(const std::vector<std::string>& argv) {
    return Platform::Linux::RunAndWait(argv);
}

Platform::Linux::RunOutcome IDesktopLauncher::launchAtMost(const std::vector<std::string>& argv, double seconds) {
    return Platform::Linux::RunAndWaitAtMost(argv, seconds);
}

bool OpenWithDesktop(const std::string& path) {
    // Only absolute paths: xdg-open then never reads the argument as one of
    // its options or as an address.
    struct stat info;
    // The path must also exist; stat accepts folders as well as files, so a folder can be opened
    // too.
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &info) != 0) return false;
    return Registered<IDesktopLauncher>::get().launch({"xdg-open", path});
}

// ---- user defaults ----

UserDefaults& UserDefaults::Instance() {
    static std::unique_ptr<UserDefaults> store;
    const std::string path = currentUserDefaultsPath();
    // The path is worked out anew on each call, and a changed one replaces the store. A reference
    // kept from an earlier call would then dangle, so callers should ask for the instance each
    // time.
    if (!store || store->path() != path) store = std::make_unique<UserDefaults>(path);
    return *store;
}

UserDefaults::UserDefaults(std::string path) : mPath(std::move(path)) {
    read();
}

void UserDefaults::read() {
    struct stat info;
    // A missing file is the normal first start: the store stays empty and nothing is reported.
    if (mPath.empty() || ::stat(mPath.c_str(), &info) != 0) return;
    Platform::XML::Document document;
    bool loaded = false;
    // Anything but a regular file, or one above 1,048,576 bytes, is not even parsed and goes the
    // same way as a damaged file.
    if (S_ISREG(info.st_mode) && info.st_size <= (1 << 20)) {
        try {
            loaded = document.load(Platform::KvoStringFromUtf8(mPath));
        } catch (const std::bad_alloc&) {
            // Running out of memory while parsing also counts as damage, so it does not escape
            // from the constructor.
            loaded = false;
        }
    }
    if (loaded && document.root) {
        for (Platform::XML::Node* node : document.root->children) {
            if (node->name != "default" || node->attributes["key"].empty()) continue;
            // Only the exact text "true" gives true; "True" or a missing value gives false. When a
            // key occurs twice the later entry wins.
            mValues[node->attributes["key"]] = node->attributes["value"] == "true";
        }
        return;
    }
    // Kept aside, so the next write does not destroy what the user may want
    // back; the store starts empty.
    const std::string aside = mPath + ".damaged";
    // On POSIX a rename replaces an existing target, so only the latest damaged file is kept. The
    // result just chooses the wording of the report.
    const bool kept = std::rename(mPath.c_str(), aside.c_str()) == 0;
    Registered<IShellReporter>::get().report(
        "the user defaults file " + mPath + " is damaged and was " +
        (kept ? "moved to " + aside : std::string("left as it is")) + "; the defaults start empty");
}

// Writes the whole map each time, not only the changed key, and creates the folder first, open to
// its owner alone (0700).
bool UserDefaults::write() const {
    if (mPath.empty()) return false;
    const std::size_t slash = mPath.find_last_of('/');
    if (slash == std::string::npos || !Platform::Linux::MakeFolders(mPath.substr(0, slash), 0700)) return false;
    Platform::XML::Document document;
    Platform::XML::Node* root = document.create("defaults");
    for (const auto& [key, value] : mValues) {
        Platform::XML::Node* node = root->children.create("default");
        node->attributes.set("key", key);
        node->attributes.set("value", value ? "true" : "false");
    }
    return document.save(Platform::KvoStringFromUtf8(mPath));
}

// An absent key reads as false, the same as a stored false; exists tells the two apart.
bool UserDefaults::get(const std::string& key) const {
    const auto found = mValues.find(key);
    return found != mValues.end() && found->second;
}

bool UserDefaults::exists(const std::string& key) const {
    return mValues.count(key) != 0;
}

bool UserDefaults::set(const std::string& key, bool value) {
    if (key.empty()) return false;
    // Changed in memory before the file is written: if saving fails, the new value still holds for
    // this store although the result is false.
    mValues[key] = value;
    if (write()) return true;
    Registered<IShellReporter>::get().report("the user defaults could not be saved to " + mPath);
    return false;
}

bool UserDefaults::remove(const std::string& key) {
    // Removing an absent key succeeds without touching the file.
    if (mValues.erase(key) == 0) return true;
    if (write()) return true;
    Registered<IShellReporter>::get().report("the user defaults could not be saved to " + mPath);
    return false;
}

} // namespace Zantiq::Orvella::App

using Zantiq::Orvella::App::UserDefaults;

void SetUserDefault(const char* key, bool value) {
    // The result is dropped here because set has already reported a failed save.
    if (key && *key) UserDefaults::Instance().set(key, value);
}

bool GetUserDefault(const char* key) {
    return key && *key && UserDefaults::Instance().get(key);
}

void RemoveUserDefault(const char* key) {
    if (key && *key) UserDefaults::Instance().remove(key);
}

bool UserDefaultExists(const char* key) {
    return key && *key && UserDefaults::Instance().exists(key);
}

void ShowBackgroundWindow(bool fullScreen) {
    if (fullScreen) Registered<Zantiq::Orvella::App::IWindowSystem>::get().showBackgroundWindow();
}

bool callHelpBook() {
    using namespace Zantiq::Orvella::App;
    TKvoStringUTF8 page;
    // A page that is found but cannot be opened ends in the same report as one that is missing.
    if (getLocalizedResource(TKvoStringUTF8("Help/index.html"), page, false) && OpenWithDesktop(page.GetUTF8()))
        return true;
    Registered<IShellReporter>::get().report(
        "help is not available: no help pages could be opened");
    return false;
}

// ---- updater ----

void UpdaterInitialize(void (*updateFound)(), void (*updateDismissed)()) {
    using namespace Zantiq::Orvella::App;
    // Stored before the check below, so an updater that reports while checking already finds them.
    updaterCallbacks() = {updateFound, updateDismissed};
    IUpdater& updater = Registered<IUpdater>::get();
    // The start-up check is not interactive and is made only when the updater is available and set
    // to check by itself.
    if (updater.available() && updater.automaticallyChecksForUpdates()) updater.checkForUpdates(false);
}

void UpdaterCheckForUpdates(bool interactive) {
    using namespace Zantiq::Orvella::App;
    IUpdater& updater = Registered<IUpdater>::get();
    if (updater.available()) {
        updater.checkForUpdates(interactive);
        return;
    }
    // Only a check the user asked for is answered with a message; a background one ends silently.
    if (interactive)
        Registered<IShellReporter>::get().report("checking for updates is not available: the "
                                                 "system's package manager updates the program");
}

void UpdaterRelaunch() {}
