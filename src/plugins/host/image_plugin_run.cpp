// The run frame and the filter, acquire and export runs of image plug-ins.
#include "plugins/host/image_plugin_run.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "plugins/host/host_services.h"
#include "plugins/host/image_callbacks.h"
#include "plugins/host/image_plugin_host.h"
#include "plugins/host/image_run_state.h"
#include "plugins/host/image_strips.h"
#include "plugins/host/pixel_copy.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// What the running plug-in's progress and abort test record.
// The state of the run going on, kept by the host's services.
ImageRunState& image_run() { return *host_services().image_run; }

class NoRecorder final : public IImageFilterRecorder {
public:
    void record(const std::string&, const std::string&, const std::vector<uint8_t>&) override {}
};
IImageFilterRecorder* gRecorder = nullptr;

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A run's status is the plug-in's 16-bit result type.
int32_t run_status(int32_t status) { return int16_t(uint16_t(uint32_t(status) & 0xFFFFu)); }

bool empty_rect(const OrvRect16& r) { return r.bottom <= r.top || r.right <= r.left; }

// The image info and strip state a run starts from.
void prepare_image_info(ImageInfo& info) {
    info.entireImage.mode = -1;
    info.stripBuffer.mode = -1;
    info.backgroundColor = 0xFFFFFF;
    clear_ImageInfo(&info);
    sEntireImageInfo& e = info.entireImage;
    e.mode = kOrvImageModeRGB;
    e.bitsPerPixel = 32;
    e.planes = 4;
    e.depth = 8;
    e.colBytes = 4;
    e.planeBytes = 1;
    Set_colorCodes_To_Unity(e.colorCodes);
}

// Describes a packed 8-bit buffer of `n` planes over `r` and lists planes
// lo..hi (with `pre` and `post` fill planes when `absolute`).
void describe_strip(ImageInfo& info, const OrvRect16& r, int lo, int hi, int pre, int post, bool absolute,
                    bool roundRows) {
    sEntireImageInfo& b = info.stripBuffer;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int planes = std::max(0, hi - lo + 1) + std::max(0, pre) + std::max(0, post);
    b.width = width;
    b.height = height;
    b.bounds[0] = r.top, b.bounds[1] = r.left, b.bounds[2] = r.bottom, b.bounds[3] = r.right;
    b.mode = kOrvImageModeRGB;
    b.depth = 8;
    b.planeBytes = 1;
    b.colBytes = b.planes = planes;
    b.bitsPerPixel = 8 * planes;
    b.rowBytes = roundRows ? (width * planes + 3) & ~3 : width * planes;
    sPlanesList& list = info.planesList;
    list = sPlanesList{};
    const auto add = [&](int plane) {
        if (list.count < 16) {
            b.colorCodes[list.count] = int16_t(plane);
            list.plane[list.count++] = int16_t(plane);
        }
    };
    if (absolute)
        for (int i = 0; i < pre; ++i) add(kOrvImageFillPlane);
    for (int p = lo; p <= hi; ++p)
        if (p < 16) add(p);
    if (absolute)
        for (int i = 0; i < post; ++i) add(kOrvImageFillPlane);
}

// ---- the filter run's state (one run at a time)

// The procedures every kind's record carries, for the running plug-in.
template <class Record> void set_host_procedures(Record& r) {
    ImageRunState& run = image_run();
    r.abortProc = NewAbortProc(&run.progress);
    r.progressProc = NewProgressProc(&run.progress);
    r.hostSig = GetHostSig();
    r.hostProc = NewHostProc(&run.progress);
    r.processEvent = NewProcessEventProc(&run.progress);
    r.displayPixels = NewDisplayPixelsProc(&run.progress);
    Prep_bufferProcS(&run.progress, run.buffer_procs);
    Prep_HandleProcS(&run.progress, run.handle_procs);
    r.bufferProcs = &run.buffer_procs;
    r.handleProcs = &run.handle_procs;
}

void set_planes(int16_t* five, int layer, int transparency, int nonLayer) {
    five[0] = int16_t(layer), five[1] = int16_t(transparency), five[2] = 0, five[3] = 0, five[4] = int16_t(nonLayer);
}

