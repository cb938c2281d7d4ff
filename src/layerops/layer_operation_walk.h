// The layer-tree walk of the layer operations (included by layer_operation.h).
#pragma once

#include "layers/layer_tree.h"

namespace Zantiq::Orvella::LayerOps::Private::Utility {

template <class Predicate>
void IterateWithPredicate(Picture::cruiser_group* group, Predicate& predicate, IterationStrategy strategy) {
    if (group == nullptr) return;
    Zantiq::Orvella::Utility::queue* head = &group->children;
    for (Zantiq::Orvella::Utility::queue* link = head->prev; link != head && link != nullptr;) {
        // The neighbour below is taken first: the predicate may unlink the
        // layer, or place other layers above it, and the walk goes on below.
        Zantiq::Orvella::Utility::queue* below = link->prev;
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (!predicate(item)) return;
        const bool container = Layers::is_container(item);
        const bool enter = container && (item->kind == Picture::kCruiserGroup
                                             ? strategy == kEnterAll || (strategy == kEnterOpen && item->is_open)
                                             : strategy == kEnterAll || strategy == kEnterOpen);
        if (enter && item->link.next != nullptr)
            IterateWithPredicate(static_cast<Picture::cruiser_group*>(item), predicate, strategy);
        link = below;
    }
}

} // namespace Zantiq::Orvella::LayerOps::Private::Utility
