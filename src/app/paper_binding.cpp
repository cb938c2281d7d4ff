#include "app/paper_binding.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "app/file_scripts.h"
#include "brushpanels/water_controls.h"
#include "app/framework_dialogs.h"
#include "app/gradient_binding.h"
#include "app/legacy_import_commands.h"
#include "app/library_commands.h"
#include "app/nozzle_commands.h"
#include "app/paper_commands.h"
#include "app/pattern_capture.h"
#include "app/missing_services.h"
#include "app/shell_folders.h"
#include "app/ux_bridge.h"
#include "app/weave_binding.h"
#include "brush/engine/engine_context.h"
#include "brushlib/variant_tokens.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/grain_source.h"
#include "brush/media/digital_wet.h"
#include "commands/command_table.h"
#include "content/content_folders.h"
#include "content/content_services.h"
#include "content/types/paper.h"
#include "fileio/dialog_locations.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "masks/selection_library_scripts.h"
#include "content/types/typed_libraries.h"
#include "picture/canvas.h"
#include "platform/image/image_buffer.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "selection/paint_bucket.h"
#include "shapes/selection_path_scripts.h"
#include "selection/selection_state.h"
#include "script/gradient_tokens.h"
#include "script/paper_tokens.h"
#include "script/nozzle_tokens.h"
#include "script/portfolio_tokens.h"
#include "script/pattern_tokens.h"
#include "layerops/layer_picking.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "script/weave_tokens.h"
#include "script/recording.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

using Content::FlowMapLibrary;
using Content::GradientLibrary;
using Content::NozzleLibrary;
using Content::PaperLibrary;
using Content::PatternLibrary;
using Content::WeaveLibrary;

// The grain reads see the engine's per-dab grain offsets and the origin of
// the picture being drawn into; frame-stack playback does not move the grain
// origin yet. A rebuilt paper becomes the engine's grain at once, so that
// what paints between strokes sees it too.
class EngineGrainHost : public Content::IGrainHost {
public:
    // The grain offsets and the drawing picture are the variables the
    // engine's context names.
    void bind(const Brush::EngineContext& context) {
        mOffsetX = context.grain_x_offset;
        mOffsetY = context.grain_y_offset;
        mDrawing = context.main_drawing_picture;
    }
    void grainOffset(int32_t& x, int32_t& y) override {
        x = *mOffsetX;
        y = *mOffsetY;
    }
    void sampleOffset(int32_t& x, int32_t& y) override {
        grainOffset(x, y);
        if (Picture::picture* drawing = *mDrawing) {
            x += drawing->h;
            y += drawing->v;
        }
    }
    void grainRebuilt() override { capture_engine_grain(Brush::ActiveBrushOwner::get().engine()); }

private:
    const int32_t* mOffsetX = &Brush::g_host_standins.grain_x_offset;
    const int32_t* mOffsetY = &Brush::g_host_standins.grain_y_offset;
    Picture::picture* const* mDrawing = &Picture::main_drawing_picture;
};

EngineGrainHost& engineGrainHost() {
    return TheShellParts().held<EngineGrainHost>();
}

// The installed paper's grain as a stroke takes it: a snapshot that later
// paper changes leave alone. A run (at most 32,767 values) is read into the
// calling thread's own buffer, made once and aligned to a cache line.
class PaperGrainRows : public Brush::IGrainRows {
public:
    explicit PaperGrainRows(const Content::PaperState& state) : mGrain(state) {}
    const unsigned char* row(int h, int v, int count, int32_t ox, int32_t oy) const override {
        alignas(64) static thread_local unsigned char run[32768];
        if (count <= 0) return nullptr;
        count = std::min(count, 32767);
        mGrain.GetGrain(short(v), short(h), short(count), run, true, ox, oy);
        return run;
    }

private:
    const Content::GrainSnapshot mGrain;
};

class PaperGrainSource : public Brush::IGrainSource {
public:
    std::shared_ptr<const Brush::IGrainRows> capture() override {
        return std::make_shared<const PaperGrainRows>(Content::Grains().paperState);
    }
};

// The display-mode commands of a grain type's panel: small, medium, large, list.
template <class Library, int Mode> void SetDisplayModeCommand(const CMDParams&) {
    Library::SetDisplayMode(Mode);
}
template <class Library, int Mode> bool DisplayModeUpdate(CMDUpdateParams& params) {
    params.checkState = Library::DisplayModeChecked(Mode) ? 1 : 2;
    return true;
}