// The layout of the case served: the computed case, or its fallback when
// the plug-in's handling byte for it is 0 (case 1 is always served).
void set_layer_info(ImageInfo* image, const uint8_t* handling) {
    OrvFilterRecord& r = image_run().filter;
    int served = r.filterCase;
    for (int guard = 0; guard < 8 && served != 1; ++guard) {
        if (served >= 1 && served <= 7 && handling != nullptr && handling[served] != 0) break;
        static const int kFallback[8] = {1, 1, 1, 1, 6, 7, 2, 6};
        served = served >= 1 && served <= 7 ? kFallback[served] : 1;
    }
    const OrvRect16 whole{0, 0, r.imageSize.v, r.imageSize.h};
    const OrvRect16 bounds{int16_t(image->filterBounds[0]), int16_t(image->filterBounds[1]),
                           int16_t(image->filterBounds[2]), int16_t(image->filterBounds[3])};
    const bool withSelection = served == 2 || served == 5 || served == 7;
    r.filterRect = withSelection ? bounds : whole;
    r.floatCoord = withSelection ? OrvPoint16{bounds.top, bounds.left} : OrvPoint16{0, 0};
    int16_t* in = &r.inLayerPlanes;
    int16_t* out = &r.outLayerPlanes;
    int16_t* abs = &r.absLayerPlanes;
    if (served <= 2) {
        set_planes(in, 0, 0, 3), set_planes(out, 0, 0, 3), set_planes(abs, 0, 0, 3);
        r.planes = 3;
    } else {
        set_planes(in, 3, 1, 0), set_planes(abs, 3, 1, 0);
        if (served <= 5) set_planes(out, 3, 1, 0);
        else set_planes(out, 0, 0, 3);
        r.planes = served <= 5 ? 4 : 3;
    }
    r.outTileHeight = r.outTileWidth = 240;
}

int16_t my_Filter_AdvanceState() {
    OrvFilterRecord& r = image_run().filter;
    ImageInfo* image = image_run().filter_image;
    if (image == nullptr) return int16_t(kOrvImageFailed & 0xFFFF);
    int32_t status = 0;
    if (image_run().pending_data) {
        image_run().pending_data = false;
        image->stripBuffer = image_run().pending_buffer;
        image->planesList = image_run().pending_planes;
        image->isReading = false;
        status = image->readOrWriteStrip(image);
        set_layer_info(image, image_run().out_handling);
        if (status != 0) return int16_t(run_status(status));
    }
    const auto request = [&](const OrvRect16& rect, int lo, int hi, int pre, int post, int slot) {
        describe_strip(*image, rect, lo, hi, pre, post, r.wantsAbsolute != 0, true);
        image->entireImage.dummyPlaneValue = image->stripBuffer.dummyPlaneValue = r.dummyPlaneValue;
        image->entireImage.slot = image->stripBuffer.slot = slot;
        image->isReading = true;
        return image->readOrWriteStrip(image);
    };
    if (!empty_rect(r.inRect)) {
        status = request(r.inRect, r.inLoPlane, r.inHiPlane, r.inPreDummyPlanes, r.inPostDummyPlanes,
                         kOrvImageSlotInput);
        if (status == 0) {
            r.inData = image->stripBuffer.baseAddr;
            r.inRowBytes = image->stripBuffer.rowBytes;
            r.inColumnBytes = image->stripBuffer.colBytes;
            r.inPlaneBytes = image->stripBuffer.planeBytes;
        }
        set_layer_info(image, image_run().in_handling);
        if (status != 0) return int16_t(run_status(status));
    }
    if (!empty_rect(r.outRect)) {
        status = request(r.outRect, r.outLoPlane, r.outHiPlane, r.outPreDummyPlanes, r.outPostDummyPlanes,
                         kOrvImageSlotOutput);
        if (status == 0) {
            image_run().pending_data = true;
            r.outData = image->stripBuffer.baseAddr;
            r.outRowBytes = image->stripBuffer.rowBytes;
            r.outColumnBytes = image->stripBuffer.colBytes;
            r.outPlaneBytes = image->stripBuffer.planeBytes;
            image_run().pending_buffer = image->stripBuffer;
            image_run().pending_planes = image->planesList;
            if (r.wantsAbsolute != 0) {
                // Only the real planes go back; the fill planes stay the plug-in's.
                sPlanesList own{};
                for (int p = r.outLoPlane; p <= r.outHiPlane && own.count < 16; ++p)
                    if (p < 16) own.plane[own.count++] = int16_t(p);
                image_run().pending_planes = own;
            }
        }
        set_layer_info(image, image_run().in_handling);
        if (status != 0) return int16_t(run_status(status));
    }
    if (r.haveMask != 0 && !empty_rect(r.maskRect)) {
        describe_strip(*image, r.maskRect, 0, 0, 0, 0, false, true);
        image->stripBuffer.mode = kOrvImageModeGrayscale;
        image->entireImage.slot = image->stripBuffer.slot = kOrvImageSlotMask;
        image->isReading = true;
        status = image->readOrWriteStrip(image);
        if (status == 0) {
            r.maskData = image->stripBuffer.baseAddr;
            r.maskRowBytes = image->stripBuffer.rowBytes;
        }
        set_layer_info(image, image_run().in_handling);
    }
    return int16_t(run_status(status));
}

