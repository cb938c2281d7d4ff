// Running a registered image plug-in of another maker: the frame every run
// passes through (match the record to the kind, open its code, call its
// entry once per selector, close the code, map the result), the lookups,
// and the three runs: a filter on the current layer or canvas, an
// acquisition that opens a new document, an export of the current one.
//
// A plug-in only ever works on copies: a filter's output reaches the layer
// when the whole run succeeded, and any failure or abort reverts the one
// undo step the run opened and is shown as an alert.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture_forward.h"
#include "plugins/host/image_plugin_registry.h"
#include "plugins/host/orvella_image_records.h"

namespace Zantiq::Orvella::Plugins::Host {

using ePlugintype = uint32_t;    // OIP_KIND_*
using ePluginsubtype = uint32_t; // 0 any, 'Read', 'Save'
inline constexpr ePluginsubtype kSubtypeRead = OIP_CODE('R', 'e', 'a', 'd');
inline constexpr ePluginsubtype kSubtypeSave = OIP_CODE('S', 'a', 'v', 'e');

inline constexpr int32_t kImageRunCancelled = int32_t(0x80010080);
inline constexpr int32_t kImageRunNotFound = int32_t(0x80010001);
inline constexpr int32_t kImageRunModeRefused = int32_t(0x80010006);
// The undo code of a filter run.
inline constexpr short kImageFilterUndoCode = 77;

// ---- lookups
bool plugin_matches(const sPluginInfo& record, ePlugintype kind, ePluginsubtype subtype);
// From position `index` on: the first match, `index` left on it.
bool GetNext_PluginInFo(ePlugintype kind, ePluginsubtype subtype, int& index, sPluginInfo*& found);
// By menu name, then by module file name (without folder), ignoring case.
int Get_PluginInfo_Given_Pluginname(const std::string& name, ePlugintype kind, ePluginsubtype subtype,
                                    sPluginInfo*& found);
void ClearPlugin_AlreadyTriedThisOne_Flags();

// ---- the frame
int32_t PreparePluginForExecution(sPluginInfo* record, ePlugintype kind, ePluginsubtype subtype);
void DoPlugIn(sPluginInfo* record, int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);
int32_t ReleasePlugin(sPluginInfo* record, ePluginsubtype subtype, int32_t result);
// The two host messages, through the program's alert log when alerts are off.
void Display_PSHostErrorMessage(int32_t code);
// The message a failed run shows; empty for success and for a cancel.
std::string image_run_failure_text(const sPluginInfo& record, int32_t status);

// ---- the runs. Each returns 0 or the failure; the caller shows failures.
// `parameters` from a script: the recorded parameter bytes, and no
// parameters dialog (null: a menu run, which asks the plug-in first).
int32_t DoFilter(sPluginInfo* plugin, Picture::canvas* document, const std::vector<uint8_t>* parameters);
int32_t DoAcquire(sPluginInfo* plugin, Picture::canvas*& made);
int32_t DoExport(sPluginInfo* plugin, Picture::canvas* document);

// What a successful filter run records for scripts: its category, name and
// parameter bytes. The script side registers it; the default keeps nothing.
class IImageFilterRecorder {
public:
    virtual ~IImageFilterRecorder() = default;
    virtual void record(const std::string& category, const std::string& name, const std::vector<uint8_t>& parameters) = 0;
    static void set(IImageFilterRecorder* recorder);
    static IImageFilterRecorder& get();
};

// The filter case for a target with or without transparency, protected
// transparency and a selection.
int16_t Get_FilterCase(bool layer, bool preserve, bool selection);

} // namespace Zantiq::Orvella::Plugins::Host

namespace Zantiq::Orvella::Plugins::Host {

enum class ImagePluginQueue { kAcquire = 0, kExport = 1, kFilter = 2 };
// Runs item `item` (from 1, counting the entries shown in the menu) of the
// acquire or export list, or of filter group `menu` - 60; `parameters` as
// for DoFilter. An item outside its list, an unknown kind or group runs
// nothing and answers 1; `ran` names the plug-in that ran, if one did.
int32_t invoke_plugin(int kind, int item, int menu, const std::vector<uint8_t>* parameters, sPluginInfo** ran);

} // namespace Zantiq::Orvella::Plugins::Host
