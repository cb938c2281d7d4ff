// Opening, dragging, committing and cancelling a transform of a document.
// A commit renders every source first and changes the document only when
// all of them are rendered, so a cancel or a failure part way leaves every
// layer as it was.
#include "transform/transform_session.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "canvasedit/flip_operations.h"
#include "databinding/layer_change.h"
#include "document/edit_area.h"
#include "layerops/layer_operation.h"
#include "layerops/list_operations.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "rip/tile.h"
#include "selection/selection_state.h"
#include "transform/distortion_engine.h"
#include "transform/distortion_general.h"
#include "transform/transform_script.h"
#include "utility/queues.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Transform {
namespace {

constexpr short kLockedLayerAlert = 606;
constexpr int kDestinationBorder = 50;
constexpr int kLargestSide = Picture::kMaxDocumentSide;

// The rendered pixels of `made` over what stays of the lifted layer, worked
// in the made layer's tiles. `known` (document positions) is where the layer
// holds only clear words; with `laid`, the render has laid the pixels there
// over them already. The layer is not read there or where it holds nothing
// but clear cells, and a tile the render left clear over clear words stays a
// constant one.
bool overLiftedLayer(Picture::layer* made, Picture::picture* source, const ClearUnder& known, bool laid) {
    const int from = std::max<int>(made->h, source->h);
    const int to = std::min<int>(made->h + made->width, source->h + source->width);
    const int width = made->width;
    std::vector<uint32_t> under(static_cast<std::size_t>(width));
    for (int y = 0; y < made->height; ++y) {
        const int docY = made->v + y;
        const bool knownRow = docY >= known.top && docY < known.bottom;
        const int sy = docY - source->v;
        bool clear = true;
        if (sy >= 0 && sy < source->height && from < to) {
            // The document columns of the layer left to read on this row.
            const int parts[2][2] = {{from, knownRow ? std::min(to, known.left) : to},
                                     {knownRow ? std::max(from, known.right) : to, to}};
            for (const auto& [a, b] : parts) {
                unsigned int value = 0;
                if (a >= b || (tile_store::row_solid(source->pixel_db.get(), sy, a - source->h, b - a, &value) &&
                               value == kClearUnder))
                    continue;
                if (clear) std::fill(under.begin(), under.end(), kClearUnder);
                clear = false;
                if (!tile_store::get_row(source->pixel_db.get(), sy, a - source->h, b - a, under.data() + (a - made->h)))
                    return false;
            }
        }
        const uint32_t* low = clear ? nullptr : under.data();
        const auto change = [&](int first, int end) {
            return first >= end ||
                   tile_store::change_row(made->pixel_db.get(), y, first, end - first, [low, first](unsigned int* words, int pos, int len) {
                       OverInPlace(words, low ? low + first + pos : nullptr, len);
                   });
        };
        // Runs of the pieces of [first, end), tile by tile, that may change.
        const auto changeRuns = [&](int first, int end) {
            int runStart = first;
            for (int x = first; x < end;) {
                const int stop = std::min((x / RIP::kTileSize + 1) * RIP::kTileSize, end);
                unsigned int value = 0;
                const bool stays = tile_store::tile_solid(made->pixel_db.get(), x / RIP::kTileSize, y / RIP::kTileSize, &value) &&
                                   value == kClearUnder &&
                                   (low == nullptr || std::all_of(low + x, low + stop, [](uint32_t w) { return w == kClearUnder; }));
                if (stays) {
                    if (!change(runStart, x)) return false;
                    runStart = stop;
                }
                x = stop;
            }
            return change(runStart, end);
        };
        if (laid && knownRow) {
            const int a = std::clamp(known.left - made->h, 0, width), b = std::clamp(known.right - made->h, a, width);
            if (!changeRuns(0, a) || !changeRuns(b, width)) return false;
        } else if (!changeRuns(0, width)) {
            return false;
        }
    }
    return true;
}

bool lockedOrSpecial(const Picture::cruiser* item, bool& locked) {
    locked = (item->flags & Picture::kCruiserLocked) != 0;
    return locked || CanvasEdit::can_flip_document(item);
}

// The layers panel told of the layer list around a replacement (false before,
// true after).
void reportBatch(bool after) {
    (void)LayerOps::Report(
        Layers::OperationChangeDescription(Layers::kOperationDone, Layers::kChangeBatch, nullptr, after));
}

// Keeps the layers panel to the change kinds a commit may tell.
class CommitFilter {
public:
    CommitFilter() : mSource(LayerOps::OrvellaLayersDataSource()) {
        if (mSource == nullptr) return;
        mSource->PushFilter();
        mSource->Filter().Disallow(Layers::kChangeSelected);
        mSource->Filter().Disallow(Layers::kChangeSelectionExtended);
    }
    ~CommitFilter() {
        if (mSource) mSource->PopFilter();
    }
    CommitFilter(const CommitFilter&) = delete;
    CommitFilter& operator=(const CommitFilter&) = delete;

private:
    LayerOps::LayersDataSource* mSource;
};

class ProgressReport {
public:
    ProgressReport() { wk_start(std::string("Controls-Transform|TransformProgress")); }
    ~ProgressReport() { wk_done(); }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;
};

int16_t sessionShort(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The frame's integer bounds now.
Rect sessionFrameBounds(const CHandles& h) {
    CDoublePoint points[4];
    for (int i = 0; i < 4; ++i) points[i] = {h.corners[i].x, h.corners[i].y};
    int maxY = 0, minY = 0, minX = 0, maxX = 0;
    GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, points);
    return Rect{sessionShort(minY), sessionShort(minX), sessionShort(maxY), sessionShort(maxX)};
}

} // namespace