int32_t ExecutePSFilterPlugin(sPluginInfo* plugin, ImageInfo* image, bool* applyMask,
                              const std::vector<uint8_t>* parameters) {
    image_run().filter_plugin = plugin;
    image_run().filter_image = image;
    image_run().pending_data = false;
    OrvFilterRecord& r = image_run().filter;
    r = OrvFilterRecord{};
    set_host_procedures(r);
    r.imageSize = r.wholeSize = OrvPoint16{int16_t(image->entireImage.height), int16_t(image->entireImage.width)};
    r.planes = 4;
    for (int k = 0; k < 3; ++k) {
        const unsigned shift = unsigned(16 - 8 * k);
        r.foreColor[k] = uint8_t(image->foregroundColor >> shift);
        r.backColor[k] = uint8_t(image->backgroundColor >> shift);
        r.foreground[k] = uint16_t(r.foreColor[k] * 257);
        r.background[k] = uint16_t(r.backColor[k] * 257);
    }
    r.maxSpace = int32_t(std::min<uint32_t>(GetAmountOfMemoryAvailableForPluginToUse(), 0x7FFFFFFF));
    r.haveMask = image->hasSelection;
    r.autoMask = image->hasSelection || image->useFilterBounds;
    r.colorServices = NewColorServicesProc(&image_run().progress);
    r.imageMode = int16_t(image->entireImage.mode);
    r.imageHRes = image->entireImage.hRes;
    r.imageVRes = image->entireImage.vRes;
    r.platformData = &image_run().platform_data;
    r.supportsDummyChannels = r.supportsAbsolute = r.cannotUndo = 1;
    r.dummyPlaneValue = -1;
    r.advanceState = &my_Filter_AdvanceState;
    r.filterCase = Get_FilterCase(image->layerHasTransparency, image->transparencyProtected, image->hasSelection);
    image_run().in_handling = plugin->inputHandling;
    image_run().out_handling = plugin->outputHandling;
    set_layer_info(image, image_run().in_handling);

    // The parameter block lives in a handle of the handle suite for the run.
    const std::vector<uint8_t>& bytes = parameters != nullptr ? *parameters : plugin->parameters;
    if (parameters != nullptr || !bytes.empty()) {
        r.parameters = my_NewPIHandleProc(int32_t(bytes.size()));
        if (r.parameters != nullptr && !bytes.empty()) std::memcpy(*r.parameters, bytes.data(), bytes.size());
    }
    intptr_t data = 0;
    int16_t result = 0;
    const auto call = [&](int16_t selector) { DoPlugIn(plugin, selector, &r, &data, &result); };
    const auto keep_parameters = [&] {
        if (r.parameters == nullptr) return;
        const int32_t size = my_GetPIHandleSizeProc(r.parameters);
        plugin->parameters.assign(reinterpret_cast<uint8_t*>(*r.parameters),
                                  reinterpret_cast<uint8_t*>(*r.parameters) + std::max(0, size));
        my_DisposePIHandleProc(r.parameters);
        r.parameters = nullptr;
    };
    const auto end = [&](int32_t status) {
        keep_parameters();
        if (status == kOrvUserCanceledErr) status = 128;
        return run_status(status);
    };
    if (parameters == nullptr) {
        call(kOrvFilterSelectorParameters);
        if (result != 0) return end(result);
    }
    set_layer_info(image, image_run().in_handling);
    call(kOrvFilterSelectorPrepare);
    set_layer_info(image, image_run().in_handling);
    if (result != 0) return end(result);
    (void)image->lastCallBeforeStripLoop(image);
    FreeMemoryForPluginToUse(unsigned(std::max(0, r.bufferSpace)));
    r.maxSpace = int32_t(std::min<uint32_t>(GetAmountOfMemoryAvailableForPluginToUse(), 0x7FFFFFFF));
    image_run().pending_data = false;
    call(kOrvFilterSelectorStart);
    set_layer_info(image, image_run().in_handling);
    if (result != 0) return end(result);
    ProgressMeterCleanup(&image_run().progress);
    int32_t status = 0;
    while (status == 0) {
        if (empty_rect(r.inRect) && empty_rect(r.outRect) && empty_rect(r.maskRect)) break;
        status = my_Filter_AdvanceState();
        if (status != 0) break;
        call(kOrvFilterSelectorContinue);
        status = result;
        set_layer_info(image, image_run().in_handling);
        if (image_run().progress.userAborted && status == 0) status = kOrvImageUserAborted;
    }
    if (status == 0) status = my_Filter_AdvanceState();
    result = int16_t(status);
    call(kOrvFilterSelectorFinish);
    if (status == 0) status = result;
    *applyMask = r.autoMask != 0 && !(r.filterCase >= 1 && r.filterCase <= 7 && plugin->writesOutsideSelection[r.filterCase]);
    status = image->firstCallAfterStripLoop(image, run_status(status));
    return end(status);
}

} // namespace

