// The image plug-ins of other makers as the rest of the program sees them:
// a host that registers the plug-in modules, an iterator over the
// registered plug-ins of chosen kinds, and one object per plug-in that
// describes it and runs it on a document. The menus and the filter script
// line go through these; the records, parameter blocks and callbacks stay
// inside the host.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Plugins::Host {

struct sPluginInfo;

inline constexpr int32_t kImageHostUnsupported = int32_t(0x80010006);

// What a plug-in object tells about itself.
struct APIPSPluginInfo {
    uint32_t kindMask = 0; // kImageAcquire, kImageExport, kImageFilter; formats 2, 4 or 6
    std::string menuName;
    std::string category; // empty when the plug-in names none
};

// One registered plug-in. The record belongs to the plug-in list.
class TPSPlugin {
public:
    explicit TPSPlugin(sPluginInfo* record) : mRecord(record) {}
    sPluginInfo* record() const { return mRecord; }

    int32_t GetInfo(APIPSPluginInfo& info) const;
    int32_t SetParam(void*) { return kImageHostUnsupported; }
    int32_t GetParam(void*&) { return kImageHostUnsupported; }
    int32_t CanIOpenFile(const std::string&) { return kImageHostUnsupported; }
    int32_t DoSaveOptions(Picture::canvas*) { return 0; }
    // A format plug-in's file types: its read types and read extensions
    // (each at most 8; the arrays must hold 8) and the type it saves.
    // Any other kind answers kImageHostUnsupported and changes nothing.
    int32_t GetFileTypes(uint32_t& saveType, uint32_t* readTypes, uint32_t& readTypeCount, uint32_t* readExtensions,
                         uint32_t& readExtensionCount) const;
    // The filter on the document's current layer or canvas; `parameters`
    // null for a menu run (the plug-in may ask), else the recorded bytes.
    int32_t DoFilter(Picture::canvas* document, const std::vector<uint8_t>* parameters);
    // The acquired image opens as a new document, named as a new document
    // is; `document` is left as it was.
    int32_t DoAcquire(Picture::canvas*& document);
    int32_t DoExport(Picture::canvas* document);

private:
    sPluginInfo* mRecord;
};

// Walks the registered plug-ins whose kind mask shares a bit with `mask`,
// in registration order; disabled ones included. First before Next.
class TPSPluginIterator {
public:
    explicit TPSPluginIterator(uint32_t mask) : mMask(mask) {}
    int32_t First(std::unique_ptr<TPSPlugin>& out);
    int32_t Next(std::unique_ptr<TPSPlugin>& out);
    bool More() const { return mCurrent != nullptr; }

private:
    void seek(std::unique_ptr<TPSPlugin>& out);
    uint32_t mMask;
    sPluginInfo* mCurrent = nullptr;
    uint32_t mIndex = 0; // the position to look at next
};

// The one host: its state is the process-wide plug-in list.
class TPSPluginHost {
public:
    // Registers the modules of `paths`; 0 when every one registered a plug-in.
    int32_t LoadPlugins(const std::vector<std::string>& paths, int mask);
    int32_t GetPluginIter(std::unique_ptr<TPSPluginIterator>& out, int mask);
};
// The name an acquired document gets. The program registers its own (the
// next "Untitled-N" of its new documents); the default numbers by itself.
class IAcquiredDocumentNames {
public:
    virtual ~IAcquiredDocumentNames() = default;
    virtual std::string newDocumentName() = 0;
    static void set(IAcquiredDocumentNames* names);
    static IAcquiredDocumentNames& get();
};

struct AI_plugin_instance;

// Where an export of the program's own plug-ins writes: the program asks
// in its save panel; the default has nobody to ask (no path).
class IExportSavePanel {
public:
    virtual ~IExportSavePanel() = default;
    // The chosen path, starting from `suggested`; empty when cancelled.
    virtual std::string chooseExportPath(const std::string& suggested) = 0;
    static void set(IExportSavePanel* panel);
    static IExportSavePanel& get();
};

// Exports the current document through one of the program's own export
// formats: the save panel (suggesting the document's name with the
// format's ending), then the format's plug-in. 'DOC?' without a document,
// 'STOP' when the panel was cancelled, else the plug-in's result; a
// failure other than a cancel is shown as an alert.
int32_t invoke_AIexport(AI_plugin_instance* format, Picture::canvas* document);

} // namespace Zantiq::Orvella::Plugins::Host
