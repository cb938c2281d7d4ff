// The display walk's per-thread variables and the list of the layers it shows.
#include "picture/display_walk.h"

namespace Zantiq::Orvella::Picture::canvas_walk {

thread_local layer_run_tapes* display_walk::tBandTapes = nullptr;
thread_local const uint32_t* display_walk::tStartRows = nullptr;

// Bottom to top, groups before their members; an item with a companion
// attached is followed in the list by that companion, which the walk hands
// over with it.
void CollectItems(Utility::queue* list, bool hiddenParent, std::vector<walk_item>& out) {
    for (Utility::queue* link = list->next; link != list; link = link->next) {
        cruiser* item = cruiser::FromLink(link);
        cruiser* companion = nullptr;
        if ((item->flags & kCruiserCompanion) && link->next != list) {
            link = link->next;
            companion = cruiser::FromLink(link);
        }
        out.push_back({item, companion, hiddenParent});
        if (item->kind == kCruiserGroup)
            CollectItems(&static_cast<cruiser_group*>(item)->children,
                         hiddenParent || (item->flags & kCruiserHidden), out);
    }
}

} // namespace Zantiq::Orvella::Picture::canvas_walk
