// Create Drop Shadow: the kernel, the in-place blur of a plane's transparency,
// the shadow layer and its group with their undo records, and the command.
#include "layerops/drop_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "layerops/attribute_operations.h"
#include "layerops/layer_operation.h"
#include "layers/collapse.h"
#include "layers/layer_convert.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo_lattice.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_names.h"
#include "picture/undo_records.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "utility/tile_memory.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

constexpr uint32_t kShadowClearBlack = 0xFF000000u;
// The farthest a kernel's cells may lie from its centre column.
constexpr float kMostShadowReach = 32767.0f;

// The text of an entry of string list 1, or `fallback` when the table has none.
std::string ShadowText(short index, const char* fallback) {
    TKvoStringUTF8 text;
    if (GetIndexString(text, 1, index) && !text.IsEmpty()) return text.GetUTF8();
    return fallback;
}

// One source row of the ring: row `row` of the plane (held to its first and
// last rows), columns `column` to column + count - 1, those outside the plane
// transparent black.
bool ReadShadowRingRow(ShadowPlane& plane, int row, int column, int count, uint32_t* dst) {
    std::fill(dst, dst + count, kShadowClearBlack);
    const int h = plane.height(), w = plane.width();
    if (h <= 0 || w <= 0) return true;
    row = std::clamp(row, 0, h - 1);
    const int from = std::max(column, 0), to = std::min(column + count, w);
    if (from >= to) return true;
    return plane.get(row, from, to - from, dst + (from - column));
}

// The records of an undo entry appended after `before` (null: all of them).
void DropShadowRecordsAfter(Picture::undo_stack_entry* entry, Utility::queue* before) {
    if (entry == nullptr || !Picture::undo_list_ready(entry->changes)) return;
    Utility::queue* q = before ? before->next : entry->changes.next;
    while (q != &entry->changes) {
        Utility::queue* next = q->next;
        remqueue(q);
        Picture::free_undo_change(reinterpret_cast<Picture::undo_change*>(q));
        q = next;
    }
}

// The last record of the entry, the mark records made after it are dropped to.
Utility::queue* LastShadowRecord(Picture::undo_stack_entry* entry) {
    if (entry == nullptr || !Picture::undo_list_ready(entry->changes) || emptyqueue(&entry->changes)) return nullptr;
    return entry->changes.prev;
}

bool IsShadowImageLayer(Picture::cruiser* item) {
    auto* l = dynamic_cast<Picture::layer*>(item);
    return l != nullptr && item->kind == Picture::kCruiserImage && !l->is_reference;
}

} // namespace

DropShadowSettings& DropShadowSettings::current() {
    static DropShadowSettings settings;
    return settings;
}

// ---------------------------------------------------------------- kernel

bool build_shadow_kernel(float r, float a, float t, ShadowKernel& out) {
    out = ShadowKernel{};
    if (!std::isfinite(r) || !std::isfinite(a) || !std::isfinite(t)) return false;
    if (r < 0.0f || r > kMostShadowRadius || t <= 0.0f || t > 1.0f) return false;
    // Single precision throughout, in this order, so that every build of the
    // program makes the same kernel.
    const float s = std::sin(a), c = std::cos(a);
    const float st = s / t, ct = c / t;
    const float A = c * c + st * st;
    if (!(A > 0.0f)) return false;
    const float D = -(c * (-s) + st * ct) / A;
    const float q = c * ct + st * s;
    const float Q = (q * q) / (A * A);
    const float rr = (r * r) / A;
    // A thinness near 0 makes these overflow: no kernel then.
    if (!std::isfinite(A) || !std::isfinite(D) || !std::isfinite(Q) || !std::isfinite(rr)) return false;
    const int R = int(int16_t(std::floor(r)));
    int least = 0, most = 0;
    for (int y = -R; y <= R; ++y) {
        const float fy = float(y);
        const float w2 = rr - (Q * fy) * fy;
        if (w2 < 0.0f) continue;
        const float w = std::sqrt(w2);
        const float from = std::floor(fy * D - w), to = std::floor(fy * D + w);
        // A kernel wider than a picture can be is refused.
        if (!(from >= -kMostShadowReach && to <= kMostShadowReach)) {
            out = ShadowKernel{};
            return false;
        }
        const int x0 = int(from), x1 = int(to);
        if (out.rows.empty()) {
            least = x0;
            most = x1;
        }
        least = std::min(least, x0);
        most = std::max(most, x1);
        out.rows.push_back({y, x0, x1 - x0 + 1});
        out.cells += x1 - x0 + 1;
    }
    if (out.rows.empty()) return false;
    out.bounds = Rect{short(out.rows.front().offset), short(least), short(out.rows.back().offset + 1),
                      short(most + 1)};
    return true;
}

