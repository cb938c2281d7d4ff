// The XML preference files of persistent data sources: one serializer per
// file path holds the file's document in memory, values are "datasource"
// entries found by name, and the file is written whole (atomically) when the
// serializer is flushed or destroyed at shut-down. Also the list of one-shot
// initializers activated at start-up.
#pragma once

#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <map>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

class DataSourceSerializer {
public:
    // How the serializer's file was found when it was made.
    enum class LoadStatus {
        Loaded,  // the file was read
        Missing, // there was no file: a new document
        Damaged, // the file could not be read; it was kept aside (keptAsidePath)
                 // and a new document started
        Unsafe,  // the file could not be read nor kept aside: a new document
                 // that is never written over it
    };

    // Loads the file (the default file for an empty name); a file that cannot
    // be loaded gives a new "preferences" document.
    explicit DataSourceSerializer(const std::wstring& fileName);
    // Writes the file, then frees the document.
    virtual ~DataSourceSerializer();
    DataSourceSerializer(const DataSourceSerializer&) = delete;
    DataSourceSerializer& operator=(const DataSourceSerializer&) = delete;

    // Writes the document to the file, atomically (temporary file, then
    // rename); false when it could not be written.
    bool Flush();

    // An empty name becomes the full path of the default preference file.
    static void _InitFileName(std::wstring& name);
    // The serializer of that file (the default one for an empty name), made
    // on first use. A non-empty name is used unchanged.
    static DataSourceSerializer* Instance(std::wstring name);
    static DataSourceSerializer* InstanceWinFullPath(std::wstring name);
    // Destroys every serializer (each writes its file), in path order.
    static void FinalizeInstances();
    // Writes every file, in path order; false when any could not be written.
    static bool FlushAll();
    // Whether the user's preference content is usable; a true answer is kept
    // for the rest of the run.
    static bool Validate();

    // The value stored under the name into value; false (value untouched)
    // when there is none. A text that does not convert throws
    // QzvPref::Detail::BadConversion.
    template <class T> bool Read(const wchar_t* name, T& value);
    // Stores the value under the name, appending an entry when there is none.
    template <class T> void Write(const wchar_t* name, const T& value);

    // The "datasource" entry of that (UTF-8) name, made at the end of the
    // document element's children when create is set; null otherwise.
    Platform::XML::Node* entry(const std::string& name, bool create);

    Platform::XML::Document& document() { return mDocument; }
    const std::wstring& fileName() const { return mFileName; }
    LoadStatus loadStatus() const { return mLoadStatus; }
    // Where a damaged file was moved (UTF-8); empty unless Damaged.
    const std::string& keptAsidePath() const { return mKeptAsidePath; }

    // Forgets the kept answer of Validate (for tests of the start-up).
    static void ForgetValidation();

private:
    static std::map<std::wstring, DataSourceSerializer*>& instances();

    Platform::XML::Document mDocument;
    std::wstring mFileName;
    LoadStatus mLoadStatus = LoadStatus::Missing;
    std::string mKeptAsidePath;

    static bool m_valid;
};

template <class T> bool DataSourceSerializer::Read(const wchar_t* name, T& value) {
    const Platform::XML::Node* node =
        entry(w_to_utf8(name ? std::wstring(name) : std::wstring()), false);
    if (!node) return false;
    value = node->getValue<T>();
    return true;
}

template <class T> void DataSourceSerializer::Write(const wchar_t* name, const T& value) {
    Platform::XML::Node* node = entry(w_to_utf8(name ? std::wstring(name) : std::wstring()), true);
    if (node) node->setValue<T>(value);
}

// An object activated once at start-up. Derived objects are static; each
// enters itself in the list when it is made and leaves it when destroyed.
class GeneralInitializer {
public:
    GeneralInitializer() { getList().push_back(this); }
    virtual ~GeneralInitializer() { std::erase(getList(), this); }
    GeneralInitializer(const GeneralInitializer&) = delete;
    GeneralInitializer& operator=(const GeneralInitializer&) = delete;

    virtual void OnInitialize() const = 0;

    static std::vector<const GeneralInitializer*>& getList();
    // Calls OnInitialize of every initializer, in the order they were made.
    static void Activate();
};

// Makes a temporary T and destroys it again at activation, so that what T
// does when it is made and destroyed runs once at start-up.
template <class T> class FireUpOnes : public GeneralInitializer {
public:
    void OnInitialize() const override {
        T once;
        (void)once;
    }
};

} // namespace Zantiq::Orvella::DataBinding
