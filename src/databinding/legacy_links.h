// Legacy data-source links: a list data source whose selection follows a
// legacy small-integer data source, one link per entry of the file
// "legacy.links.xml" in the framework's "data-sources" folder, made by the
// registry's start-up pass.
#pragma once

#include "databinding/reflect_binding.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// The reflect bindings of one owner, which it can also let go of at once.
class ClearableReflectBindings : public VirtualReflectManyBindings {
public:
    // Releases the bindings last first; each one leaves its source.
    void clear() {
        while (!mBindings.empty())
            mBindings.pop_back();
    }
};

// Selects, in the named list data source, the item whose index the named
// legacy data source (a TypedDataSource<short>) holds, whenever that value
// changes. One-way: the list's selection is never written back.
class LegacyDataSourceLinker {
public:
    LegacyDataSourceLinker() = default;
    LegacyDataSourceLinker(const LegacyDataSourceLinker&) = delete;
    LegacyDataSourceLinker& operator=(const LegacyDataSourceLinker&) = delete;

    // Forgets the old link, stores the names and listens to the legacy source.
    void legacy_link(const std::wstring& dataSourceName, const std::wstring& legacyName);
    // Empties both names and lets go of the legacy source.
    void reset();
    // Binds to the legacy source found under the legacy name (the full
    // lookup); nothing when there is none. The current value is not applied.
    void initialize();
    // The legacy value changed: the list found under the data-source name
    // selects that index (a negative or too large one selects nothing).
    void onLegacyChanged(const IDataSource* source);

    const std::wstring& dataSourceName() const { return mDataSourceName; }
    const std::wstring& legacyName() const { return mLegacyName; }
    std::size_t bindingCount() const { return mBindings.bindingCount(); }

private:
    std::wstring mDataSourceName;
    std::wstring mLegacyName;
    ClearableReflectBindings mBindings;
};

// A new linker of the list named dataSourceName to the legacy source named
// legacyName; never empty.
std::shared_ptr<LegacyDataSourceLinker> createLegacyLinker(const std::wstring& dataSourceName,
                                                           const std::wstring& legacyName);

namespace LegacyLinks {

// How reading a link file went.
enum class FileStatus {
    kRead,      // well-formed; one linker per link element
    kNoFolder,  // the framework's "data-sources" folder does not exist
    kMissing,   // no file at the path
    kMalformed, // not well-formed XML (or not readable)
    kNoLinks,   // well-formed, but its document element has no children
};

// The link file's path: the "data-sources" folder, "/", "legacy.links.xml";
// empty when the folder does not exist.
std::string path();

// One linker per "legacy-data-source-link" child of the document element, in
// document order (attributes "data-source" and "legacy", missing ones read as
// empty); none when the file is missing or malformed. status tells which.
std::vector<std::shared_ptr<LegacyDataSourceLinker>> load(const std::string& path,
                                                          FileStatus& status);

// The registry's loader: reads path(), notes how that went (lastStatus) and
// writes a debug trace when the file could not be used.
std::vector<std::shared_ptr<LegacyDataSourceLinker>> loadForRegistry();
FileStatus lastStatus();

} // namespace LegacyLinks

} // namespace Zantiq::Orvella::DataBinding
