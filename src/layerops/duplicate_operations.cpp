// Duplicating the selected layers, its token, and saving a layer to the
// image portfolio.
#include "layerops/duplicate_operations.h"

#include <vector>

#include "layerops/attribute_operations.h"
#include "layerops/layer_tokens.h"
#include "layerops/list_operations.h"
#include "layers/duplicate_layers.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "layerops/layerops.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

// Copies layers inside a document and between documents, and moves a layer out into the image
// portfolio. Duplicating runs as one operation on the main canvas: the selected layers are
// gathered, each gets a copy linked next to it, and the script token follows only when the
// operation succeeded. Copying to another document walks the source list, descends into open
// groups and gives each copy its own undo entry on the target. Saving to the portfolio ends in a
// delete operation, so it also passes through the layers data source.
constexpr short kDuplicateToken = kFloatDuplicateScriptLine.token;
constexpr size_t kPortfolioNameLimit = 32;

void PutDuplicate(session_channel* channel) { put_token(channel, kDuplicateToken, 0); }

// Characters of UTF-8 text (continuation bytes not counted).
size_t CharacterCount(const std::string& text) {
    size_t n = 0;
    // A continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 and it adds
    // nothing. For the bytes C3 A9 (one accented letter) the masks give C0 and 80, so the count is
    // 1.
    for (unsigned char b : text) n += (b & 0xC0) != 0x80;
    return n;
}

} // namespace

OperationChangeDescription DuplicateSelectedFloater::operator()(LayersDataSource*) {
    // Cleared first so that each early return below reads as a failure through succeeded().
    mSucceeded = false;
    if (mCanvas == nullptr || mCanvas->selected_cruiser == nullptr) return {};
    std::vector<Picture::cruiser*> selected;
    // The layers are gathered before any is copied, because the loop below links new layers into
    // the same lists and moves the selected flags while it runs.
    Layers::for_all_selected_floaters_on_canvas(mCanvas, [&](Picture::cruiser* item) { selected.push_back(item); });
    if (selected.empty()) return {};
    if (!init_operations_undo(kDuplicateToken, mCanvas) || newest_undo_entry(mCanvas) == nullptr) return {};
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    for (Picture::cruiser* item : selected) {
        Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, item, &item->bounds);
        if (copy == nullptr) {
            // A copy that cannot be made takes the whole step back.
            Picture::done_with_undo();
            Picture::undo(true);
            refresh_layer_panels(true);
            return {};
        }
        // The copy is linked right after its original, which is one place higher since lists run
        // from bottom to top. It shares the original's list, so it also takes its in_group value,
        // and the parent for the undo record can be looked up from the original.
        Utility::insqueue(&item->link, &copy->link);
        copy->in_group = item->in_group;
        auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(item)));
        add_undo_insert(copy, parent, mCanvas);
        model.RunCreateRawLayer(mCanvas, copy);
        item->selected = false;
        copy->selected = true;
        // Selection passes from original to copy for each layer, but only the copy of the current
        // layer becomes current and sets the canvas's selection rectangle.
        if (mCanvas->selected_cruiser == item) {
            mCanvas->set_selected_cruiser(copy);
            mCanvas->selection_rect = copy->bounds;
        }
        selections.inval_floating_selection(mCanvas, copy, nullptr);
    }
    Picture::done_with_undo();
    mCanvas->changes = true;
    mSucceeded = true;
    refresh_layer_panels(true);
    return {Layers::kOperationDone, Layers::kChangeAll};
}

bool duplicate_selected_floater() {
    DuplicateSelectedFloater duplicate(Picture::canvas::GetCanvasMainBuffer());
    OrvellaLayersDataSource()->PerformOperation(duplicate);
    // A failed or empty duplication leaves no token in the script.
    if (!duplicate.succeeded()) return false;
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    PutDuplicate(nullptr);
    return true;
}