struct TransformSession::Result {
    Picture::layer* made = nullptr; // the rendered pixels (over the lifted layer for a layer source)
    ~Result() {
        if (made) dispose_picture_scrap(made);
    }
};

TransformSession::TransformSession() = default;

TransformSession::~TransformSession() {
    if (mOpen) Cancel();
}

bool TransformSession::Fail(short alert) {
    if (alert) stop_alert(alert);
    return false;
}

bool TransformSession::Open(Picture::canvas* c, Document::EditArea* area) { return Open(c, area, Options{}); }

bool TransformSession::Open(Picture::canvas* c, Document::EditArea* area, const Options& options) {
    if (mOpen) Cancel();
    if (c == nullptr) return false;
    mCanvas = c;
    mArea = area;
    mTargets.clear();
    std::vector<Picture::cruiser*> selected = c->GetSelectedLayers();

    // Locked layers stop the transform; layers that are not plain pixels are
    // turned into image layers first when the user agrees.
    for (Picture::cruiser*& item : selected) {
        bool locked = false;
        if (!lockedOrSpecial(item, locked)) continue;
        if (locked) {
            _ParamText(item->name, TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
            return Fail(kLockedLayerAlert);
        }
        if (!CanvasEdit::ask_to_commit(item, L"LayerCommit", L"CommitQuestion",
                                       L"The layer is turned into an image layer first. Commit it?"))
            return false;
        Utility::queue* before = item->link.prev;
        if (!CanvasEdit::commit_for_flip(item) || before == nullptr) return false;
        item = Picture::cruiser::FromLink(before->next);
    }
    for (Picture::cruiser* item : selected)
        if (dynamic_cast<Picture::layer*>(item)) mTargets.emplace_back(item, item->selected);

    const bool selection = Selection::is_selection(c);
    Rect frame{0, 0, c->height, c->width};
    if (selection) {
        frame = c->selection_bounds;
    } else if (!mTargets.empty()) {
        bool first = true;
        for (const auto& [item, unused] : mTargets) {
            (void)unused;
            auto* l = static_cast<Picture::layer*>(item);
            recompute_mask_bounds(l, false);
            const Rect b = l->bounds;
            if (first) frame = b;
            else frame = UnitedRects(frame, b);
            first = false;
        }
    }
    if (frame.top >= frame.bottom || frame.left >= frame.right) return false;
    mHandles.Init(frame);

    // The opened undo marks the document changed; it is changed only once the
    // transform is applied.
    mChangedBefore = c->changes;
    if (!initialize_transform_undo(c, mTargets, kTransformUndoCode)) {
        cancel_transform_undo(c);
        KeepUnchanged();
        return false;
    }
    mUndoOpen = true;
    mFullPreview = options.fullPreview;
    RowMemory& memory = options.memory ? *options.memory : HeapRowMemory();
    const auto addPreview = [&](const Rect& r, Picture::layer* source, bool flag) {
        auto preview = std::make_unique<CPreview>(mHandles);
        const bool made = preview->Init(r, area, c, source, flag, options.threads, memory);
        preview->keepSource = options.duplicate;
        mPreviews.push_back(std::move(preview));
        return made;
    };
    bool made = true;
    if (mTargets.empty()) {
        made = addPreview(frame, nullptr, true);
    } else {
        for (const auto& [item, flag] : mTargets) {
            auto* l = static_cast<Picture::layer*>(item);
            Rect r = l->bounds;
            if (selection && !SectRect(&r, &c->selection_bounds, &r)) continue;
            if (!(made = addPreview(r, l, flag))) break;
        }
    }
    // A preview that could not take its pixels would commit nothing over its
    // layer: the transform does not open.
    if (!made || mPreviews.empty()) {
        const bool memoryShort = !made;
        Close();
        cancel_transform_undo(c);
        KeepUnchanged();
        mUndoOpen = false;
        return Fail(memoryShort ? kOutOfMemoryAlert : 0);
    }
    KeepUnchanged();
    mOpen = true;
    mDirty = false;
    mHandles.CapturePreviousRect(area);
    Redraw();
    return true;
}

bool TransformSession::WaitForPlanesAhead(double seconds) { return Distortion::SourcePlane::WaitForAhead(seconds); }

double TransformSession::PlanesAheadSeconds() { return Distortion::SourcePlane::AheadSeconds(); }

uint64_t TransformSession::PlanesRead() { return Distortion::SourcePlane::ReadsMade(); }

void TransformSession::PreparePlanesAhead() {
    // Only a frame whose commit reads its layers whole into planes asks for
    // them, as it is first dragged: a scale, a mirror or a move along the
    // pixel axes reads the layers where they lie and leaves the memory to
    // the tiles of its result.
    if (mCanvas == nullptr) return;
    const bool selection = Selection::is_selection(mCanvas);
    for (const auto& p : mPreviews)
        if (p->source != mCanvas && CommitReadsPlanes(*p, mHandles, selection))
            Distortion::SourcePlane::PrepareAhead(Distortion::SourcePlane::Bytes(p->width, p->height, 1));
}

void TransformSession::BeginDrag() {
    mHandles.BackupNodes();
    mHandles.CapturePreviousRect(mArea);
    mDragging = true;
}

void TransformSession::EndDrag() {
    mDragging = false;
    // A preview that could not write all it drew is drawn again too.
    bool incomplete = false;
    for (auto& p : mPreviews) incomplete = incomplete || p->drawIncomplete;
    if (!mDrafted && !incomplete) return;
    mDrafted = false;
    if (mOpen) Redraw();
}

bool TransformSession::DragTo(DragKind kind, const DragRoles& roles, uint32_t modifiers,
                              const CHandles::CNode& start, const CHandles::CNode& current, bool edge) {
    if (!mOpen) return false;
    CTransformDrags drags(mHandles);
    drags.SetRoles(roles);
    drags.SetModifiers(modifiers);
    if (!drags.Drag(kind, start, current, edge)) return false;
    if (kind != DragKind::move && kind != DragKind::centre)
        for (auto& p : mPreviews) p->moveOnly = false;
    mDirty = true;
    PreparePlanesAhead();
    Redraw();
    return true;
}

void TransformSession::Rotate(double angle) {
    if (!mOpen) return;
    CTransformDrags(mHandles).DoRotate(angle);
    for (auto& p : mPreviews) p->moveOnly = false;
    mDirty = true;
    PreparePlanesAhead();
    Redraw();
}

void TransformSession::SetFrame(const CHandles::CNode (&corners)[4], const CHandles::CNode& centre) {
    if (!mOpen) return;
    const Rect& r = mHandles.startRect;
    const double start[4][2] = {{double(r.left), double(r.top)}, {double(r.right), double(r.top)},
                                {double(r.right), double(r.bottom)}, {double(r.left), double(r.bottom)}};
    const double dx = corners[0].x - start[0][0], dy = corners[0].y - start[0][1];
    bool move = dx == std::trunc(dx) && dy == std::trunc(dy);
    for (int i = 0; i < 4; ++i) {
        mHandles.corners[i] = corners[i];
        move = move && corners[i].x - start[i][0] == dx && corners[i].y - start[i][1] == dy;
    }
    mHandles.centre = centre;
    if (!move)
        for (auto& p : mPreviews) p->moveOnly = false;
    mDirty = true;
    PreparePlanesAhead();
    Redraw();
}

void TransformSession::Redraw() {
    const bool draft = mDragging && mFullPreview;
    mDrafted = draft;
    for (auto& p : mPreviews) {
        if (draft) {
            p->DrawDraft();
        } else if (mFullPreview) {
            p->Draw(true, true);
        } else {
            // The document changes only when a source is lifted.
            if (p->keepSource || !p->notLifted) continue;
            p->Remove();
        }
        p->Invalidate();
    }
}

void TransformSession::SetFullPreview(bool full) {
    if (full == mFullPreview) return;
    mFullPreview = full;
    if (!mOpen) return;
    if (!full)
        for (auto& p : mPreviews) {
            p->Erase();
            p->RedrawEditArea(p->lastBounds);
        }
    Redraw();
}

bool TransformSession::BuildResult(CPreview& preview, Result& out, Picture::picture* selectionScratch) {
    Picture::canvas* c = mCanvas;
    const bool canvasSource = preview.source == c;
    int left = 0, top = 0, width = c->width, height = c->height;
    if (!canvasSource) {
        // The union of the frame and the layer, at most the largest document.
        const Rect B = sessionFrameBounds(mHandles);
        const Rect& S = preview.source->bounds;
        top = std::min<int>(B.top, S.top);
        left = std::min<int>(B.left, S.left);
        height = std::max<int>(B.bottom + 1, S.bottom) - top;
        width = std::max<int>(B.right + 1, S.right) - left;
        if (height > kLargestSide) {
            top += int(std::trunc((height - kLargestSide) * 0.5 + 0.5));
            height = kLargestSide;
        }
        if (width > kLargestSide) {
            left += int(std::trunc((width - kLargestSide) * 0.5 + 0.5));
            width = kLargestSide;
        }
    }
    Picture::layer* made = Picture::make_picture_scrap(short(height + 2 * kDestinationBorder), short(width + 2 * kDestinationBorder),
                                     0xFF000000u, false);
    if (made == nullptr) return false;
    out.made = made;
    made->h = int16_t(left - kDestinationBorder);
    made->v = int16_t(top - kDestinationBorder);
    made->bounds = Rect{sessionShort(top), sessionShort(left), sessionShort(top + height), sessionShort(left + width)};
    made->kind = Picture::kCruiserImage;
    made->composite_method = 0;
    made->depth_method = 3;
    made->opacity = 65535;
    if (preview.HasDepth()) Registered<Picture::IMediaState>::get().create_impasto_db(made);
    // Its tiles are made as the render first writes into them: those the
    // frame does not reach stay constant.

    // A layer without a relief lifted whole: where the lift left clear
    // words, the render lays its pixels over them as it writes them.
    Picture::picture* source = preview.source;
    const bool depth = !canvasSource && made->depth_db.valid() && source->depth_db.valid();
    ClearUnder known, laid;
    // Whether the layer holds nothing but clear words under the made one:
    // the lift left them over every cell of the layer, and past its cells
    // there is nothing.
    bool clearUnderAll = false;
    if (!canvasSource && !depth && preview.clearedWhole) {
        const Rect& r = preview.sourceRect;
        known = {r.top, r.left, r.top + preview.height, r.left + preview.width};
        laid = {known.top - made->v, known.left - made->h, known.bottom - made->v, known.right - made->h};
        clearUnderAll = known.top <= source->v && known.left <= source->h &&
                        known.bottom >= source->v + source->height && known.right >= source->h + source->width;
        // The render then lays every pixel it writes over the clear word
        // there, and the made layer needs no second pass.
        if (clearUnderAll) laid = {0, 0, made->height, made->width};
    }
    // A layer that holds nothing but the clear word it is filled with gives
    // its tiles back before the render takes the made layer's: their memory
    // is used again rather than pages the system must supply and clear.
    if (clearUnderAll && tile_store::fill_value(source->pixel_db.get()) == kClearUnder)
        tile_store::clear_to_fill(source->pixel_db.get());
    const bool selection = selectionScratch != nullptr;
    wk_suppress_progress = true;
    const DistortResult rendered = ApplyDistort(preview, mHandles, selectionScratch, made, int16_t(-made->h),
                                                int16_t(-made->v), 1, selection, DistortOrder::targetPixels, laid);
    wk_suppress_progress = false;
    if (rendered != DistortResult::done) return false;
    if (canvasSource) return true;

    // The rendered pixels over what stays of the lifted layer; where nothing
    // was rendered the layer's own depth stays too.
    if (!depth) return clearUnderAll || overLiftedLayer(made, source, known, true);
    const std::size_t n = static_cast<std::size_t>(made->width);
    std::vector<uint32_t> row(n), under(n), rowDepth(n), underDepth(n);
    constexpr std::size_t kSeparateRuns = 64;
    for (int y = 0; y < made->height; ++y) {
        if (!tile_store::get_row(made->pixel_db.get(), y, 0, made->width, row.data())) return false;
        if (depth && !tile_store::get_row(made->depth_db.get(), y, 0, made->width, rowDepth.data())) return false;
        std::fill(under.begin(), under.end(), 0xFF000000u);
        if (depth) std::fill(underDepth.begin(), underDepth.end(), tile_store::fill_value(made->depth_db.get()));
        const int sy = made->v + y - source->v;
        const int from = std::max<int>(made->h, source->h);
        const int to = std::min<int>(made->h + made->width, source->h + source->width);
        if (sy >= 0 && sy < source->height && from < to) {
            const int count = to - from, at = from - made->h;
            if (!tile_store::get_row(source->pixel_db.get(), sy, from - source->h, count, under.data() + at)) return false;
            if (depth &&
                !tile_store::get_row(source->depth_db.get(), sy, from - source->h, count, underDepth.data() + at))
                return false;
        }
        // Only the words that change are written back: the rows the frame
        // does not reach over a clear layer stay as they are, and their tiles
        // are never made.
        std::size_t first = n, last = 0, firstDepth = n, lastDepth = 0;
        for (std::size_t x = 0; x < n; ++x) {
            if (depth && (row[x] >> 24) == 255 && rowDepth[x] != underDepth[x]) {
                rowDepth[x] = underDepth[x];
                firstDepth = std::min(firstDepth, x);
                lastDepth = x;
            }
            const uint32_t over = WordOver(row[x], under[x]);
            if (over == row[x]) continue;
            row[x] = over;
            // Changed words far apart go back as separate runs: the words
            // between them need no writing.
            if (first < n && x > last + kSeparateRuns) {
                if (!tile_store::put_row(made->pixel_db.get(), y, int(first), int(last - first + 1), row.data() + first))
                    return false;
                first = x;
            }
            first = std::min(first, x);
            last = x;
        }
        if (first < n && !tile_store::put_row(made->pixel_db.get(), y, int(first), int(last - first + 1), row.data() + first))
            return false;
        if (firstDepth < n && !tile_store::put_row(made->depth_db.get(), y, int(firstDepth), int(lastDepth - firstDepth + 1),
                                                   rowDepth.data() + firstDepth))
            return false;
    }
    return true;
}

bool TransformSession::CarryLayerMask(CPreview& preview, Result& out, bool selection) {
    Picture::canvas* c = mCanvas;
    Picture::picture* source = preview.source;
    Picture::layer* made = out.made;
    if (source == c || source == nullptr || source->mask == nullptr || made == nullptr) return true;
    // With a selection only the selected pixels moved, and a duplicate
    // leaves the layer's own where they were: the mask stays where it lay
    // over the layer.
    if (selection || preview.keepSource) return copy_layer_mask(c, source, made, c->bounds);
    // The mask's values over the lifted rectangle ride in the top bytes of a
    // stand-in for the lifted pixels (a value of 255 is the clear word), and
    // the same frame renders them.
    const layer_mask* from = source->mask;
    const int w = preview.width, h = preview.height;
    RIP::IPictureDatabase* standIn = tile_store::create(short(w), short(h), kClearUnder, RIP::tile_data_pixels, 0, 0);
    if (!tile_store::live(standIn)) return false;
    struct StoreGone {
        RIP::IPictureDatabase*& db;
        ~StoreGone() { tile_store::dispose(db); }
    } standInGone{standIn};
    std::vector<uint8_t> values(size_t(std::max(w, int(made->width))));
    std::vector<uint32_t> words(values.size());
    for (int y = 0; y < h; ++y) {
        if (!layer_mask_row(from, preview.sourceRect.top + y, preview.sourceRect.left, w, values.data())) return false;
        for (int x = 0; x < w; ++x) words[size_t(x)] = uint32_t(values[size_t(x)]) << 24;
        if (!tile_store::put_row(standIn, y, 0, w, words.data())) return false;
    }
    Picture::layer* carried = Picture::make_picture_scrap(made->height, made->width, kClearUnder, false);
    if (carried == nullptr) return false;
    struct ScrapGone {
        Picture::layer* l;
        ~ScrapGone() { dispose_picture_scrap(l); }
    } carriedGone{carried};
    carried->h = made->h;
    carried->v = made->v;
    carried->kind = Picture::kCruiserImage;
    // The preview renders from its lifted stores: the stand-in takes the
    // pixels' place for one render, without the relief.
    struct Swap {
        CPreview& p;
        RIP::IPictureDatabase* pixels;
        RIP::IPictureDatabase* depth;
        ~Swap() {
            p.sourcePixels = pixels;
            p.sourceDepth = depth;
        }
    } swap{preview, preview.sourcePixels, preview.sourceDepth};
    preview.sourcePixels = standIn;
    preview.sourceDepth = nullptr;
    wk_suppress_progress = true;
    const DistortResult rendered =
        ApplyDistort(preview, mHandles, nullptr, carried, int16_t(-carried->h), int16_t(-carried->v), 1, false);
    wk_suppress_progress = false;
    if (rendered != DistortResult::done) return false;

    // The new mask covers the made layer's area; what the frame does not
    // reach shows the layer (255), past the area the old outside value.
    const Rect placed{made->v, made->h, int16_t(made->v + made->height), int16_t(made->h + made->width)};
    if (made->mask != nullptr) dispose_layer_mask(static_cast<Picture::cruiser*>(made));
    if (!initialize_layer_mask(c, made, placed, placed, 255)) return false;
    layer_mask* m = made->mask;
    const Rect full = m->GetFullRect();
    bool ok = true;
    for (int y = 0; ok && y < made->height; ++y) {
        ok = tile_store::get_row(carried->pixel_db.get(), y, 0, made->width, words.data());
        for (int x = 0; ok && x < made->width; ++x) values[size_t(x)] = uint8_t(words[size_t(x)] >> 24);
        ok = ok && m->database->pb_put_mask_packed(short(placed.top + y - full.top), short(placed.left - full.left),
                                                   short(made->width), values.data()) == RIP::PixelStatus::done;
    }
    if (!ok) {
        dispose_layer_mask(static_cast<Picture::cruiser*>(made));
        return false;
    }
    m->enabled = from->enabled;
    m->position_flag = from->position_flag;
    m->outside_value = from->outside_value;
    m->visible = from->visible;
    made->cache_dirty = true;
    return true;
}

bool TransformSession::CommitResult(CPreview& preview, Result& result, Picture::picture* selectionScratch) {
    Picture::canvas* c = mCanvas;
    Picture::layer* made = result.made;
    if (preview.source == c) {
        // The rendered pixels go onto the canvas; its top bytes are the selection.
        std::vector<uint32_t> row(size_t(c->width)), top(size_t(c->width)), sel(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            if (!tile_store::get_row(c->pixel_db.get(), y, 0, c->width, row.data())) continue;
            if (!tile_store::get_row(made->pixel_db.get(), y - made->v, -made->h, c->width, top.data())) continue;
            if (selectionScratch && !tile_store::get_row(selectionScratch->pixel_db.get(), y, 0, c->width, sel.data()))
                continue;
            for (int x = 0; x < c->width; ++x) {
                const uint32_t mask = selectionScratch ? sel[size_t(x)] >> 24 : row[size_t(x)] >> 24;
                const uint32_t colour = WordOver(top[size_t(x)], row[size_t(x)] & 0x00FFFFFFu) & 0x00FFFFFFu;
                row[size_t(x)] = colour | (mask << 24);
            }
            if (tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data())) continue;
            // The rows written so far go back to the words the transform's
            // undo entry saved, as they were when it opened; a cancel then
            // puts the lifted source back over them. These rows' tiles were
            // just written, so they need no new ones; one that still cannot
            // be put back stays as written.
            for (int r = 0; r <= y; ++r)
                if (Picture::pb_get_xundo(c, short(r), 0, short(c->width), row.data()))
                    (void)tile_store::put_row(c->pixel_db.get(), r, 0, c->width, row.data());
            return false;
        }
        return true;
    }
    // A layer: the made layer takes the source's place, name and attributes.
    auto* source = static_cast<Picture::layer*>(preview.source);
    made->name = source->name;
    made->flags = source->flags;
    made->composite_method = source->composite_method;
    made->depth_method = source->depth_method;
    made->opacity = source->opacity;
    made->in_group = source->in_group;
    made->selected = preview.sourceSelected;
    recompute_mask_bounds(made, false);
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    reportBatch(false);
    if (init_operations_undo(kTransformUndoCode, c)) {
        Picture::cruiser_group* container = layers.find_tightest_enclosing_group(c, source);
        Picture::picture* parent = container == c ? nullptr : dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(container));
        const bool wasCurrent = c->selected_cruiser == source;
        Utility::insqueue(&source->link, &made->link); // just above the source
        add_undo_insert(made, parent, c);
        layers.RunCreateRawLayer(c, made);
        source->selected = false;
        LayerOps::remove_layer_into_undo(c, source);
        Picture::done_with_undo();
        result.made = nullptr; // the document holds it now
        if (wasCurrent) c->set_selected_cruiser(made);
    }
    reportBatch(true);
    return true;
}

