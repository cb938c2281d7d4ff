// Reading, applying, storing and deleting named presets of data-source values
// in their XML file, and finding the data sources a preset file covers.
#include "platform/presets/presets_serializer.h"

#include "platform/services/app_services.h"
#include "platform/services/debug_output.h"
#include "platform/binding/data_binding_sources.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Framework {

using Platform::XML::Document;
using Platform::XML::Node;

std::map<std::wstring, std::unique_ptr<PresetsSerializer>> PresetsSerializer::m_Instances;
std::map<std::string, std::unique_ptr<PresetObjectList>> PresetObjectList::m_Instances;

namespace {

const std::string kPresetList = "preset-list";
const std::string kPreset = "preset";
const std::string kPresetFormat = "preset-format";
const std::string kDataSource = "datasource";
const std::string kName = "name";

bool isProtected(const Node* node) {
    return node->attributes["protected"] == "true";
}

bool considered(const Node* group, PresetChoice choice) {
    switch (choice) {
    case PresetChoice::kProtectedOnly:
        return isProtected(group);
    case PresetChoice::kUnprotectedOnly:
        return !isProtected(group);
    case PresetChoice::kAll:
        break;
    }
    return true;
}

// The first item of that name in the groups of the choice, in document
// order; with create and nothing found, the item found or appended in the
// first unprotected group. None without a root or a group to create in.
Node* findInGroups(Document& document, const std::string& group, const std::string& item,
                   const std::string& name, bool create, PresetChoice choice) {
    if (!document.root) return nullptr;
    for (Node* node : document.root->children) {
        if (node->name != group || !considered(node, choice)) continue;
        if (Node* found = node->children.get(item, kName, name, false)) return found;
    }
    if (!create) return nullptr;
    for (Node* node : document.root->children)
        if (node->name == group && !isProtected(node))
            return node->children.get(item, kName, name, true);
    return nullptr;
}

Node* getPresetNode(Document& document, const std::string& name, bool create, PresetChoice choice) {
    return findInGroups(document, kPresetList, kPreset, name, create, choice);
}

Node* getDataNameNode(Document& document, const std::string& name, bool create,
                      PresetChoice choice) {
    return findInGroups(document, kPresetFormat, kDataSource, name, create, choice);
}

// The stored value of a data source in the named preset, or null.
const Node* storedValue(Document& document, const std::wstring& preset, const std::string& source) {
    Node* node = getPresetNode(document, w_to_utf8(preset), false, PresetChoice::kAll);
    return node ? node->children.get(kDataSource, kName, source, false) : nullptr;
}

} // namespace

bool PresetsSerializer::IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// ---- registry ----

PresetsSerializer* PresetsSerializer::Instance(std::string name) {
    if (!IsPlainName(name)) {
        Platform::dbg_printf("presets \"%s\" refused: not a plain name\n", name.c_str());
        return nullptr;
    }
    TKvoStringUTF8 file;
    file = name + ".xml";
    std::wstring path = file;
    _InitFileName(path);
    if (path.empty()) {
        Platform::dbg_printf("presets \"%s\" refused: no presets folder\n", name.c_str());
        return nullptr;
    }
    const auto found = m_Instances.find(path);
    if (found != m_Instances.end()) return found->second.get();
    auto made = std::make_unique<PresetsSerializer>(path);
    return m_Instances.emplace(path, std::move(made)).first->second.get();
}

void PresetsSerializer::FinalizeInstances() {
    // Taken out first, so that nothing reached from a destructor sees a
    // half-destroyed registry.
    auto instances = std::move(m_Instances);
    m_Instances.clear();
    instances.clear();
}

void PresetsSerializer::_InitFileName(std::wstring& fileName) {
    if (fileName.empty()) return;
    const std::wstring folder = _AppServices()->getUserPresetsPath();
    const std::string name = w_to_utf8(fileName);
    if (folder.empty() || !IsPlainName(name))
        fileName.clear();
    else
        fileName = folder + L"/" + fileName;
}

// ---- life ----

PresetsSerializer::PresetsSerializer(const std::wstring& path) : m_FileName(path) {
    UsingXML use(*this);
    m_Document.load(TKvoStringUTF8(path));
    if (!m_Document.root) return;
    // The id names another file of the presets folder; it comes from the
    // file, so anything but a plain name is refused.
    const std::string id = m_Document.root->attributes["ID"];
    if (IsPlainName(id))
        m_ID = id;
    else if (!id.empty())
        Platform::dbg_printf("presets file \"%s\": ID \"%s\" refused: not a plain name\n",
                            TKvoStringUTF8(path).GetUTF8(), id.c_str());
}

PresetsSerializer::~PresetsSerializer() {
    try {
        write();
    } catch (...) {
        // Out of memory while writing: the old file stays as it was.
    }
}

bool PresetsSerializer::write() {
    return m_Document.save(TKvoStringUTF8(m_FileName));
}

// ---- names ----

void PresetsSerializer::GetPresetListNames(std::vector<DataBinding::WString>* list) {
    if (!list) return;
    UsingXML use(*this);
    list->clear();
    if (!m_Document.root) return;
    for (const Node* node : m_Document.root->children) {
        if (node->name != kPresetList) continue;
        const auto names = node->children.getAll(kPreset, kName);
        list->insert(list->end(), names.begin(), names.end());
    }
}

void PresetsSerializer::GetProtectedPresetListNames(std::vector<DataBinding::WString>* list) {
    if (!list) return;
    UsingXML use(*this);
    list->clear();
    if (!m_Document.root) return;
    for (const Node* node : m_Document.root->children) {
        if (node->name != kPresetList || !isProtected(node)) continue;
        const auto names = node->children.getAll(kPreset, kName);
        list->insert(list->end(), names.begin(), names.end());
    }
}

