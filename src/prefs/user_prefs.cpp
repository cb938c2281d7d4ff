// The user's string preferences: lazily made persistent data sources named
// "Orvella/Preferences/<key>", and the list through which they are all
// finalized at a workspace change or at exit.
#include "prefs/user_prefs.h"

#include "platform/file/kvo_file.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Prefs::UserPreferences {
namespace {

using StringSource = Zantiq::Orvella::DataBinding::DataSource<TKvoStringUTF8>;

// Made on first use, so that a string preference constructed by another
// file's static initialisation still finds it; never destroyed.
std::vector<String*>& gLibraries() {
    static auto* const list = new std::vector<String*>;
    return *list;
}

TKvoStringUTF8 fromUTF8(const char* text) {
    TKvoStringUTF8 s;
    s.FromUTF8(text);
    return s;
}

// The default library name of a content type: an entry of the localised
// string list 3, empty when the table has no such entry.
TKvoStringUTF8 defaultLibraryName(short index) {
    TKvoStringUTF8 name;
    if (!GetIndexString(name, 3, index)) name.Empty();
    return name;
}

} // namespace

String::String(const std::string& key, TKvoStringUTF8 defaultValue)
    : mKey(key), mDefault(std::move(defaultValue)) {
    gLibraries().push_back(this);
}

StringSource* String::getData() const {
    if (!mData) {
        const std::string name = std::string(kDataSourcePrefix) + mKey;
        // Registering loads the stored value once the registry is initialized.
        mData = new StringSource(name, mDefault, true);
    }
    return mData;
}

TKvoStringUTF8 String::get() const {
    return getData()->getValue();
}

void String::set(const TKvoStringUTF8& value) {
    getData()->setValue(value, nullptr);
}

bool String::fileExists() const {
    const TKvoStringUTF8 path = get();
    if (path.IsEmpty()) return false;
    TKvoFile* file = nullptr;
    TKvoFile::Create(&file);
    if (!file) return false;
    file->SetWithPathName(path, false);
    const bool exists = file->Exists();
    file->Release();
    return exists;
}

void String::finalizeData() {
    StringSource* data = mData;
    mData = nullptr;
    delete data;
}

String image_port_file("UserLibraries/image_port_file", TKvoStringUTF8());
String sel_port_file("UserLibraries/sel_port_file", TKvoStringUTF8());
String grad_file("UserLibraries/grad_file", TKvoStringUTF8());
String nozzle_file("UserLibraries/nozzle_file", TKvoStringUTF8());
String pattern_file("UserLibraries/pattern_file", TKvoStringUTF8());
String weave_file("UserLibraries/weave_file", TKvoStringUTF8());
String look_file("UserLibraries/look_file", TKvoStringUTF8());
String specific_temp_file_volume("specific_temp_file_volume", TKvoStringUTF8());

String& color_set_file() {
    static String preference("color_set_file", fromUTF8("Orvella Colors"));
    return preference;
}

String& brush_file() {
    static String preference("brush_file", defaultLibraryName(1));
    return preference;
}

String& frisket_file() {
    static String preference("frisket_file", defaultLibraryName(6));
    return preference;
}

String& portfolio_file() {
    static String preference("portfolio_file", defaultLibraryName(27));
    return preference;
}

void finalize() {
    // By index: finalizing never adds a preference, but stay safe if it did.
    std::vector<String*>& list = gLibraries();
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->finalizeData();
}

const std::vector<String*>& registeredStrings() {
    return gLibraries();
}

} // namespace Zantiq::Orvella::Prefs::UserPreferences