// ---------------------------------------------------------------- blur

bool DatabasePlane::get(int row, int column, int count, uint32_t* dst) {
    return tile_store::get_row(mPicture->pixel_db.get(), row, column, count, dst);
}

bool DatabasePlane::put(int row, int column, int count, const uint32_t* src) {
    return tile_store::put_row(mPicture->pixel_db.get(), row, column, count, src);
}

bool blur_shadow_plane(ShadowPlane& plane, const Rect& rect, const ShadowKernel& kernel,
                       const ShadowProgress& progress) {
    if (kernel.rows.empty() || kernel.cells <= 0) return false;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return true;
    const int y0 = kernel.bounds.top, y1 = kernel.bounds.bottom - 1;
    const int xmin = kernel.bounds.left, xmax = kernel.bounds.right - 1;
    // The ring holds one source row for every row of the kernel, whatever its
    // height: a tall kernel (a large radius at a steep angle) needs them all.
    const int ringRows = y1 - y0 + 1;
    const int span = w + (xmax - xmin);
    const unsigned long long bytes = (unsigned long long)ringRows * 24u +
                                     ((unsigned long long)ringRows * ringRows + unsigned(w)) * 4u + 129024u;
    std::vector<uint32_t> ring, output;
    std::vector<uint32_t*> rowAt;
    // Each kernel row's first source word for output column 0 in the present row.
    std::vector<const uint32_t*> starts;
    std::vector<int> counts;
    try {
        if (!Utility::TileMemoryPrep(bytes)) throw std::bad_alloc();
        ring.assign(size_t(ringRows) * size_t(span), kShadowClearBlack);
        output.assign(size_t(w), 0);
        rowAt.assign(size_t(ringRows), nullptr);
        starts.assign(kernel.rows.size(), nullptr);
        counts.reserve(kernel.rows.size());
        for (const ShadowKernelRow& kr : kernel.rows) counts.push_back(kr.count);
    } catch (const std::bad_alloc&) {
        stop_alert(11);
        return false;
    }
    for (int i = 0; i < ringRows; ++i) rowAt[size_t(i)] = ring.data() + size_t(i) * size_t(span);
    // Source row s lives in slot (s - first) mod ringRows.
    const int first = rect.top + y0;
    auto slotOf = [&](int source) { return ((source - first) % ringRows + ringRows) % ringRows; };
    for (int s = rect.top + y0; s <= rect.top + y1; ++s)
        if (!ReadShadowRingRow(plane, s, rect.left + xmin, span, rowAt[size_t(slotOf(s))])) return false;
    if (progress.start) progress.start();
    bool whole = true;
    const uint32_t cells = uint32_t(kernel.cells), half = cells / 2;
    for (int y = rect.top; y < rect.bottom && whole; ++y) {
        // The sums of column 0.
        uint32_t total = 0;
        for (size_t k = 0; k < kernel.rows.size(); ++k) {
            const ShadowKernelRow& kr = kernel.rows[k];
            const uint32_t* row = rowAt[size_t(slotOf(y + kr.offset))] + (kr.first - xmin);
            starts[k] = row;
            uint32_t sum = 0;
            for (int i = 0; i < kr.count; ++i) sum += row[i] >> 24;
            total += sum;
        }
        const uint32_t* centre = rowAt[size_t(slotOf(y))] - xmin;
        for (int x = 0; x < w; ++x) {
            output[size_t(x)] = (centre[x] & 0x00FFFFFFu) | (((total + half) / cells) << 24);
            if (x + 1 == w) break;
            // Each row's window slides one column to the right.
            for (size_t k = 0; k < starts.size(); ++k) {
                const uint32_t* row = starts[k] + x;
                const uint32_t out = row[0] >> 24, in = row[counts[k]] >> 24;
                // The row's sum and the total move by the same step.
                total = total - out + in;
            }
        }
        if (!plane.put(y, rect.left, w, output.data())) {
            whole = false;
            break;
        }
        // Every row the blurred one still needs was read before it was
        // written: the slot of row y + y0 takes row y + y1 + 1.
        if (y + 1 < rect.bottom &&
            !ReadShadowRingRow(plane, y + y1 + 1, rect.left + xmin, span, rowAt[size_t(slotOf(y + y0))])) {
            whole = false;
            break;
        }
        if (progress.row_done && progress.row_done(int((long long)(y - rect.top) * 65536 / h))) whole = false;
    }
    if (progress.done) progress.done();
    return whole;
}