const CommandRow kDisplayModeCommands[] = {
    {"MenuPapersPal|Small", SetDisplayModeCommand<PaperLibrary, 1>, DisplayModeUpdate<PaperLibrary, 1>},
    {"MenuPapersPal|Medium", SetDisplayModeCommand<PaperLibrary, 2>, DisplayModeUpdate<PaperLibrary, 2>},
    {"MenuPapersPal|Large", SetDisplayModeCommand<PaperLibrary, 3>, DisplayModeUpdate<PaperLibrary, 3>},
    {"MenuPapersPal|List", SetDisplayModeCommand<PaperLibrary, 4>, DisplayModeUpdate<PaperLibrary, 4>},
    {"MenuFlowmapPal|Small", SetDisplayModeCommand<FlowMapLibrary, 1>, DisplayModeUpdate<FlowMapLibrary, 1>},
    {"MenuFlowmapPal|Medium", SetDisplayModeCommand<FlowMapLibrary, 2>, DisplayModeUpdate<FlowMapLibrary, 2>},
    {"MenuFlowmapPal|Large", SetDisplayModeCommand<FlowMapLibrary, 3>, DisplayModeUpdate<FlowMapLibrary, 3>},
    {"MenuFlowmapPal|List", SetDisplayModeCommand<FlowMapLibrary, 4>, DisplayModeUpdate<FlowMapLibrary, 4>},
    {"MenuNozzlesPal|Small", SetDisplayModeCommand<NozzleLibrary, 1>, DisplayModeUpdate<NozzleLibrary, 1>},
    {"MenuNozzlesPal|Medium", SetDisplayModeCommand<NozzleLibrary, 2>, DisplayModeUpdate<NozzleLibrary, 2>},
    {"MenuNozzlesPal|Large", SetDisplayModeCommand<NozzleLibrary, 3>, DisplayModeUpdate<NozzleLibrary, 3>},
    {"MenuNozzlesPal|List", SetDisplayModeCommand<NozzleLibrary, 4>, DisplayModeUpdate<NozzleLibrary, 4>},
    {"MenuWeavePal|Small", SetDisplayModeCommand<WeaveLibrary, 1>, DisplayModeUpdate<WeaveLibrary, 1>},
    {"MenuWeavePal|Medium", SetDisplayModeCommand<WeaveLibrary, 2>, DisplayModeUpdate<WeaveLibrary, 2>},
    {"MenuWeavePal|Large", SetDisplayModeCommand<WeaveLibrary, 3>, DisplayModeUpdate<WeaveLibrary, 3>},
    {"MenuWeavePal|List", SetDisplayModeCommand<WeaveLibrary, 4>, DisplayModeUpdate<WeaveLibrary, 4>},
    {"MenuGradientsPal|Small", SetDisplayModeCommand<GradientLibrary, 1>, DisplayModeUpdate<GradientLibrary, 1>},
    {"MenuGradientsPal|Medium", SetDisplayModeCommand<GradientLibrary, 2>, DisplayModeUpdate<GradientLibrary, 2>},
    {"MenuGradientsPal|Large", SetDisplayModeCommand<GradientLibrary, 3>, DisplayModeUpdate<GradientLibrary, 3>},
    {"MenuGradientsPal|List", SetDisplayModeCommand<GradientLibrary, 4>, DisplayModeUpdate<GradientLibrary, 4>},
    {"MenuPatternPal|Small", SetDisplayModeCommand<PatternLibrary, 1>, DisplayModeUpdate<PatternLibrary, 1>},
    {"MenuPatternPal|Medium", SetDisplayModeCommand<PatternLibrary, 2>, DisplayModeUpdate<PatternLibrary, 2>},
    {"MenuPatternPal|Large", SetDisplayModeCommand<PatternLibrary, 3>, DisplayModeUpdate<PatternLibrary, 3>},
    {"MenuPatternPal|List", SetDisplayModeCommand<PatternLibrary, 4>, DisplayModeUpdate<PatternLibrary, 4>},
};