void IImageFilterRecorder::set(IImageFilterRecorder* recorder) { gRecorder = recorder; }
IImageFilterRecorder& IImageFilterRecorder::get() {
    static NoRecorder none;
    return gRecorder != nullptr ? *gRecorder : none;
}

int16_t Get_FilterCase(bool layer, bool preserve, bool selection) {
    if (!layer) return selection ? kOrvFilterCaseFlatImageWithSelection : kOrvFilterCaseFlatImageNoSelection;
    if (!preserve)
        return selection ? kOrvFilterCaseEditableTransparencyWithSelection : kOrvFilterCaseEditableTransparencyNoSelection;
    return selection ? kOrvFilterCaseProtectedTransparencyWithSelection : kOrvFilterCaseProtectedTransparencyNoSelection;
}

bool plugin_matches(const sPluginInfo& record, ePlugintype kind, ePluginsubtype subtype) {
    if (!record.usable || record.kind != kind) return false;
    if (subtype == 0) return true;
    if (subtype == kSubtypeRead) return record.canRead;
    if (subtype == kSubtypeSave) return record.canWrite;
    return false;
}

bool GetNext_PluginInFo(ePlugintype kind, ePluginsubtype subtype, int& index, sPluginInfo*& found) {
    auto& all = image_plugin_list().aPluginInfoArrayBase;
    for (; index >= 0 && size_t(index) < all.size(); ++index)
        if (plugin_matches(*all[size_t(index)], kind, subtype)) {
            found = all[size_t(index)].get();
            return true;
        }
    return false;
}

int Get_PluginInfo_Given_Pluginname(const std::string& name, ePlugintype kind, ePluginsubtype subtype,
                                    sPluginInfo*& found) {
    const std::string wanted = lower(name);
    auto& all = image_plugin_list().aPluginInfoArrayBase;
    for (int pass = 0; pass < 2; ++pass)
        for (auto& record : all)
            if (plugin_matches(*record, kind, subtype) &&
                lower(pass == 0 ? record->menuName : file_name_of(record->fullPath)) == wanted) {
                found = record.get();
                return 0;
            }
    return kImageRunNotFound;
}

void ClearPlugin_AlreadyTriedThisOne_Flags() {
    for (auto& record : image_plugin_list().aPluginInfoArrayBase)
        if (record->usable) record->alreadyTried = false;
}

int32_t PreparePluginForExecution(sPluginInfo* record, ePlugintype kind, ePluginsubtype subtype) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (record == nullptr || !plugin_matches(*record, kind, subtype)) return kImageRunNotFound;
    record->alreadyTried = true;
    gFailedHostProc = false;
    record->loadCount += 1;
    image_run().progress = ImagePluginProgress{};
    if (!record->hasBundleCode) {
        record->userAborted = false;
        return 0;
    }
    std::string why;
    if (!open_image_plugin_code(*record, why)) {
        ProgressMeterCleanup(&image_run().progress);
        ReleaseOwnershipOfProgressMeter(&image_run().progress);
        // Disabled until the program quits.
        record->usable = false;
        return kImageRunNotFound;
    }
    record->userAborted = false;
    return 0;
}