// ---------------------------------------------------------------- shadow

DropShadowMaker::DropShadowMaker(Picture::canvas* c, const DropShadowSettings& settings, Merge merge)
    : mCanvas(c), mSettings(settings), mMerge(std::move(merge)) {
    if (!mMerge) mMerge = [](Picture::cruiser_group* group) { return Layers::collapse_group_2(group); };
}

Picture::layer* DropShadowMaker::make_shadow(Picture::layer* l, const ShadowKernel& k) {
    const int h = l->bounds.bottom - l->bounds.top, w = l->bounds.right - l->bounds.left;
    const int height = h + (k.bounds.bottom - k.bounds.top), width = w + (k.bounds.right - k.bounds.left);
    if (h <= 0 || w <= 0 || height > 32767 || width > 32767) return nullptr;
    Picture::layer* shadow = Picture::make_picture_scrap(short(height), short(width), kShadowClearBlack, false);
    if (shadow == nullptr) {
        stop_alert(11);
        return nullptr;
    }
    std::vector<uint32_t> row;
    try {
        row.assign(size_t(w), 0);
    } catch (const std::bad_alloc&) {
        stop_alert(11);
        dispose_picture_scrap(shadow);
        return nullptr;
    }
    // Black with the layer's transparency; a layer without masking counts
    // as opaque and casts the shadow of its whole rectangle.
    const bool masked = l->mask_protect;
    for (int i = 0; i < h; ++i) {
        bool read = tile_store::get_row_extended(l->pixel_db.get(), l->bounds.top - l->v + i,
                                                 l->bounds.left - l->h, w, row.data());
        for (uint32_t& px : row) px = masked ? (px & 0xFF000000u) : 0u;
        if (!read || !tile_store::put_row(shadow->pixel_db.get(), i - k.bounds.top, -k.bounds.left, w, row.data())) {
            dispose_picture_scrap(shadow);
            return nullptr;
        }
    }
    DatabasePlane plane(shadow);
    ShadowProgress progress;
    progress.start = [] { wk_start(ShadowText(188, "Creating drop shadow...")); };
    progress.row_done = [](int fraction) { return wk_fraction(fraction, true); };
    progress.done = [] { wk_done(); };
    if (!blur_shadow_plane(plane, Rect{0, 0, short(height), short(width)}, k, progress)) {
        aborted = false;
        dispose_picture_scrap(shadow);
        return nullptr;
    }
    const int dx = mSettings.x_offset, dy = mSettings.y_offset;
    shadow->kind = Picture::kCruiserImage;
    shadow->bounds = Rect{short(l->bounds.top + k.bounds.top + dy), short(l->bounds.left + k.bounds.left + dx),
                          short(l->bounds.bottom + k.bounds.bottom + dy),
                          short(l->bounds.right + k.bounds.right + dx)};
    shadow->v = shadow->bounds.top;
    shadow->h = shadow->bounds.left;
    shadow->selected = true;
    shadow->name.FromUTF8(ShadowText(259, "Shadow").c_str());
    shadow->opacity = mSettings.opacity;
    shadow->mask_protect = true;
    shadow->mask_inverted = l->mask_inverted;
    shadow->is_open = l->is_open;
    shadow->depth = l->depth;
    shadow->frisket_draw_mode = l->frisket_draw_mode;
    shadow->frisket_draw_inside = l->frisket_draw_inside;
    return shadow;
}

void DropShadowMaker::drop_records_after(Utility::queue* before) {
    DropShadowRecordsAfter(newest_undo_entry(mCanvas), before);
}