// The opening state of a recording or a look (the current brush, the
// installed paper, flow map, gradient, weave, pattern and nozzle, the current
// tool and the layer painting options), the document a recording starts on,
// a recording's current layer and the name a finished recording is kept
// under, asked in the framework's "Script New Name" dialog (nobody to ask:
// the name offered).
class GrainRecordingHost : public Script::IRecordingHost {
public:
    void RecordInitialState(session_channel* channel) override {
        // The brush first: a look or a recording played back paints with it.
        BrushLib::rec_current_variant_complete_direct(channel);
        RecordGrainState(channel);
        RecordGradientState(channel);
        RecordWeaveState(channel);
        Script::RecordPatternState(channel);
        RecordNozzleState(Brush::ActiveBrushOwner::get().engine(), channel);
        // The image portfolio whose items the recording places.
        RecordPortfolioState(channel);
        if (auto* selections = Content::PortfolioSelectionLibrary::Current())
            Masks::rec_frisket_library_change_direct(channel, TKvoStringUTF8(selections->GetKey()));
        RecordCurrentTool(channel);
        // The options of the pattern just chosen follow it.
        RecordPatternOptions(channel);
        LayerOps::Picking().record_state(channel);
        // The wind direction has no slider; its state is recorded last.
        rec_wind_direction_change_direct(channel);
    }
    void RecordStartDocument(session_channel* channel) override { ::Zantiq::Orvella::App::RecordStartDocument(channel); }
    // The layers selected and the current one (none: the canvas).
    void RecordCurrentLayer(session_channel* channel) override { Shapes::rec_item_selection_path_direct(channel, false); }
    // The current tool's number, -1 with none.
    static void RecordCurrentTool(session_channel* channel) {
        const short tool = short(Tools::g_Tool().number());
        if (channel) Tools::rec_new_mode_direct(channel, tool);
        else Tools::rec_new_mode(tool);
    }
    // Headless there is nobody to ask: the recording keeps the name offered
    // rather than being thrown away as if the naming were cancelled.
    int RunNameDialog() override { return RunFrameworkDialogOr(L"Script New Name", 1); }
    void ShowMessage(const std::wstring& text) override {
        Registered<IShellReporter>::get().report(w_to_utf8(text));
    }
};

// The engine's question about the installed paper.
class PaperEngineHost : public Brush::IEnginePaperHost {
public:
    bool directional_grain() override { return Content::Paper::GetDirectionalGrain(); }
};

// Wet digital watercolour diffuses along the installed paper's grain, read
// at the document positions of the diffused picture's pixels with the grain
// offsets of the last dab, as that picture's stroke laid it; whatever was
// drawn into last (a layer of another document) moves nothing. Without a
// paper the grain is flat. The undo stays the picture model's.
class PaperDiffusionHost : public Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost {
public:
    void paper_grain(int row, int column, int count, uint8_t* out) override {
        if (count <= 0) return;
        std::fill(out, out + count, uint8_t(0));
        Content::Paper::GetStrokeGrain(short(row), short(column), short(std::min(count, 32767)), out, false);
    }
};

} // namespace

std::wstring ContentFolderPath(Content::ContentDomain domain) {
    const Content::ContentsManager* manager = Content::ContentsManager::GetInstance();
    return manager->IsInitialized() ? manager->GetPath(domain) : std::wstring();
}

void RegisterGrainRecordingHost() {
    Script::RecordingHostSlot::set(&TheShellParts().held<GrainRecordingHost>());
}

void BindPaperGrain(Brush::EngineContext& context) {
    Content::GrainStorage& paper = Content::Grains().paper;
    context.grain_cols = &paper.cols;
    context.grain_rows = &paper.rows;
    context.grain_tiled_cols = &paper.tiledCols;
    context.grain_row_org = &paper.rowOrg;
    context.grain_col_org = &paper.colOrg;
    context.grain_min = &paper.min;
    context.grain_max = &paper.max;
    context.grain_median = &paper.median;
    context.grain_body = &paper.body;
    Brush::EnginePaperHost::set(&TheShellParts().held<PaperEngineHost>());
    Zantiq::Orvella::Brush::wet_paint::WetDiffusionHost::set(&TheShellParts().held<PaperDiffusionHost>());
    Brush::GrainSource::set(&TheShellParts().held<PaperGrainSource>());
    engineGrainHost().bind(context);
    Registered<Content::IGrainHost>::set(&engineGrainHost());
    capture_engine_grain(Brush::ActiveBrushOwner::get().engine());
}

namespace {

// The area of the document a capture takes: its selection (the rectangle,
// or the bounds of a pixel selection) within the picture, else the whole
// picture when `wholeWithout`; false when there is none.
bool CaptureArea(Picture::canvas* document, bool wholeWithout, Rect& area, std::string& error) {
    bool rectangle = false;
    const Rect whole = document ? Selection::whole_canvas(document) : Rect{};
    if (!document || !Selection::is_selection(document, &rectangle)) {
        area = whole;
        if (document && wholeWithout) return true;
        error = "there is no selection to capture";
        return false;
    }
    if (!SectRect(rectangle ? &document->selection_rect : &document->selection_bounds, &whole, &area)) {
        error = "the selection lies outside the picture";
        return false;
    }
    return true;
}

// The picture's pixels of the area, row by row (0x00RRGGBB in the low bytes).
bool ReadArea(Picture::canvas* document, const Rect& area, std::vector<unsigned int>& pixels, std::string& error) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        if (!tile_store::get_row(document->pixel_db.get(), area.top + y, area.left, width,
                                 pixels.data() + std::size_t(y) * std::size_t(width))) {
            error = "the picture's pixels could not be read";
            return false;
        }
    return true;
}

} // namespace