namespace {

constexpr short kDragCopyOperation = 39;

// Copies the selected members of a list from the bottom up; false when a
// copy could not be made (the walk stops there).
bool CopySelectedMembers(Picture::cruiser_group* source, Picture::canvas* target, int& made) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The walk starts at the bottom layer and each copy is appended at the top of the target, so
    // the stacking order survives: A below B in the source gives A below B in the target.
    for (Utility::queue* link = source->children.next; link != &source->children;
         link = link->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(link);
        // An open group is never copied itself, even when selected; only its selected members are.
        // A closed group is copied whole if it is selected. The count is shared through the
        // reference, and a failure inside a group ends the outer walk too.
        if (member->kind == Picture::kCruiserGroup && member->is_open) {
            if (!CopySelectedMembers(static_cast<Picture::cruiser_group*>(member), target, made)) return false;
            continue;
        }
        if (!member->selected) continue;
        // The copy is first made at the target's selection corner in the member's size. A member
        // with top 10, left 20, bottom 60, right 120 and a corner at 0, 0 gives the rectangle 0,
        // 0, 50, 100.
        const int16_t height = int16_t(member->bounds.bottom - member->bounds.top);
        const int16_t width = int16_t(member->bounds.right - member->bounds.left);
        const Rect r{target->selection_rect.top, target->selection_rect.left,
                     int16_t(target->selection_rect.top + height), int16_t(target->selection_rect.left + width)};
        Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, member, &r);
        if (copy == nullptr) return false;
        insqueue(target->children.prev, &copy->link);
        // A plug-in layer among the copies now belongs to the other document.
        Registered<Picture::IPluginHost>::get().assign_parent_pic(target, copy);
        model.set_floating_picture(target, copy, true, true);
        // A copied group needs its rectangle computed before the shift below, which reads the
        // copy's bounds. With the copy at left 0, top 0 and the member at left 20, top 10, the
        // shift is 20 across and 10 down.
        if (copy->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(copy));
        model.add_delta_group(copy, short(member->bounds.left - copy->bounds.left),
                              short(member->bounds.top - copy->bounds.top));
        if (init_other_undo(target, Picture::undo_op::layer_added, kDragCopyOperation, false))
            if (Picture::undo_stack_entry* entry = newest_undo_entry(target)) {
                entry->canvas_ = target;
                entry->predecessor = copy;
            }
        Picture::done_with_undo();
        model.RunCreateRawLayer(target, copy);
        Rect area = member->bounds;
        Registered<Picture::IDocumentWindows>::get().inval_back(target, member, &area);
        ++made;
    }
    return true;
}

} // namespace

int copy_all_selected_floaters(Picture::cruiser_group* source, Picture::canvas* target) {
    // Source and target must differ, since copies are appended to the target's list while the
    // source's list is being walked.
    if (source == nullptr || target == nullptr || source == target) return 0;
    if (target->selected_cruiser) {
        Registered<Picture::ILayersModel>::get().deselect_floater(target, true);
        Layers::deselect_all_floating_selections(target);
    }
    target->floating_flag1 = target->floating_flag2 = false;
    int made = 0;
    CopySelectedMembers(source, target, made);
    // Copies made before a failure stay, so the target is marked changed and redrawn for a partial
    // result as well.
    if (made > 0) {
        target->changes = true;
        target->Invalidate();
    }
    return made;
}

const Script::TokenDescriptor<Script::NoValues> kDuplicateLine = Script::BareLine(kDuplicateToken, "floating_duplicate_selection");

bool proc_float_duplicate(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kDuplicateLine, [](const Script::NoValues&) { return duplicate_selected_floater(); }, request, channel, header, text);
}

int save_cruiser_to_portfolio(Picture::canvas* c, Picture::cruiser* item) {
    if (c == nullptr || item == nullptr) return 1;
    IImagePortfolio& portfolio = ImagePortfolio::get();
    const std::string proposed = c->selected_cruiser ? c->selected_cruiser->name.GetUTF8() : std::string();
    std::string name;
    // Only a cancel or an acceptable name leaves this loop. The limit counts characters, not
    // bytes: 31 two-byte letters pass with 62 bytes, while 32 plain letters are refused.
    for (;;) {
        if (!portfolio.AskName(proposed, &name)) return 1;
        if (name.empty()) continue;
        if (CharacterCount(name) >= kPortfolioNameLimit) {
            portfolio.WarnNameTooLong();
            continue;
        }
        break;
    }
    // The replace question is put only when the name is already taken.
    if (portfolio.Contains(name) && !portfolio.ConfirmReplace(name)) return 0;
    // The layer leaves the document only once it is stored.
    if (!portfolio.Store(name, item)) return 1;
    // The delete operation is given the canvas and not the layer, so the item is first made the
    // only selected layer and the current one.
    Layers::deselect_all_floating_selections(c);
    item->selected = true;
    c->set_selected_cruiser(item);
    DeleteLayer remove(c, true);
    OrvellaLayersDataSource()->PerformOperation(remove);
    return 1;
}

} // namespace Zantiq::Orvella::LayerOps