bool TransformSession::CommitSelection(Picture::picture* selectionScratch) {
    Picture::canvas* c = mCanvas;
    std::vector<uint32_t> sel(size_t(c->width));
    std::vector<uint8_t> mask(size_t(c->width));
    for (int y = 0; y < c->height; ++y) {
        if (!tile_store::get_row(selectionScratch->pixel_db.get(), y, 0, c->width, sel.data())) continue;
        for (int x = 0; x < c->width; ++x) mask[size_t(x)] = uint8_t(sel[size_t(x)] >> 24);
        if (Selection::put_mask_row(c, y, 0, c->width, mask.data())) continue;
        // The rows written so far, this one in part, go back to the mask
        // the transform's undo entry saved as it opened; no layer has been
        // committed, so that entry is the newest. Their tiles were just
        // written and need no new ones.
        for (int r = 0; r <= y; ++r) {
            if (!Picture::pb_get_xundo(c, short(r), 0, short(c->width), sel.data())) continue;
            for (int x = 0; x < c->width; ++x) mask[size_t(x)] = uint8_t(sel[size_t(x)] >> 24);
            (void)Selection::put_mask_row(c, r, 0, c->width, mask.data());
        }
        return false;
    }
    return true;
}

bool TransformSession::Apply() {
    if (!mOpen) return false;
    Picture::canvas* c = mCanvas;
    if (!mDirty) {
        Cancel();
        return true;
    }
    for (auto& p : mPreviews) {
        if (!p->HasPixels()) return Fail(kOutOfMemoryAlert);
        // The result is laid over what stays of a lifted source: a source
        // not lifted yet is lifted now, or nothing is committed.
        if (!p->keepSource && p->notLifted) p->Remove();
        if (!p->keepSource && p->notLifted) return Fail(kOutOfMemoryAlert);
    }

    CommitFilter filter;
    ProgressReport progress;
    const bool hadSelection = Selection::is_selection(c);
    Picture::layer* selectionScratch = nullptr;
    if (hadSelection) {
        selectionScratch = Picture::make_picture_scrap(c->height, c->width, 0xFF000000u, false);
        if (selectionScratch == nullptr) return Fail(kOutOfMemoryAlert);
    }
    struct ScratchGone {
        Picture::layer*& l;
        ~ScratchGone() {
            if (l) dispose_picture_scrap(l);
        }
    } scratchGone{selectionScratch};
    // Only a commit that carries the selection reads the previews' copies
    // of the canvas: without one they go before the results take tiles, as
    // do saved copies of the sources that nothing reads any more.
    for (auto& p : mPreviews) {
        if (!hadSelection) p->ReleaseCanvasCopy();
        else if (!p->KeepCanvasCopy()) return Fail(kOutOfMemoryAlert);
        p->ReleaseSavedCopy();
    }

    // Every source is rendered before the document changes.
    std::vector<Result> results(mPreviews.size());
    const float n = float(mPreviews.size());
    for (size_t i = 0; i < mPreviews.size(); ++i) {
        if (!BuildResult(*mPreviews[i], results[i], selectionScratch) ||
            !CarryLayerMask(*mPreviews[i], results[i], hadSelection))
            return Fail(kOutOfMemoryAlert);
        if (wk_fraction(float(i + 1) / n, true)) return false;
    }

    // The selection that moved with layers goes in before any layer is
    // committed, so a mask the canvas cannot take leaves the layers alone.
    if (hadSelection && !mPreviews.empty() && mPreviews.front()->source != c && !CommitSelection(selectionScratch))
        return Fail(kOutOfMemoryAlert);
    // Only the canvas, which is transformed alone, can fail here.
    for (size_t i = 0; i < mPreviews.size(); ++i)
        if (!CommitResult(*mPreviews[i], results[i], selectionScratch)) return Fail(kOutOfMemoryAlert);
    if (hadSelection) {
        Selection::delete_all_path_selections(c);
        c->has_path_selection = false;
        c->selection_visible = false;
        Selection::dirty_selection(c, nullptr);
        if (!c->has_mask_selection) c->frisket_shown = false;
    }
    for (auto& p : mPreviews) {
        p->Dispose();
        p->Finalize();
    }
    mPreviews.clear();
    c->changes = true;
    // The frame goes into the running recordings inside the transform's step.
    RecordTransform(mHandles);
    finalize_transform_undo(c);
    mUndoOpen = false;
    mOpen = false;
    mDirty = false;
    Registered<Picture::ILayersModel>::get().layers_changed(c);
    if (mArea) mArea->invalidateWindow();
    return true;
}

void TransformSession::Close() {
    mDragging = mDrafted = false;
    for (auto& p : mPreviews) {
        p->Erase();
        p->Restore();
        p->Dispose();
        p->Finalize();
    }
    mPreviews.clear();
    mOpen = false;
    mDirty = false;
}

void TransformSession::KeepUnchanged() {
    if (mCanvas && !mChangedBefore) mCanvas->changes.setSilently(false);
}

void TransformSession::Cancel() {
    Close();
    mHandles.OnCancel();
    if (mUndoOpen && mCanvas) {
        cancel_transform_undo(mCanvas);
        KeepUnchanged();
    }
    mUndoOpen = false;
    if (mCanvas) Registered<Picture::ILayersModel>::get().layers_changed(mCanvas);
    if (mArea) mArea->invalidateWindow();
}

} // namespace Zantiq::Orvella::Transform