bool ReadCaptureGrey(Picture::canvas* document, bool wholeWithout, std::vector<unsigned char>& grey, int& width, int& height,
                     std::string& error) {
    Rect area{};
    std::vector<unsigned int> pixels;
    if (!CaptureArea(document, wholeWithout, area, error) || !ReadArea(document, area, pixels, error)) return false;
    width = area.right - area.left;
    height = area.bottom - area.top;
    grey.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const unsigned int pixel = pixels[i];
        const unsigned red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        grey[i] = (unsigned char)((30 * red + 59 * green + 11 * blue + 50) / 100);
    }
    return true;
}

namespace {

Content::Paper* CapturePaper(Picture::canvas* document, bool wholeWithout, const std::wstring& name, float crossfade,
                             std::string& error) {
    std::vector<unsigned char> grey;
    int width = 0, height = 0;
    if (!ReadCaptureGrey(document, wholeWithout, grey, width, height, error)) return nullptr;
    Content::Paper* paper = Content::Paper::Capture(grey.data(), width, height, name, crossfade);
    if (!paper) error = PaperLibrary::Current() ? "the paper could not be made or stored" : "no paper library is open";
    return paper;
}

} // namespace

Content::Paper* CapturePaperFromSelection(Picture::canvas* document, const std::wstring& name, float crossfade,
                                          std::string& error) {
    return CapturePaper(document, false, name, crossfade, error);
}

Content::Paper* CapturePaperFromDocument(Picture::canvas* document, const std::wstring& name, float crossfade,
                                         std::string& error) {
    return CapturePaper(document, true, name, crossfade, error);
}

bool CaptureIconOfPicture(Platform::ImageBuffer& icon) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    Rect area{};
    std::vector<unsigned int> pixels;
    std::string error;
    if (!CaptureArea(document, true, area, error) || !ReadArea(document, area, pixels, error)) return false;
    icon.fromRawPixels(unsigned(area.right - area.left), unsigned(area.bottom - area.top), pixels.data(), 0xFF000000u);
    return icon.pixels != nullptr;
}

int InitializeContentLibraries(bool reset) {
    attach_commands(kDisplayModeCommands);
    AttachPaperCommands();
    AttachNozzleCommands();
    AttachContentLibraryCommands();
    AttachPatternCommands();
    AttachLegacyImportCommands();
    Content::ContentRoots roots;
    // The installation is the folder that holds the resources folder.
    const std::string resources = Framework::ICombinedServices::resourcesFolder();
    const std::size_t slash = resources.find_last_of('/');
    roots.resources = utf8_to_w(resources);
    roots.installation = utf8_to_w(slash == std::string::npos ? resources : resources.substr(0, slash + 1));
    roots.userDataHome = utf8_to_w(XdgFolder(XdgKind::Data));
    Content::ContentsManager* manager = Content::ContentsManager::GetInstance();
    const auto answer = reset ? manager->shouldResetUserWorkspace(true) : Content::kResetNone;
    // A user folder that cannot be made (a file in its place, no home)
    // leaves the program without content libraries, not without a start.
    if (const int error = manager->Initialize(roots, answer)) {
        Registered<IShellReporter>::get().report(
            "the content folders could not be made in " + w_to_utf8(roots.userDataHome) +
            " (error " + std::to_string(error) + "); strokes paint without paper grain");
        return 0;
    }
    return 0;
}

namespace {

template <class Library> void CloseTyped() {
    Library::CommitChanges();
    Library::Finalize();
}

void CloseTypedLibraries() {
    CloseTyped<PaperLibrary>();
    CloseTyped<FlowMapLibrary>();
    CloseTyped<NozzleLibrary>();
    CloseTyped<WeaveLibrary>();
    CloseTyped<GradientLibrary>();
    CloseTyped<PatternLibrary>();
    CloseTyped<Content::LookLibrary>();
    CloseTyped<Content::LightingLibrary>();
    CloseTyped<Content::PortfolioImageLibrary>();
    // The selection portfolios keep no header changes to write.
    Content::PortfolioSelectionLibrary::Finalize();
    (void)Content::ScriptItemLibrary::CommitChanges();
    Content::ScriptStore::Finalize();
}

} // namespace

void OpenContentLibraries() {
    // The workspace's start-up steps open the libraries. A start-up after an
    // earlier one in the same process (a relaunch) starts from empty
    // collections, as a first one does.
    if (Content::ContentsManager::GetInstance()->IsInitialized()) CloseTypedLibraries();
}

void CloseTypedContentLibraries() { CloseTypedLibraries(); }

void CloseContentLibraries() {
    if (!Content::ContentsManager::GetInstance()->IsInitialized()) return;
    CloseTypedLibraries();
    Content::ContentsManager::finalize();
}

} // namespace Zantiq::Orvella::App