bool DropShadowMaker::shadow_of_layer(Picture::layer* l) {
    if (l == nullptr || mCanvas == nullptr || l->link.next == nullptr) return false;
    ShadowKernel k;
    if (!build_shadow_kernel(mSettings.radius, mSettings.angle, mSettings.thinness, k)) return false;
    Picture::layer* shadow = make_shadow(l, k);
    if (shadow == nullptr) return false;
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    if (group == nullptr) {
        stop_alert(249);
        dispose_picture_scrap(shadow);
        return false;
    }
    // The group's name: the template with the layer's name, cut to 32 characters.
    {
        const std::string format = ShadowText(258, "%s and Shadow");
        char text[256] = {};
        if (format.find("%s") != std::string::npos && format.find('%') == format.find("%s"))
            std::snprintf(text, sizeof text, format.c_str(), l->name.GetUTF8());
        else
            std::snprintf(text, sizeof text, "%s", format.c_str());
        group->name.FromUTF8(text);
        group->name.SetLength(32);
    }
    group->is_open = false;
    group->selected = l->selected;
    l->selected = false;
    const bool wasCurrent = mCanvas->selected_cruiser == l;
    Utility::queue* before = LastShadowRecord(newest_undo_entry(mCanvas));
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The group stands where the layer stood; the layer moves into it above
    // its shadow.
    add_undo_insert(group, nullptr, mCanvas);
    Utility::insqueue(&l->link, &group->link);
    group->in_group = l->in_group;
    add_undo_move(l);
    Utility::remqueue(&l->link);
    insqueue(&group->children, &l->link);
    l->in_group = true;
    add_undo_insert(shadow, nullptr, mCanvas);
    insqueue(&group->children, &shadow->link);
    shadow->in_group = true;
    Layers::compute_group_rect(group);
    group->h = group->bounds.left;
    group->v = group->bounds.top;
    group->selected = false;
    if (wasCurrent) {
        mCanvas->floating_flag1 = mCanvas->floating_flag2 = false;
        model.set_floating_picture(mCanvas, group, true, true);
    }
    mCanvas->changes = true;
    if (!mSettings.collapse) return true;
    return collapse_into_one(l, group, before);
}

bool DropShadowMaker::collapse_into_one(Picture::layer* l, Picture::cruiser_group* group, Utility::queue* before) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::layer* merged = mMerge(group);
    if (merged != nullptr) {
        insqueue(group->link.prev, &merged->link);
        merged->in_group = group->in_group;
        add_undo_insert(merged, nullptr, mCanvas);
        add_undo_delete(l, nullptr);
        add_undo_delete(group, nullptr);
        model.set_floating_picture(mCanvas, merged, true, true);
        return true;
    }
    stop_alert(249);
    // The layer goes back where the group stands and the group with the
    // shadow leaves the document; the entry must not keep records of them.
    const bool groupCurrent = mCanvas->selected_cruiser == group;
    Picture::cruiser* shadow = emptyqueue(&group->children) ? nullptr : Picture::cruiser::FromLink(group->children.next);
    Utility::remqueue(&l->link);
    Utility::insqueue(&group->link, &l->link);
    l->in_group = group->in_group;
    l->selected = true;
    Utility::remqueue(&group->link);
    group->link.next = group->link.prev = nullptr;
    drop_records_after(before);
    if (groupCurrent) model.set_floating_picture(mCanvas, l, true, true);
    Panel().DisposeWrapperForCruiser(group);
    if (shadow != nullptr && shadow != l) {
        Panel().DisposeWrapperForCruiser(shadow);
        Utility::remqueue(&shadow->link);
        shadow->link.next = shadow->link.prev = nullptr;
        dispose_picture_scrap(static_cast<Picture::picture*>(shadow));
    }
    dispose_cruiser(group);
    return false;
}

std::vector<Picture::layer*> DropShadowMaker::commit_in_place(Picture::cruiser* item) {
    Utility::queue* before = item->link.prev;
    Utility::queue* after = item->link.next;
    if (before == nullptr || after == nullptr) return {};
    auto* l = dynamic_cast<Picture::layer*>(item);
    if (l != nullptr && item->kind == Picture::kCruiserImage && l->is_reference) {
        // A reference layer becomes a plain copy of its pixels that no
        // longer holds the source, in its place.
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        Rect area = l->bounds;
        auto* copy = dynamic_cast<Picture::layer*>(model.duplicate_cruiser(l, &area));
        if (copy == nullptr) {
            stop_alert(11);
            return {};
        }
        if (copy->is_reference && copy->reference_source && copy->reference_source->use_count > 0)
            --copy->reference_source->use_count;
        copy->is_reference = false;
        copy->reference_source = nullptr;
        auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(l)));
        Utility::insqueue(&l->link, &copy->link);
        copy->in_group = l->in_group;
        add_undo_insert(copy, parent, mCanvas);
        removeFromLayerView(l);
        add_undo_delete(l, parent);
        l->selected = false;
        model.RunCreateRawLayer(mCanvas, copy);
    } else {
        Layers::LayersModel* model = Layers::installed_model();
        if (model == nullptr) return {};
        // The commit's records go into the shadow's own entry.
        Layers::convert_run run;
        run.undo_going = true;
        Layers::convert_to_floater_proc(*model, item, run);
    }
    std::vector<Picture::layer*> made;
    for (Utility::queue* q = before->next; q != after; q = q->next) {
        Picture::cruiser* now = Picture::cruiser::FromLink(q);
        if (now == item) return {};  // still there: it could not be committed
        if (IsShadowImageLayer(now)) made.push_back(static_cast<Picture::layer*>(now));
    }
    return made;
}