void DoPlugIn(sPluginInfo* record, int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result) {
    if (record == nullptr || !record->usable) {
        *result = 1;
        return;
    }
    *result = 0;
    if (record->hasBundleCode && record->bundle != nullptr && record->entryPoint != nullptr)
        record->entryPoint(selector, parameterBlock, data, result);
    else
        *result = 1;
}

int32_t ReleasePlugin(sPluginInfo* record, ePluginsubtype, int32_t result) {
    if (record == nullptr) return 0;
    if (record->bundle != nullptr) close_image_plugin_code(*record);
    record->userAborted = record->userAborted || image_run().progress.userAborted;
    ProgressMeterCleanup(&image_run().progress);
    ReleaseOwnershipOfProgressMeter(&image_run().progress);
    if (result == 0) record->cleanReleaseCount += 1;
    if ((gFailedHostProc || result == kOrvPlugInHostInsufficient) && record->kind != OIP_KIND_FORMAT)
        Display_PSHostErrorMessage(kOrvPlugInHostInsufficient);
    return record->userAborted ? kImageRunCancelled : result;
}

void Display_PSHostErrorMessage(int32_t code) {
    error(code == kOrvPlugInHostInsufficient ? "This plug-in requires a host this program is not to run."
                                             : "An error occurred while running plug-in.");
}

std::string image_run_failure_text(const sPluginInfo& record, int32_t status) {
    if (status == 0 || status == 128 || status == kImageRunCancelled) return {};
    char code[16];
    if (status < -32768) std::snprintf(code, sizeof code, "0x%08X", unsigned(status));
    else std::snprintf(code, sizeof code, "%d", int(status));
    return "The plug-in \"" + record.menuName + "\" could not finish (error " + code + "); nothing was changed.";
}

int32_t DoFilter(sPluginInfo* plugin, Picture::canvas* c, const std::vector<uint8_t>* parameters) {
    ORVELLA_ASSERT_MAIN_THREAD();
    progress_kind = 61;
    if (plugin == nullptr || c == nullptr || !c->pixel_db.valid()) return -1;
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    const bool selected = selections.is_selection_effect(c);
    Picture::picture* target = c;
    Picture::layer* onLayer = nullptr;
    if (c->selected_cruiser != nullptr && c->selected_cruiser != c) {
        onLayer = dynamic_cast<Picture::layer*>(c->selected_cruiser);
        // Only image layers with pixels of their own take a filter.
        if (onLayer == nullptr || onLayer->kind != Picture::kCruiserImage || !onLayer->pixel_db.valid()) return -1;
        target = onLayer;
    }
    c->startMetaUndo(kImageFilterUndoCode, 0);
    Rect whole{0, 0, target->height, target->width};
    const bool opened = onLayer != nullptr ? save_floating_for_undo(c, onLayer, &whole, kImageFilterUndoCode)
                                           : save_for_undo(c, &whole, kImageFilterUndoCode);
    if (!opened) {
        c->finalizeMetaUndo(false);
        return -1;
    }
    ImageInfo image;
    StripState state;
    prepare_image_info(image);
    FilterStrips_FromImage__ConstructoR(&image, &state);
    state.picture = c;
    state.inputImage = target->pixel_db;
    state.outputImage = target->pixel_db;
    int32_t status = image.lastCallBeforePlugin(&image);
    if (status == 0) status = PreparePluginForExecution(plugin, OIP_KIND_FILTER, 0);
    if (status == 0) {
        image.entireImage.width = c->width;
        image.entireImage.height = c->height;
        image.entireImage.hRes = image.entireImage.vRes = int32_t(double(c->resolution) * 65536.0 + 0.5);
        const Rect area = selected ? c->effect_rect : Rect{0, 0, c->height, c->width};
        image.filterBounds[0] = area.top, image.filterBounds[1] = area.left;
        image.filterBounds[2] = area.bottom, image.filterBounds[3] = area.right;
        image.hasSelection = selected;
        image.useFilterBounds = !selected && onLayer != nullptr;
        image.layerHasTransparency = onLayer != nullptr;
        image.foregroundColor = 0x000000;
        image.backgroundColor = 0xFFFFFF;
        bool applyMask = false;
        status = ExecutePSFilterPlugin(plugin, &image, &applyMask, parameters);
        if (status == 0) {
            Picture::canvas* out = nullptr;
            status = image.handOverImage(&image, out);
        }
        status = ReleasePlugin(plugin, 0, status);
    }
    image.destroyStrips(&image);
    image_run().filter_image = nullptr;
    Picture::done_with_undo();
    c->finalizeMetaUndo(status == 0);
    if (status == 0) c->changes = true;
    inval_picture_rect(c, nullptr);
    if (status == 0) IImageFilterRecorder::get().record(plugin->category, plugin->menuName, plugin->parameters);
    return status;
}

