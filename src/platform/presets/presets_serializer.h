// Named presets of data-source values kept in one XML file of the user's
// presets folder (protected lists that are only read beside lists the user
// changes), and the list of data sources that a preset file covers. Both are
// process-wide registries of instances found by name.
#pragma once

#include "platform/binding/data_binding_types.h"
#include "platform/xml/xml_document.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
class IDataSource;
class IDataSourceSerializable;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::Framework {

// Which preset lists (or preset formats) a lookup considers.
enum class PresetChoice { kAll, kProtectedOnly, kUnprotectedOnly };

class PresetsSerializer {
public:
    // Marks the serializer in use for the duration of one operation.
    class UsingXML {
    public:
        explicit UsingXML(PresetsSerializer& serializer) : mSerializer(serializer) {
            mSerializer.m_InUse = true;
        }
        ~UsingXML() { mSerializer.m_InUse = false; }
        UsingXML(const UsingXML&) = delete;
        UsingXML& operator=(const UsingXML&) = delete;

    private:
        PresetsSerializer& mSerializer;
    };

    // The serializer of the file "<name>.xml" in the user's presets folder;
    // the same object for the same name. Null, reported on the debug output,
    // when the name is not plain (see IsPlainName) or there is no presets
    // folder: preset names come from files and never lead elsewhere.
    static PresetsSerializer* Instance(std::string name);
    // Destroys every serializer (each writes its file).
    static void FinalizeInstances();
    // A plain file name becomes its path in the user's presets folder; any
    // other name, or any name without a presets folder, becomes empty.
    static void _InitFileName(std::wstring& fileName);
    // A name that stays inside its folder: not empty, not "." or "..", no
    // "/" and no zero byte.
    static bool IsPlainName(const std::string& name);

    explicit PresetsSerializer(const std::wstring& path);
    virtual ~PresetsSerializer();
    PresetsSerializer(const PresetsSerializer&) = delete;
    PresetsSerializer& operator=(const PresetsSerializer&) = delete;

    // Replace the list's contents (a null list is ignored).
    void GetPresetListNames(std::vector<DataBinding::WString>* list);
    void GetProtectedPresetListNames(std::vector<DataBinding::WString>* list);
    void GetPresetDataSourceNames(std::vector<std::string>* list);

    // Adds a data-source name to the first unprotected preset format; true
    // when added and written.
    bool AddPresetDataSourceName(const std::string& name);
    // Applies the preset to its data sources; false when it does not exist.
    bool SelectNamedPreset(const std::wstring& name);
    // Sets one data source from the current preset.
    void SetDSObjectFromPreset(DataBinding::IDataSource* source, const std::string& dataSourceName);
    // Stores the data sources' current values as that preset and writes the file.
    void AddNamedPreset(const std::wstring& name);
    // Removes the preset from every unprotected list; true when one was removed.
    bool DeleteNamedPreset(const std::wstring& name);
    // The name of the first preset marked default; empty when none.
    DataBinding::WString getDefault();

    const std::wstring& currentPreset() const { return m_CurrentPreset; }
    const std::wstring& fileName() const { return m_FileName; }
    // The file's ID attribute when it is a plain name; empty otherwise.
    const std::string& id() const { return m_ID; }
    bool inUse() const { return m_InUse; }

private:
    // Writes the whole document to m_FileName without ever leaving a
    // half-written file; nothing without a root. True when written.
    bool write();

    bool m_InUse = false;
    Platform::XML::Document m_Document;
    std::wstring m_FileName;
    std::wstring m_CurrentPreset;
    std::string m_ID;

    static std::map<std::wstring, std::unique_ptr<PresetsSerializer>> m_Instances;
};

// The data sources that the presets of one file hold; its name is the
// serializer name of that file.
class PresetObjectList {
public:
    static PresetObjectList* instance(const std::string& name);
    static void finalizeInstances();

    explicit PresetObjectList(const std::string& name) : m_Name(name) {}

    // One entry per data-source name of the preset file, in file order; null
    // where no serializable data source answers to the name.
    std::vector<DataBinding::IDataSourceSerializable*> getPresetSources() const;
    // The data-source names of the preset file.
    std::vector<std::string> getPresetNames() const;

    const std::string& name() const { return m_Name; }

private:
    std::string m_Name;

    static std::map<std::string, std::unique_ptr<PresetObjectList>> m_Instances;
};

} // namespace Zantiq::Orvella::Framework