void PresetsSerializer::GetPresetDataSourceNames(std::vector<std::string>* list) {
    if (!list) return;
    UsingXML use(*this);
    list->clear();
    if (!m_Document.root) return;
    for (const Node* node : m_Document.root->children) {
        if (node->name != kPresetFormat) continue;
        const auto names = node->children.getAll_string(kDataSource, kName);
        list->insert(list->end(), names.begin(), names.end());
    }
}

bool PresetsSerializer::AddPresetDataSourceName(const std::string& name) {
    UsingXML use(*this);
    if (getDataNameNode(m_Document, name, false, PresetChoice::kAll)) return false;
    if (!getDataNameNode(m_Document, name, true, PresetChoice::kUnprotectedOnly)) return false;
    return write();
}

DataBinding::WString PresetsSerializer::getDefault() {
    UsingXML use(*this);
    if (!m_Document.root) return {};
    for (const Node* list : m_Document.root->children) {
        if (list->name != kPresetList) continue;
        for (const Node* preset : list->children)
            if (preset->name == kPreset && preset->attributes["default"] == "true")
                return DataBinding::WString(utf8_to_w(preset->attributes[kName]));
    }
    return {};
}

// ---- presets ----

bool PresetsSerializer::SelectNamedPreset(const std::wstring& name) {
    if (name.empty()) return false;
    {
        UsingXML use(*this);
        if (!getPresetNode(m_Document, w_to_utf8(name), false, PresetChoice::kAll)) return false;
    }
    m_CurrentPreset = name;
    const std::vector<DataBinding::IDataSourceSerializable*> sources =
        PresetObjectList::instance(m_ID)->getPresetSources();
    for (DataBinding::IDataSourceSerializable* source : sources) {
        if (!source) continue;
        const std::string sourceName = source->getName();
        {
            UsingXML use(*this);
            // Looked up afresh: a listener of an earlier source may have
            // changed the document or the current preset meanwhile.
            if (const Node* stored = storedValue(m_Document, m_CurrentPreset, sourceName)) {
                const std::wstring text = utf8_to_w(stored->value);
                DataBinding::IDataSource* identity = source;
                if (auto* serializable =
                        dynamic_cast<DataBinding::IDataSourceSerializable*>(identity))
                    serializable->fromString(text);
            }
        }
        m_CurrentPreset = name;
    }
    return true;
}

void PresetsSerializer::SetDSObjectFromPreset(DataBinding::IDataSource* source,
                                              const std::string& dataSourceName) {
    UsingXML use(*this);
    const Node* stored = storedValue(m_Document, m_CurrentPreset, dataSourceName);
    if (!stored) return;
    auto* serializable = dynamic_cast<DataBinding::IDataSourceSerializable*>(source);
    if (!serializable) return;
    const std::wstring text = utf8_to_w(stored->value);
    serializable->fromString(text);
}

void PresetsSerializer::AddNamedPreset(const std::wstring& name) {
    m_CurrentPreset = name;
    const std::vector<DataBinding::IDataSourceSerializable*> sources =
        PresetObjectList::instance(m_ID)->getPresetSources();
    UsingXML use(*this);
    const std::string presetName = w_to_utf8(name);
    if (!getPresetNode(m_Document, presetName, true, PresetChoice::kUnprotectedOnly)) return;
    for (DataBinding::IDataSourceSerializable* source : sources) {
        if (!source) continue;
        std::wstring text;
        source->toString(text);
        Node* preset = getPresetNode(m_Document, presetName, true, PresetChoice::kUnprotectedOnly);
        if (!preset) continue;
        Node* value = preset->children.get(kDataSource, kName, source->getName(), true);
        value->value = w_to_utf8(text);
    }
    write();
}

bool PresetsSerializer::DeleteNamedPreset(const std::wstring& name) {
    UsingXML use(*this);
    if (!m_Document.root) return false;
    const std::string presetName = w_to_utf8(name);
    bool removed = false;
    for (Node* list : m_Document.root->children)
        if (list->name == kPresetList && !isProtected(list) &&
            list->children.remove(kPreset, kName, presetName))
            removed = true;
    if (!removed) return false;
    write();
    return true;
}

// ---- preset object list ----

PresetObjectList* PresetObjectList::instance(const std::string& name) {
    const auto found = m_Instances.find(name);
    if (found != m_Instances.end()) return found->second.get();
    return m_Instances.emplace(name, std::make_unique<PresetObjectList>(name)).first->second.get();
}

void PresetObjectList::finalizeInstances() {
    auto instances = std::move(m_Instances);
    m_Instances.clear();
    instances.clear();
}

std::vector<std::string> PresetObjectList::getPresetNames() const {
    std::vector<std::string> names;
    if (PresetsSerializer* serializer = PresetsSerializer::Instance(m_Name))
        serializer->GetPresetDataSourceNames(&names);
    return names;
}

std::vector<DataBinding::IDataSourceSerializable*> PresetObjectList::getPresetSources() const {
    std::vector<DataBinding::IDataSourceSerializable*> sources;
    for (const std::string& name : getPresetNames()) {
        DataBinding::IDataSource* source = _AppServices()->findDataSource(name, false);
        sources.push_back(source ? dynamic_cast<DataBinding::IDataSourceSerializable*>(source)
                                 : nullptr);
    }
    return sources;
}

} // namespace Zantiq::Orvella::Framework
