// Legacy data-source links: the linker that keeps a list's selection in step
// with a legacy value, and the reader of "legacy.links.xml".
#include "databinding/legacy_links.h"

#include "databinding/binding_services.h"
#include "databinding/list_data_source.h"
#include "platform/services/debug_output.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

namespace Zantiq::Orvella::DataBinding {

void LegacyDataSourceLinker::legacy_link(const std::wstring& dataSourceName,
                                         const std::wstring& legacyName) {
    reset();
    mDataSourceName = dataSourceName;
    mLegacyName = legacyName;
    initialize();
}

void LegacyDataSourceLinker::reset() {
    mDataSourceName.clear();
    mLegacyName.clear();
    mBindings.clear();
}

void LegacyDataSourceLinker::initialize() {
    // Never two bindings, however often this runs.
    mBindings.clear();
    IDataSource* legacy = BindingServices()->findDataSource(w_to_utf8(mLegacyName), false);
    mBindings.bind<LegacyDataSourceLinker>(legacy, this, &LegacyDataSourceLinker::onLegacyChanged,
                                           false);
}

void LegacyDataSourceLinker::onLegacyChanged(const IDataSource* source) {
    const auto* legacy = dynamic_cast<const TypedDataSource<short>*>(source);
    if (!legacy) return;
    // Looked up at every change: a list registered after the link still
    // follows, and a list that went away is not touched.
    IDataSource* found = BindingServices()->findDataSource(mDataSourceName, true);
    auto* list = dynamic_cast<IListDataSource*>(found);
    if (!list) return;
    // Sign extension: -1 becomes NoSelection, as does any negative value.
    const unsigned long index = static_cast<unsigned long>(static_cast<long>(legacy->getValue()));
    list->setSelectedIndex(index);
}

std::shared_ptr<LegacyDataSourceLinker> createLegacyLinker(const std::wstring& dataSourceName,
                                                           const std::wstring& legacyName) {
    auto linker = std::make_shared<LegacyDataSourceLinker>();
    linker->legacy_link(dataSourceName, legacyName);
    return linker;
}

namespace LegacyLinks {
namespace {

const std::string kFileName = "legacy.links.xml";
const std::string kLinkElement = "legacy-data-source-link";

FileStatus gLastStatus = FileStatus::kNoFolder;

const char* describe(FileStatus status) {
    switch (status) {
    case FileStatus::kRead: return "read";
    case FileStatus::kNoFolder: return "no data-sources folder";
    case FileStatus::kMissing: return "file missing";
    case FileStatus::kMalformed: return "not well-formed XML";
    case FileStatus::kNoLinks: return "no links";
    }
    return "?";
}

} // namespace

std::string path() {
    const std::wstring folder = BindingServices()->getFrameworkPath(L"data-sources");
    // Without the folder the path would name a file at the root of the file
    // system: there is nothing to read then.
    if (folder.empty()) return std::string();
    return w_to_utf8(folder) + "/" + kFileName;
}

std::vector<std::shared_ptr<LegacyDataSourceLinker>> load(const std::string& filePath,
                                                          FileStatus& status) {
    std::vector<std::shared_ptr<LegacyDataSourceLinker>> links;
    if (filePath.empty()) {
        status = FileStatus::kNoFolder;
        return links;
    }
    TKvoStringUTF8 file;
    file.FromUTF8(filePath.c_str());
    if (!BindingServices()->FileExists(file)) {
        status = FileStatus::kMissing;
        return links;
    }
    Platform::XML::Document document;
    if (!document.load(file) || !document.root) {
        status = FileStatus::kMalformed;
        return links;
    }
    if (document.root->children.empty()) {
        status = FileStatus::kNoLinks;
        return links;
    }
    status = FileStatus::kRead;
    // Document order; children of other names are skipped.
    for (const Platform::XML::Node* child : document.root->children) {
        if (!child || child->name != kLinkElement) continue;
        const std::wstring legacy = utf8_to_w(child->attributes["legacy"]);
        const std::wstring dataSource = utf8_to_w(child->attributes["data-source"]);
        links.push_back(createLegacyLinker(dataSource, legacy));
    }
    return links;
}

std::vector<std::shared_ptr<LegacyDataSourceLinker>> loadForRegistry() {
    const std::string filePath = path();
    FileStatus status = FileStatus::kNoFolder;
    std::vector<std::shared_ptr<LegacyDataSourceLinker>> links = load(filePath, status);
    gLastStatus = status;
    if (status != FileStatus::kRead)
        Platform::dbg_printf("legacy links \"%s\": %s, no link made\n",
                            filePath.empty() ? kFileName.c_str() : filePath.c_str(),
                            describe(status));
    return links;
}

FileStatus lastStatus() { return gLastStatus; }

} // namespace LegacyLinks

} // namespace Zantiq::Orvella::DataBinding
