// The packed form of shapes, as scripts carry it: any bytes to the blob
// reader. What is accepted must pack to the same bytes it was read from, up
// to what reading normalises, and read back to as many shapes; what is
// refused must say why and keep only whole shapes.
#include "shapes/packed_shapes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int count_shapes_in(queue* q) {
    int n = 0;
    for (queue* e = q->next; e != q; e = e->next) n += 1 + count_shapes_in(&static_cast<shape*>(cruiser::FromLink(e))->children);
    return n;
}

void free_shapes_in(queue* q) {
    while (!emptyqueue(q)) {
        queue* e = q->next;
        remqueue(e);
        delete cruiser::FromLink(e);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    queue q;
    initqueue(&q);
    std::string error;
    int called = 0;
    const bool ok = shapes::unpack_shapes_bytes(data, size, &q, [](void* c, cruiser*) { ++*static_cast<int*>(c); },
                                                &called, error);
    if (!ok && error.empty()) std::abort();
    if (called != countqueue(&q)) std::abort();
    if (!emptyqueue(&q)) {
        auto* first = static_cast<shape*>(cruiser::FromLink(q.next));
        const int16_t count = int16_t(countqueue(&q));
        const std::vector<uint8_t> again = shapes::pack_shapes_bytes(first, count);
        if (again.size() != shapes::s_pack_estimate(first, count)) std::abort();
        queue back;
        initqueue(&back);
        if (!shapes::unpack_shapes_bytes(again.data(), again.size(), &back, nullptr, nullptr, error)) std::abort();
        if (count_shapes_in(&back) != count_shapes_in(&q)) std::abort();
        if (shapes::pack_shapes_bytes(static_cast<shape*>(cruiser::FromLink(back.next)), count) != again)
            std::abort();
        free_shapes_in(&back);
    }
    free_shapes_in(&q);
    return 0;
}
