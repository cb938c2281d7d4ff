/*
 * Turns XML defaults files into a key and text table and answers typed lookups from it. A resource
 * name is resolved to a path, the file is checked and parsed, and its entries are merged into the
 * table; conversion to a number, flag or word waits until a value is asked for. The table and a
 * few cached values share one process-wide state but have separate lifetimes: Finalize drops only
 * the table, ResetCaches clears only the cached values. Merging a file does not refresh a value
 * that is already cached.
 */
#include "app/application_defaults.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "app/shell_folders.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "prefs/user_prefs_host.h"
#include "resources/localized_resources.h"

#include <locale>
#include <new>
#include <sstream>
#include <sys/stat.h>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace Zantiq::Orvella::App {
namespace {

constexpr const char kBaseResource[] = "Framework/ApplicationDefaults.xml";
constexpr const char kSchemeFolder[] = "Framework/ColorSchemes/";

// The store and the lookup caches, which outlive a Finalize as the brush
// code keeps the address of the radius.
struct DefaultsState {
    std::unique_ptr<ApplicationDefaults> store;
    // Zero doubles as "not read yet" for both radius values, so they need no flag of their own.
    float maxBrushRadius = 0.0f;
    float maxBrushRadiusClamp = 0.0f;
    std::wstring betaTag;
    // An empty tag is a valid result, so a separate flag records that the lookup was made.
    bool betaTagRead = false;
};

DefaultsState& defaultsState() {
    // Kept by the shell's parts, which outlive exit: brush code may ask for
    // the radius while static objects are torn down.
    return App::TheShellParts().held<DefaultsState>();
}

void reportDamagedDefaults(const std::string& path, const char* what) {
    Registered<App::IShellReporter>::get().report("the defaults file " + path + " " + what +
                                                  "; its values are not used");
}

// One scheme name: a plain file name, so the file stays in the schemes folder.
bool isPlainSchemeName(const std::string& name) {
    // "Dark" passes and becomes "Framework/ColorSchemes/Dark.xml"; "../Dark" is refused for its
    // slash.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Formatted stream input of one number, as "<<" reads it: the default for a
// blank text (nothing is extracted), 0 for a text that begins with no number.
template <class T>
T readNumber(const std::string& text, const T& fallback) {
    std::istringstream stream(text);
    // The classic locale keeps the decimal point a point: under a global locale with a decimal
    // comma, "0.5" could otherwise stop at 0.
    stream.imbue(std::locale::classic());
    T value = fallback;
    stream >> value;
    return value;
}

} // namespace

ApplicationDefaults::ApplicationDefaults() = default;
ApplicationDefaults::~ApplicationDefaults() = default;

ApplicationDefaults* ApplicationDefaults::Instance() {
    DefaultsState& state = defaultsState();
    if (!state.store) {
        // The store is in place before the load, whose result is ignored. A failed load therefore
        // leaves an empty table that is not retried until Finalize.
        state.store.reset(new ApplicationDefaults);
        state.store->LoadFromResources(TKvoStringUTF8(kBaseResource));
    }
    return state.store.get();
}

void ApplicationDefaults::Finalize() {
    // Pointers from Instance() and Find() dangle after this, and merged schemes are gone with the
    // table.
    defaultsState().store.reset();
}

bool ApplicationDefaults::LoadSettingsFromResourcesFile(const TKvoStringUTF8& resource) {
    // Instance() loads the base file first if needed, so the merged file's values win over it.
    return Instance()->LoadFromResources(resource);
}

bool ApplicationDefaults::LoadColorScheme(const TKvoStringUTF8& name) {
    const char* text = name.GetUTF8();
    const std::string scheme = text ? text : "";
    if (!isPlainSchemeName(scheme)) return false;
    return LoadSettingsFromResourcesFile(Platform::KvoStringFromUtf8(std::string(kSchemeFolder) + scheme + ".xml"));
}

bool ApplicationDefaults::LoadFromResources(const TKvoStringUTF8& resource) {
    TKvoStringUTF8 path;
    if (!getLocalizedResource(resource, path, false)) return false;
    return LoadMap(path);
}

bool ApplicationDefaults::LoadMap(const TKvoStringUTF8& path) {
    const char* bytes = path.GetUTF8();
    const std::string where = bytes ? bytes : "";
    struct stat info;
    // A missing file fails without a report; the checks below do report.
    if (where.empty() || ::stat(where.c_str(), &info) != 0) return false;
    // Checked before opening, since reading a pipe, for example, could block.
    if (!S_ISREG(info.st_mode)) {
        reportDamagedDefaults(where, "is not a file");
        return false;
    }
    if (info.st_size > kMaxFileBytes) {
        reportDamagedDefaults(where, "is too large");
        return false;
    }
    Platform::XML::Document document;
    bool loaded = false;
    try {
        loaded = document.load(path);
    } catch (const std::bad_alloc&) {
        loaded = false;
    }
    if (!loaded || document.root == nullptr) {
        reportDamagedDefaults(where, "cannot be read as XML");
        return false;
    }
    // Read completely before anything is merged, so a failure leaves the
    // store as it was.
    std::map<std::string, std::string> read;
    for (Platform::XML::Node* node : document.root->children) {
        if (node->name != "default") continue;
        // A key repeated within one file keeps its last value.
        read[node->attributes["key"]] = node->attributes["value"];
    }
    // Keys the file does not name keep their earlier values, including those from a scheme merged
    // before.
    for (auto& [key, value] : read)
        mValues[key] = std::move(value);
    return true;
}

// The pointer refers to the table's own text: a later merge may change that text, and Finalize
// ends it.
const std::string* ApplicationDefaults::Find(const std::string& key) const {
    const auto found = mValues.find(key);
    return found == mValues.end() ? nullptr : &found->second;
}

template <class T>
T ApplicationDefaults::ValueForKey_Internal(const std::string& key, const T& fallback) const {
    const std::string* text = Find(key);
    if (!text) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        // "True" and "1" both give false; the fallback serves only an absent key.
        return *text == "true";
    } else if constexpr (std::is_same_v<T, std::string>) {
        // "Dark Blue" gives "Dark", and a blank text gives an empty string rather than the
        // fallback. Use Find for the whole text.
        std::istringstream stream(*text);
        std::string word;
        stream >> word;
        return word;
    } else {
        return readNumber<T>(*text, fallback);
    }
}

