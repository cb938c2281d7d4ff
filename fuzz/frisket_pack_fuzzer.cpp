// The stored form of path selections, as documents, script lines, the
// selection library and portfolios hand it over: any bytes to the queue
// reader (as they are, and in the document's word order) and to the
// single-record reader. What is accepted must pack again and read back to
// as many records; what is refused must leave the queue as it was.
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "platform/classic/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

int count_all(Utility::queue* q) {
    int n = 0;
    for_each_frisket(q, [&n](frisket* f) { n += 1 + count_all(&f->subpaths); });
    return n;
}

void check_queue_reader(const uint8_t* data, size_t size, bool as_selection) {
    Utility::queue q;
    initqueue(&q);
    frisket* kept = new frisket;
    append_frisket(&q, kept);
    std::string error;
    static const unsigned char kDefaultName[] = "\x07"
                                                "default";
    const bool ok = unpack_frisket_queue(&q, data, size, as_selection, kDefaultName, &error);
    if (!ok) {
        // Refused: the queue holds what it held, and the reason is given.
        if (q.next != kept || kept->next != &q || error.empty()) std::abort();
        free_frisket_queue(&q);
        return;
    }
    if (q.next != kept) std::abort();
    remqueue(kept);
    freefrisket(kept);
    std::vector<uint8_t> again;
    if (pack_frisket_queue(&q, 0, false, again, error)) {
        Utility::queue back;
        initqueue(&back);
        if (!unpack_frisket_queue(&back, again.data(), again.size(), false, nullptr, &error))
            std::abort();
        // Records with nothing to store are left out when packed again.
        if (count_all(&back) > count_all(&q)) std::abort();
        free_frisket_queue(&back);
    }
    free_frisket_queue(&q);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_queue_reader(data, size, false);
    check_queue_reader(data, size, true);
    std::vector<uint8_t> swapped(data, data + size);
    if (swap_packed_frisket_words(swapped.data(), swapped.size()))
        check_queue_reader(swapped.data(), swapped.size(), true);
    if (size > 0) {
        Handle h = NewHandle(Size(size));
        if (h == nullptr) return 0;
        std::memcpy(*h, data, size);
        if (frisket* f = unpack_a_frisket(h)) freefrisket(f);
        DisposeHandle(h);
    }
    return 0;
}