// ---- acquire
namespace {

void acquire_layout(ImageInfo& image) {
    const OrvAcquireRecord& r = image_run().acquire;
    sEntireImageInfo& b = image.stripBuffer;
    b.depth = r.depth;
    b.mode = r.imageMode;
    b.planes = r.imageMode >= 1 && r.imageMode <= 4 ? r.planes : 1;
    b.bitsPerPixel = r.depth * b.planes;
    b.redTable = r.redLUT;
    b.greenTable = r.greenLUT;
    b.blueTable = r.blueLUT;
}

int16_t my_Acquire_AdvanceState() {
    OrvAcquireRecord& r = image_run().acquire;
    ImageInfo* image = image_run().acquire_image;
    if (image == nullptr) return int16_t(kOrvImageFailed & 0xFFFF);
    if (r.data == nullptr || empty_rect(r.theRect)) return 0;
    sEntireImageInfo& b = image->stripBuffer;
    b.height = r.theRect.bottom - r.theRect.top;
    b.width = r.theRect.right - r.theRect.left;
    b.bounds[0] = r.theRect.top, b.bounds[1] = r.theRect.left, b.bounds[2] = r.theRect.bottom, b.bounds[3] = r.theRect.right;
    b.colBytes = r.colBytes;
    b.rowBytes = r.rowBytes;
    b.planeBytes = r.planeBytes;
    acquire_layout(*image);
    b.baseAddr = static_cast<uint8_t*>(r.data);
    Set_colorCodes_To_piPBvalues(r.planeMap, b.colorCodes);
    sPlanesList& list = image->planesList;
    list = sPlanesList{};
    for (int k = 0, p = r.loPlane; p <= r.hiPlane && p >= 0 && p < 16 && k < 16; ++k, ++p) {
        list.plane[k] = r.planeMap[p];
        if (r.colBytes == 1 || r.imageMode == kOrvImageModeIndexed) b.colorCodes[k] = r.planeMap[p];
        list.count = int16_t(k + 1);
    }
    image->isReading = false;
    return int16_t(run_status(image->readOrWriteStrip(image)));
}

int32_t my_SpaceProc() {
    const OrvAcquireRecord& r = image_run().acquire;
    const int64_t bytes = int64_t(r.imageSize.v + 4) * (r.imageSize.h + 4) * std::max<int>(r.planes, 4);
    const int32_t space = int32_t(uint32_t(uint64_t(bytes)));
    return space <= 0 ? -1 : space;
}

int32_t ExecutePSAcquirePlugin(sPluginInfo* plugin, ImageInfo* image, bool* handled) {
    *handled = true;
    image_run().acquire_image = image;
    OrvAcquireRecord& r = image_run().acquire;
    r = OrvAcquireRecord{};
    set_host_procedures(r);
    r.maxData = int32_t(std::min<uint32_t>(GetAmountOfMemoryAvailableForPluginToUse(), 0x7FFFFFFF));
    r.imageHRes = r.imageVRes = 0x480000;
    static const char kUntitled[] = "Untitled";
    r.filename[0] = uint8_t(sizeof kUntitled - 1);
    std::memcpy(r.filename + 1, kUntitled, sizeof kUntitled - 1);
    r.dirty = 1;
    for (int16_t k = 0; k < 16; ++k) r.planeMap[k] = k;
    r.canTranspose = 1;
    r.diskSpace = -1;
    r.spaceProc = &my_SpaceProc;
    r.hostModes = 0x1F;
    r.canFinalize = 1;
    r.advanceState = &my_Acquire_AdvanceState;
    intptr_t data = 0;
    int16_t result = 0;
    const auto call = [&](int16_t selector) { DoPlugIn(plugin, selector, &r, &data, &result); };
    int32_t status = 0;
    call(kOrvAcquireSelectorPrepare);
    status = result;
    if (status == 0) {
        call(kOrvAcquireSelectorStart);
        ProgressMeterCleanup(&image_run().progress);
        status = result;
    }
    if (status == 0) {
        if (r.depth == 0) r.depth = 8;
        if (r.planes == 0) r.planes = 1;
        image->entireImage.width = r.imageSize.h;
        image->entireImage.height = r.imageSize.v;
        image->entireImage.hRes = image->stripBuffer.hRes = r.imageHRes;
        image->entireImage.vRes = image->stripBuffer.vRes = r.imageVRes;
        acquire_layout(*image);
        const int32_t layout = CopyPixelsFromRectToRect_CanHandleThisSrcImage(&image->stripBuffer);
        if (layout != 0) {
            *handled = false;
            status = run_status(layout);
        } else {
            (void)image->lastCallBeforeStripLoop(image);
            ProgressMeterCleanup(&image_run().progress);
            for (;;) {
                status = my_Acquire_AdvanceState();
                if (status != 0) break;
                call(kOrvAcquireSelectorContinue);
                if (result != 0) status = result;
                if (image_run().progress.userAborted && status == 0) status = kOrvImageUserAborted;
                if (status != 0 || r.data == nullptr) break;
            }
        }
        result = int16_t(status);
        call(kOrvAcquireSelectorFinish);
        if (status == 0) status = result;
        status = image->firstCallAfterStripLoop(image, run_status(status));
        image->imageIndex += 1;
        image->isLastImage = r.data == nullptr && r.acquireAgain != 0 && r.canFinalize != 0 ? 0 : 1;
        image->sourceName = TKvoStringUTF8(plugin->menuName);
    }
    if (r.canFinalize != 0 && (r.wantFinalize != 0 || r.acquireAgain != 0)) {
        result = int16_t(status);
        call(kOrvAcquireSelectorFinalize);
        if (status == 0) status = result;
    }
    if (status == kOrvUserCanceledErr) status = 128;
    return run_status(status);
}

int16_t my_Export_AdvanceState() {
    OrvExportRecord& r = image_run().export_record;
    ImageInfo* image = image_run().export_image;
    if (image == nullptr) return int16_t(kOrvImageFailed & 0xFFFF);
    if (empty_rect(r.theRect)) return 0;
    describe_strip(*image, r.theRect, r.loPlane, r.hiPlane, 0, 0, false, false);
    image->isReading = true;
    const int32_t status = image->readOrWriteStrip(image);
    if (status == 0) {
        r.data = image->stripBuffer.baseAddr;
        r.rowBytes = image->stripBuffer.rowBytes;
    }
    return int16_t(run_status(status));
}

int32_t ExecutePSExportPlugin(sPluginInfo* plugin, ImageInfo* image) {
    image_run().export_image = image;
    OrvExportRecord& r = image_run().export_record;
    r = OrvExportRecord{};
    set_host_procedures(r);
    r.maxData = int32_t(std::min<uint32_t>(GetAmountOfMemoryAvailableForPluginToUse(), 0x7FFFFFFF));
    int32_t status = image->lastCallBeforeStripLoop(image);
    if (status != 0) return run_status(status);
    const sEntireImageInfo& e = image->entireImage;
    r.imageMode = int16_t(e.mode);
    r.imageSize = OrvPoint16{int16_t(e.height), int16_t(e.width)};
    r.depth = int16_t(e.depth);
    r.planes = int16_t(e.bitsPerPixel / 8);
    if (r.planes > plugin->maxChannels) r.planes = int16_t(plugin->maxChannels != 0 ? plugin->maxChannels : 3);
    r.imageHRes = e.hRes;
    r.imageVRes = e.vRes;
    r.thePlane = -2;
    r.advanceState = &my_Export_AdvanceState;
    intptr_t data = 0;
    int16_t result = 0;
    const auto call = [&](int16_t selector) { DoPlugIn(plugin, selector, &r, &data, &result); };
    call(kOrvExportSelectorPrepare);
    if (result == 0) call(kOrvExportSelectorStart);
    if (result != 0) return run_status(result == kOrvUserCanceledErr ? 128 : result);
    status = my_Export_AdvanceState();
    while (status == 0 && !empty_rect(r.theRect)) {
        call(kOrvExportSelectorContinue);
        status = result;
        if (image_run().progress.userAborted && status == 0) status = kOrvImageUserAborted;
        if (status != 0) break;
        status = my_Export_AdvanceState();
    }
    result = int16_t(status);
    call(kOrvExportSelectorFinish);
    status = result;
    if (status == 0) status = image->firstCallAfterStripLoop(image, 0);
    if (status == kOrvUserCanceledErr) status = 128;
    return run_status(status);
}
} // namespace

