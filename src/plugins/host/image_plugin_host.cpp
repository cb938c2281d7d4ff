// The host, iterator and plug-in objects of the image plug-ins.
#include "plugins/host/image_plugin_host.h"

#include <algorithm>

#include "document/documents.h"
#include "picture/canvas.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/plugin_file_formats.h"
#include "plugins/host/plugin_registry.h"
#include "resources/alerts.h"
#include "plugins/host/image_plugin_registry.h"
#include "plugins/host/image_plugin_run.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Presents registered image plug-ins as small objects and holds two services the program can
// replace: document naming and the export panel. The host passes module paths to the registration
// code and makes iterators over the shared plug-in list. An iterator wraps the matching record it
// reaches in a new TPSPlugin, which borrows that record and forwards runs to free functions.
// Exports through the program's own formats go another way: suggested name, save panel, then the
// format, with an alert on failure.
class NumberedNames final : public IAcquiredDocumentNames {
public:
    std::string newDocumentName() override { return Document::get_untitled_name(); }
};
IAcquiredDocumentNames* gNames = nullptr;

class NoSavePanel final : public IExportSavePanel {
public:
    // An empty path counts as a cancel, so while no panel is set invoke_AIexport ends with
    // kXqzUserCancelled and shows no alert.
    std::string chooseExportPath(const std::string&) override { return {}; }
};
IExportSavePanel* gSavePanel = nullptr;

// A stored count as far as the record's table reaches.
uint32_t table_count(int32_t count) { return uint32_t(std::clamp(count, 0, 8)); }

bool is_blank_type(uint32_t type) {
    return type == 0 || type == OIP_CODE(' ', ' ', ' ', ' ') || type == OIP_CODE('?', '?', '?', '?');
}

} // namespace

// Keeps the bare pointer without owning it, so the object must outlive its use here; null brings
// the default back.
void IAcquiredDocumentNames::set(IAcquiredDocumentNames* names) { gNames = names; }
IAcquiredDocumentNames& IAcquiredDocumentNames::get() {
    static NumberedNames numbered;
    return gNames != nullptr ? *gNames : numbered;
}

void IExportSavePanel::set(IExportSavePanel* panel) { gSavePanel = panel; }
IExportSavePanel& IExportSavePanel::get() {
    static NoSavePanel nobody;
    return gSavePanel != nullptr ? *gSavePanel : nobody;
}

int32_t invoke_AIexport(AI_plugin_instance* format, Picture::canvas* document) {
    if (format == nullptr) return kXqzBadParameter;
    if (document == nullptr) return kXqzNoDocument;
    std::string suggested = document->name.GetUTF8() != nullptr ? document->name.GetUTF8() : "";
    if (suggested.empty()) suggested = "Untitled";
    if (const std::string ending = ending_of_file_type(format->file_type); !ending.empty()) {
        // Only the last ending is swapped: for "tif", "a.b.psd" becomes "a.b.tif". A dot at
        // position 0 stays, so ".scan" becomes ".scan.tif".
        const size_t dot = suggested.find_last_of('.');
        if (dot != std::string::npos && dot > 0) suggested.erase(dot);
        suggested += "." + ending;
    }
    const std::string path = IExportSavePanel::get().chooseExportPath(suggested);
    if (path.empty()) return kXqzUserCancelled;
    const int32_t result = invoke_AIexport_to(format, path);
    if (result != kXqzNoError && result != kXqzUserCancelled)
        error(("The plug-in \"" + utf8_of(format->name) + "\" could not export to " + path + " (error " +
               plugin_result_text(result) + ").")
                  .c_str());
    return result;
}

int32_t TPSPlugin::GetInfo(APIPSPluginInfo& info) const {
    info.kindMask = uint32_t(mRecord->kindMask);
    info.menuName = mRecord->menuName;
    info.category = mRecord->category;
    return 0;
}

int32_t TPSPlugin::GetFileTypes(uint32_t& saveType, uint32_t* readTypes, uint32_t& readTypeCount,
                                uint32_t* readExtensions, uint32_t& readExtensionCount) const {
    if (mRecord->kind != OIP_KIND_FORMAT || readTypes == nullptr || readExtensions == nullptr)
        return kImageHostUnsupported;
    // Clamped to 0 to 8, the reach of the record's table: a stored -1 copies nothing, a stored 12
    // copies eight.
    readTypeCount = table_count(mRecord->readTypeCount);
    std::copy(mRecord->readTypes, mRecord->readTypes + readTypeCount, readTypes);
    readExtensionCount = table_count(mRecord->readExtensionCount);
    std::copy(mRecord->readExtensions, mRecord->readExtensions + readExtensionCount, readExtensions);
    saveType = mRecord->writeType;
    if (is_blank_type(saveType)) saveType = readTypeCount > 0 ? readTypes[0] : readExtensions[0];
    return 0;
}

int32_t TPSPlugin::DoFilter(Picture::canvas* document, const std::vector<uint8_t>* parameters) {
    // The qualified name reaches the free function; a bare DoFilter would find this member first.
    return Plugins::Host::DoFilter(mRecord, document, parameters);
}

int32_t TPSPlugin::DoAcquire(Picture::canvas*&) {
    // The new canvas is received here and not passed on, so only the result code reaches the
    // caller.
    Picture::canvas* made = nullptr;
    return Plugins::Host::DoAcquire(mRecord, made);
}

int32_t TPSPlugin::DoExport(Picture::canvas* document) { return Plugins::Host::DoExport(mRecord, document); }

// Takes the next record whose kind mask shares a bit with mMask: a kind mask of 6 matches a mask
// of 2 or of 4. With none left, out and mCurrent are both null.
void TPSPluginIterator::seek(std::unique_ptr<TPSPlugin>& out) {
    const auto& list = image_plugin_list().aPluginInfoArrayBase;
    mCurrent = nullptr;
    out.reset();
    for (; mIndex < list.size(); ++mIndex) {
        sPluginInfo* record = list[mIndex].get();
        if ((uint32_t(record->kindMask) & mMask) == 0) continue;
        mCurrent = record;
        // Stepped past the match before returning, or the following seek would find the same
        // record again.
        ++mIndex;
        out = std::make_unique<TPSPlugin>(record);
        return;
    }
}

int32_t TPSPluginIterator::First(std::unique_ptr<TPSPlugin>& out) {
    mIndex = 0;
    seek(out);
    return 0;
}

// mCurrent is also null before First, so Next gives nothing then.
int32_t TPSPluginIterator::Next(std::unique_ptr<TPSPlugin>& out) {
    // Past the end stays past the end.
    if (mCurrent == nullptr) {
        out.reset();
        return 0;
    }
    seek(out);
    return 0;
}

int32_t TPSPluginHost::LoadPlugins(const std::vector<std::string>& paths, int mask) {
    return RegisterPluginsInAnArrayOfFiles(paths, mask);
}

int32_t TPSPluginHost::GetPluginIter(std::unique_ptr<TPSPluginIterator>& out, int mask) {
    // A new iterator stands on no record: More is false until First has found one.
    out = std::make_unique<TPSPluginIterator>(uint32_t(mask));
    return 0;
}

} // namespace Zantiq::Orvella::Plugins::Host
