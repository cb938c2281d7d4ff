// The thumbnails' side of the change flag and the registration of the
// thumbnail cache with the areas below the palettes.
#include "palettes/change_flag.h"

#include <memory>
#include <set>

#include "commands/update_dispatch.h"
#include "document/edit_area.h"
#include "layerops/layer_previews.h"
#include "layers/layer_tree.h"
#include "masks/channel_list.h"
#include "palettes/channels_palette.h"
#include "palettes/thumbnail.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/document_parts_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/timer/run_loop.h"
#include "tools/tool_thumbnails.h"

namespace Zantiq::Orvella::Palettes {

namespace {

// Update categories the idle step refreshes after a change.
constexpr short kLayerControlsCategory = 193;
constexpr short kChannelControlsCategory = 223;
constexpr short kDocumentInfoCategory = 360;
// While the mouse is held the idle step looks again this often.
constexpr double kIdleRetrySeconds = 0.1;

// Forwards everything but the thumbnails to what was registered before.
class ThumbnailDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    CThumbnails* CreateThumbnailContainer() override { return CThumbnails::CreateThumbnailContainer(); }
    void delete_thumbnails(CThumbnails* cache) override { delete cache; }
    void thumbnails_changed(Picture::canvas* c) override { RaiseChangeFlag(c); }
    Picture::canvas* GetCanvasPreview(short size, Picture::canvas* c) override { return CDocumentThumbnail::GetCanvasPreview(size, c); }
    // Undo, redo and flips: every image goes, and the layers panel hears of
    // every row of the active document in the passes that follow.
    void empty_thumbnails(CThumbnails* cache) override {
        if (cache == nullptr) return;
        cache->Empty();
        if (Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer(); main != nullptr && main->thumbnails == cache) {
            cache->Dirty(main);
            Layers::for_all_floaters_including_group(main, [cache](Picture::cruiser* item) { cache->Dirty(item); });
        }
        CThumbnails::UpdateThumbnailUI();
    }
};

// A press holds the refresh off; the release asks for one.
class ThumbnailToolHooks final : public Tools::IToolThumbnails {
public:
    bool held = false;
    bool wasTracking = false;
    void mouseDown() override {
        held = true;
        CThumbnailUpdateTimer::instance()->BlockUpdates();
    }
    void mouseUp() override {
        held = false;
        CThumbnails::UpdateThumbnailUI();
    }
    void strokeBegan() override { wasTracking = true; }
};

// The rows' images from the active document's cache.
class CachedLayerPreviews final : public LayerOps::ILayerPreviews {
public:
    Platform::ImageBuffer* layerPreview(Picture::cruiser* layer, int size) override {
        CThumbnails* cache = activeCache();
        return cache && size <= 0x7FFF ? cache->Get(layer, short(size)) : nullptr;
    }
    Platform::ImageBuffer* maskPreview(Picture::cruiser* layer, int size) override {
        CThumbnails* cache = activeCache();
        return cache && layer && layer->mask && size <= 0x7FFF ? cache->Get(layer->mask, short(size)) : nullptr;
    }

private:
    static CThumbnails* activeCache() {
        Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
        return main ? main->thumbnails : nullptr;
    }
};

// A destroyed owner leaves nothing behind in any cache; then whatever was
// told before hears of it too.
class ForgetDestroyedOwners final : public Picture::ICruiserLifetime {
public:
    Picture::ICruiserLifetime* before = nullptr;
    void destroyed(const Picture::base_cruiser* owner) override {
        ForgetThumbnailOwner(owner);
        if (before) before->destroyed(owner);
    }
};

struct Installed {
    ThumbnailDocumentParts parts;
    ThumbnailToolHooks tools;
    CachedLayerPreviews previews;
    ForgetDestroyedOwners lifetime;
    Tools::IToolThumbnails* toolsBefore = nullptr;
    LayerOps::ILayerPreviews* previewsBefore = nullptr;
    bool mainLoopChange = false;
    std::shared_ptr<Platform::RunLoopTimer> idle;
};

// Never destroyed: owners destroyed at exit still reach the lifetime hook.
Installed*& installed() {
    static Installed* slot = nullptr;
    return slot;
}

// The idle step runs once the loop is idle after a change, and again while
// a tool holds the mouse.
void ScheduleIdleStep(double delay) {
    Installed* state = installed();
    if (state == nullptr || (state->idle && state->idle->isValid())) return;
    state->idle = Platform::RunLoop::current().scheduleTimer(delay, false, [] {
        Installed* now = installed();
        if (now == nullptr) return;
        now->idle.reset();
        if (now->mainLoopChange && !update_thumbnails()) ScheduleIdleStep(kIdleRetrySeconds);
    });
}

} // namespace

