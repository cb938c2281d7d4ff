// Construction of the cruiser base objects and the list helpers.
#include "picture/cruiser.h"

#include "picture/masks_neighbour.h"
#include "picture/picture.h"

#include <cstdint>
#include <string>

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

base_cruiser::base_cruiser() {
    link.next = link.prev = nullptr;
    link.item = this;
}

base_cruiser::~base_cruiser() { Registered<ICruiserLifetime>::get().destroyed(this); }

cruiser::cruiser() : uid(std::to_string(reinterpret_cast<uintptr_t>(this)).c_str()) {}

// A group, shape or text object may hold a layer mask too; its mask cache
// only borrowed it.
cruiser::~cruiser() {
    if (mask == nullptr) return;
    if (lm_cache != nullptr && lm_cache->mask == mask) lm_cache->mask = nullptr;
    Registered<IMasks>::get().dispose_layer_mask(mask);
    mask = nullptr;
}

cruiser_group::cruiser_group() { initqueue(&children); }

void append_cruiser(Utility::queue* list, cruiser* item) {
    insqueue(list->prev, &item->link);
}

void dispose_cruiser(cruiser* item) {
    if (item) item->Dispose();
}

} // namespace Zantiq::Orvella::Picture