// The template's body is visible only here, so a new value type needs an instantiation here and
// its extern declaration in the header, or callers fail to link.
template bool ApplicationDefaults::ValueForKey_Internal<bool>(const std::string&, const bool&) const;
template int ApplicationDefaults::ValueForKey_Internal<int>(const std::string&, const int&) const;
template unsigned int ApplicationDefaults::ValueForKey_Internal<unsigned int>(const std::string&,
                                                                              const unsigned int&) const;
template short ApplicationDefaults::ValueForKey_Internal<short>(const std::string&, const short&) const;
template float ApplicationDefaults::ValueForKey_Internal<float>(const std::string&, const float&) const;
template std::string ApplicationDefaults::ValueForKey_Internal<std::string>(const std::string&,
                                                                           const std::string&) const;

// Callers get the cache itself: a non-zero value written through the reference stays, while a zero
// makes the next call look the key up again.
float& ApplicationDefaults::ValueForMaxBrushRadius() {
    DefaultsState& state = defaultsState();
    if (state.maxBrushRadius == 0.0f)
        state.maxBrushRadius = Instance()->ValueForKey_Internal<float>("max-brush-radius", state.maxBrushRadius);
    return state.maxBrushRadius;
}

float& ApplicationDefaults::ValueForMaxBrushRadiusClamp() {
    DefaultsState& state = defaultsState();
    if (state.maxBrushRadiusClamp == 0.0f)
        state.maxBrushRadiusClamp =
            Instance()->ValueForKey_Internal<float>("max-brush-radius-clamp", state.maxBrushRadiusClamp);
    return state.maxBrushRadiusClamp;
}

const std::wstring& ApplicationDefaults::ValueForBetaTag() {
    DefaultsState& state = defaultsState();
    if (!state.betaTagRead) {
        // Set even when the key is absent, so a tag merged later is not seen until ResetCaches.
        state.betaTagRead = true;
        if (const std::string* tag = Instance()->Find("beta-tag")) state.betaTag = utf8_to_w(*tag);
    }
    return state.betaTag;
}

void ApplicationDefaults::ResetCaches() {
    DefaultsState& state = defaultsState();
    // References already handed out read 0 from here until the matching ValueFor call fills the
    // cache again.
    state.maxBrushRadius = 0.0f;
    state.maxBrushRadiusClamp = 0.0f;
    state.betaTag.clear();
    state.betaTagRead = false;
}

void RegisterApplicationDefaultsLookup() {
    // Instance() is fetched at each lookup, so the registration still works after Finalize. The
    // text is copied out, and nullopt tells an absent key from an empty value.
    UserPreferences::RegisterApplicationDefaults([](const std::string& key) -> std::optional<std::string> {
        if (const std::string* text = ApplicationDefaults::Instance()->Find(key)) return *text;
        return std::nullopt;
    });
}

} // namespace Zantiq::Orvella::App