bool DropShadowMaker::shadow_of_each(const std::vector<Picture::layer*>& layers) {
    if (layers.empty()) return false;
    for (Picture::layer* l : layers)
        if (!shadow_of_layer(l)) return false;
    return true;
}

bool DropShadowMaker::member(Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        if (!each_member(group)) return false;
        Layers::compute_group_rect(group);
        return true;
    }
    if (IsShadowImageLayer(item)) return shadow_of_layer(static_cast<Picture::layer*>(item));
    return shadow_of_each(commit_in_place(item));
}

bool DropShadowMaker::each_member(Picture::cruiser_group* group) {
    // The next member is taken before each call, so the new shadow groups
    // are not visited.
    for (Utility::queue* q = group->children.next; q != &group->children;) {
        Utility::queue* next = q->next;
        if (!member(Picture::cruiser::FromLink(q))) return false;
        q = next;
    }
    return true;
}

bool DropShadowMaker::run(Picture::cruiser* item) {
    if (mCanvas == nullptr || item == nullptr) return false;
    IDropShadowHost& host = DropShadowHost::get();
    // Layers that are not plain pixels become image layers first, once the
    // user agreed.
    if (item->kind == Picture::kCruiserGroup) {
        if (Layers::group_needs_commit(item) && !host.confirm_group_commit(item)) return false;
    } else if (!IsShadowImageLayer(item) && !host.confirm_commit(item)) {
        return false;
    }
    if (!init_operations_undo(kDropShadowToken, mCanvas)) return false;
    if (Picture::undo_stack_entry* entry = newest_undo_entry(mCanvas)) name_undo_after_item(entry, kDropShadowItem);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    const bool wasCurrent = mCanvas->selected_cruiser == item;
    bool made = false;
    if (item->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        made = each_member(group);
        Layers::compute_group_rect(group);
        // A member's commit may have made it current; the group stays so.
        if (wasCurrent && mCanvas->selected_cruiser != group) model.set_floating_picture(mCanvas, group, true, false);
    } else if (IsShadowImageLayer(item)) {
        made = shadow_of_layer(static_cast<Picture::layer*>(item));
    } else {
        // The committed layer is current when its shadow is made, so that
        // the shadow's group becomes current in turn.
        const std::vector<Picture::layer*> committed = commit_in_place(item);
        if (!committed.empty() && wasCurrent) model.set_floating_picture(mCanvas, committed.back(), true, false);
        made = shadow_of_each(committed);
        if (!committed.empty()) item = committed.back();
    }
    if (Picture::cruiser* outer = model.outermost_enclosing_group(mCanvas, item))
        if (outer->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(outer));
    mCanvas->Invalidate();
    return made;
}

// ---------------------------------------------------------------- command

namespace {

// The shadow as one operation of the layers data source, so that the panel
// reads the whole list again afterwards.
class CreateDropShadowOperation : public BaseLayerOperation {
public:
    explicit CreateDropShadowOperation(Picture::canvas* c) : BaseLayerOperation(c) {}
    OperationChangeDescription operator()(LayersDataSource*) override {
        if (mCanvas == nullptr || mCanvas->selected_cruiser == nullptr) return {};
        DropShadowMaker maker(mCanvas, DropShadowSettings::current());
        made = maker.run(mCanvas->selected_cruiser);
        refresh_layer_panels(true);
        return {Layers::kOperationDone, Layers::kChangeAll};
    }
    bool made = false;
};

} // namespace

bool create_drop_shadow_now() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    CreateDropShadowOperation operation(c);
    OrvellaLayersDataSource()->PerformOperation(operation);
    if (operation.made) rec_create_drop_shadow(DropShadowSettings::current());
    return operation.made;
}

bool do_create_drop_shadow() {
    // Wet watercolour settles into its layer before anything is looked at.
    Registered<Picture::ILatticeWatercolor>::get().Finalize(true, false);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    if (DropShadowHost::get().run_dialog(kDropShadowLayout) != 1) return false;
    return create_drop_shadow_now();
}

} // namespace Zantiq::Orvella::LayerOps