int32_t DoAcquire(sPluginInfo* plugin, Picture::canvas*& made) {
    ORVELLA_ASSERT_MAIN_THREAD();
    made = nullptr;
    ImageInfo image;
    StripState state;
    prepare_image_info(image);
    Build_Image_FromStrips__Constructor(&image, &state);
    progress_kind = 59;
    int32_t status = image.lastCallBeforePlugin(&image);
    if (status == 0) {
        status = PreparePluginForExecution(plugin, OIP_KIND_ACQUIRE, 0);
        if (status == 0) {
            bool handled = true;
            status = ExecutePSAcquirePlugin(plugin, &image, &handled);
            // Named as a new document is, before its window shows the name.
            if (status == 0 && state.picture != nullptr && state.ownsPicture)
                state.picture->name.FromUTF8(IAcquiredDocumentNames::get().newDocumentName().c_str());
            if (status == 0) status = image.handOverImage(&image, made);
            status = ReleasePlugin(plugin, 0, status);
        }
    }
    image.destroyStrips(&image);
    image_run().acquire_image = nullptr;
    if (status != 0) made = nullptr;
    return status;
}

int32_t DoExport(sPluginInfo* plugin, Picture::canvas* document) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (plugin == nullptr || document == nullptr || !document->pixel_db.valid()) return -1;
    ImageInfo image;
    StripState state;
    prepare_image_info(image);
    state.picture = document;
    state.inputImage = document->pixel_db;
    progress_kind = 60;
    ExtractStrips_FromImage__ConstructoR(&image, &state);
    int32_t status = image.lastCallBeforePlugin(&image);
    if (status == 0) {
        status = PreparePluginForExecution(plugin, OIP_KIND_EXPORT, 0);
        if (status == 0)
            status = (plugin->supportedModes & OIP_MODE_RGB) != 0 ? ExecutePSExportPlugin(plugin, &image)
                                                                   : kImageRunModeRefused;
        status = ReleasePlugin(plugin, 0, status);
    }
    image.destroyStrips(&image);
    image_run().export_image = nullptr;
    return status;
}

} // namespace Zantiq::Orvella::Plugins::Host

