// The user's string preferences: which library file was last chosen for each
// kind of content and which volume holds the swap file. Each is a named,
// persistent data source made on first use and kept in "UserPrefs.xml".
#pragma once

#include "databinding/data_source.h"
#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Prefs::UserPreferences {

class String {
public:
    // Copies key and default and enters the object in the list of every
    // string preference; the data source is made on first use.
    String(const std::string& key, TKvoStringUTF8 defaultValue);
    // Neither deletes the data source nor leaves the list.
    ~String() = default;
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    // The data source, made first when absent.
    Zantiq::Orvella::DataBinding::DataSource<TKvoStringUTF8>* getData() const;
    // A copy of the current value.
    TKvoStringUTF8 get() const;
    // Stores the value; listeners hear only when it differs.
    void set(const TKvoStringUTF8& value);
    // Whether something exists at the value taken as a path; false for an
    // empty value, without looking at the disk.
    bool fileExists() const;
    // Deletes the data source (which stores its value) when there is one.
    void finalizeData();

    const std::string& key() const { return mKey; }
    const TKvoStringUTF8& defaultValue() const { return mDefault; }

private:
    mutable Zantiq::Orvella::DataBinding::DataSource<TKvoStringUTF8>* mData = nullptr;
    std::string mKey;
    TKvoStringUTF8 mDefault;
};

// Prefix of every string preference's data-source name.
inline constexpr const char* kDataSourcePrefix = "Orvella/Preferences/";

extern String image_port_file;
extern String sel_port_file;
extern String grad_file;
extern String nozzle_file;
extern String pattern_file;
extern String weave_file;
extern String look_file;
extern String specific_temp_file_volume;

// Made on first call, with the content type's default library name then.
String& color_set_file();
String& brush_file();
String& frisket_file();
String& portfolio_file();

// Deletes the data source of every string preference, in construction order
// (each stores its value).
void finalize();

// Every string preference made so far, in construction order.
const std::vector<String*>& registeredStrings();

} // namespace Zantiq::Orvella::Prefs::UserPreferences