void RaiseChangeFlag(Picture::canvas* c) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return;
    if (Installed* state = installed()) {
        state->mainLoopChange = true;
        ScheduleIdleStep(0.0);
    }
    CThumbnails* cache = c->thumbnails;
    if (cache == nullptr) return;
    cache->DirtyCombined();
    if (mask_entry* entry = c->current_mask;
        entry != nullptr && entry->mask != nullptr &&
        (entry->type == mask_channel || entry->type == mask_layer_channel || entry->type == mask_layer_mask)) {
        cache->Dirty(entry->mask);
        return;
    }
    // Each touched layer once, however it is reached.
    std::set<Picture::cruiser*> collected;
    if (c->selected_cruiser == nullptr)
        cache->Dirty(c);
    else
        collected.insert(c->selected_cruiser);
    Layers::for_all_selected_floaters_on_canvas(c, [&collected](Picture::cruiser* item) {
        if (item) collected.insert(item);
    });
    for (Picture::cruiser* item : collected) {
        item->cache_dirty = true;
        cache->Dirty(item);
    }
}

void CanvasThumbnailDirty(Picture::canvas* c) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr || c->thumbnails == nullptr) return;
    c->thumbnails->Dirty(c);
    c->thumbnails->DirtyCombined();
    CThumbnails::UpdateThumbnailUI();
}

bool MainLoopChange() { return installed() && installed()->mainLoopChange; }
bool WasTracking() { return installed() && installed()->tools.wasTracking; }
void NoteStrokeBegan() {
    if (installed()) installed()->tools.wasTracking = true;
}
bool MouseHeld() { return installed() && installed()->tools.held; }

bool ThumbnailRefreshPending() {
    Installed* state = installed();
    if (state != nullptr && (state->mainLoopChange || (state->idle && state->idle->isValid()))) return true;
    return CThumbnailUpdateTimer::instance()->IsArmed();
}

bool update_thumbnails() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Installed* state = installed();
    if (state == nullptr || !state->mainLoopChange || state->tools.held) return false;
    if (!state->tools.wasTracking) {
        ::update_void_dispatcher(kLayerControlsCategory, false);
        ::update_void_dispatcher(kChannelControlsCategory, false);
        if (Document::EditArea* area = Document::EditArea::GetCurrent())
            ChannelsPalette::instance()->reload(area->GetCanvas());
    }
    ::update_void_dispatcher(kDocumentInfoCategory, false);
    CThumbnails::UpdateThumbnailUI();
    state->mainLoopChange = false;
    state->tools.wasTracking = false;
    return true;
}

void InstallThumbnails() {
    ORVELLA_ASSERT_MAIN_THREAD();
    InitializeThumbnailSources();
    if (installed()) return;
    auto* state = new Installed;
    installed() = state;
    state->parts.before = Registered<Picture::IDocumentParts>::set(&state->parts);
    state->toolsBefore = Tools::ToolThumbnails::set(&state->tools);
    state->previewsBefore = LayerOps::LayerPreviews::set(&state->previews);
    state->lifetime.before = Registered<Picture::ICruiserLifetime>::set(&state->lifetime);
}

void FinalizeThumbnails() {
    ORVELLA_ASSERT_MAIN_THREAD();
    FinalizeThumbnailSources();
    Installed* state = installed();
    if (state == nullptr) return;
    if (state->idle) state->idle->invalidate();
    state->idle.reset();
    state->mainLoopChange = false;
    state->tools.held = state->tools.wasTracking = false;
}

} // namespace Zantiq::Orvella::Palettes