#include "plugins/host/image_plugin_install.h"

namespace Zantiq::Orvella::Plugins::Host {

int32_t invoke_plugin(int kind, int item, int menu, const std::vector<uint8_t>* parameters, sPluginInfo** ran) {
    if (ran != nullptr) *ran = nullptr;
    ImagePluginMenus& menus = image_plugin_menus();
    const std::vector<PSPluginEntry>* queue = nullptr;
    if (kind == int(ImagePluginQueue::kAcquire)) queue = &menus.plugin_acquires;
    else if (kind == int(ImagePluginQueue::kExport)) queue = &menus.plugin_exports;
    else if (kind == int(ImagePluginQueue::kFilter) && menu >= kFirstFilterMenuId && menu <= kLastFilterMenuId)
        queue = &menus.plugin_filters[size_t(menu - kFirstFilterMenuId)];
    if (queue == nullptr || item < 1) return 1;
    int shown = 0;
    for (const PSPluginEntry& entry : *queue) {
        if (entry.in_menu == 0 || ++shown != item) continue;
        Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
        if (entry.hosted == 0) {
            // The program's own export formats; its own acquire and filter entries run nothing.
            return kind == int(ImagePluginQueue::kExport) ? invoke_AIexport(entry.own, current) : 0;
        }
        if (entry.plugin == nullptr) return 0;
        if (ran != nullptr) *ran = entry.plugin->record();
        if (kind == int(ImagePluginQueue::kAcquire)) {
            Picture::canvas* unchanged = current;
            return entry.plugin->DoAcquire(unchanged);
        }
        if (current == nullptr) return -1;
        return kind == int(ImagePluginQueue::kExport) ? entry.plugin->DoExport(current)
                                                      : entry.plugin->DoFilter(current, parameters);
    }
    // Past the end of the list: nothing to run.
    return 1;
}

} // namespace Zantiq::Orvella::Plugins::Host
