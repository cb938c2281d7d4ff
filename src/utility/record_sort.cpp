// Median-of-three quicksort that leaves partitions of ten records or fewer to a
// single insertion pass at the end. Records move through a fixed swap buffer.
#include "utility/record_sort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Zantiq::Orvella::Utility {

namespace {

// The swap buffer and the current record size; the sort is not reentrant.
alignas(16) char lrswap[256];
short xrecsz;

constexpr ptrdiff_t kSmallPart = 10;
constexpr int kStackDepth = 32;

using Greater = bool (*)(void*, void*);

struct RecordSorter {
    char* base;
    size_t size;
    Greater greater;

    char* rec(ptrdiff_t k) const { return base + size_t(k) * size; }
    bool gt(ptrdiff_t a, ptrdiff_t b) const { return greater(rec(a), rec(b)); }

    void swap(ptrdiff_t a, ptrdiff_t b) const {
        if (a == b) return;
        std::memmove(lrswap, rec(a), size);
        std::memmove(rec(a), rec(b), size);
        std::memmove(rec(b), lrswap, size);
    }

    // Orders lo, lo + 1 and hi with at most two swaps.
    void medianOfThree(ptrdiff_t lo, ptrdiff_t hi) const {
        const ptrdiff_t a = lo, b = lo + 1, c = hi;
        if (gt(a, b)) {
            if (gt(b, c)) {
                swap(a, c);
            } else {
                swap(a, b);
                if (gt(b, c)) swap(b, c);
            }
        } else if (gt(b, c)) {
            swap(b, c);
            if (gt(a, b)) swap(a, b);
        }
    }

    // Partitions [lo, hi] around the median of three; returns the final
    // positions of the two scans (j holds the pivot afterwards).
    void partition(ptrdiff_t lo, ptrdiff_t hi, ptrdiff_t& iOut, ptrdiff_t& jOut) const {
        swap(lo + (hi - lo) / 2, lo + 1);
        medianOfThree(lo, hi);
        const ptrdiff_t pivot = lo + 1;
        ptrdiff_t i = lo + 2;
        ptrdiff_t j = hi - 1;
        for (;;) {
            // lo and hi bound both scans: lo <= pivot <= hi.
            while (gt(pivot, i)) ++i;
            while (gt(j, pivot)) --j;
            if (j <= i) break;
            swap(i, j);
            ++i;
            --j;
        }
        swap(pivot, j);
        iOut = i;
        jOut = j;
    }

    // Each record, from the second-to-last down to the first, moves right past
    // the records it is greater than.
    void insertionPass(ptrdiff_t n) const {
        for (ptrdiff_t k = n - 2; k >= 0; --k) {
            if (!gt(k, k + 1)) continue;
            std::memcpy(lrswap, rec(k), size);
            ptrdiff_t m = k + 1;
            while (m + 1 < n && greater(lrswap, rec(m + 1))) ++m;
            std::memmove(rec(k), rec(k + 1), size_t(m - k) * size);
            std::memcpy(rec(m), lrswap, size);
        }
    }

    void sort(ptrdiff_t n) const {
        if (n < 2) return;
        if (n > kSmallPart) {
            ptrdiff_t stackLo[kStackDepth], stackHi[kStackDepth];
            int sp = 0;
            ptrdiff_t lo = 0, hi = n - 1;
            for (;;) {
                ptrdiff_t i, j;
                partition(lo, hi, i, j);
                const ptrdiff_t leftN = j - lo;      // lo .. j - 1
                const ptrdiff_t rightN = hi - i + 1; // i .. hi
                const bool bigLeft = leftN > kSmallPart, bigRight = rightN > kSmallPart;
                if (bigLeft && bigRight) {
                    // Push the larger part, go on with the smaller. A full stack
                    // (beyond 2^32 records) leaves the larger part to the final pass.
                    if (rightN >= leftN) {
                        if (sp < kStackDepth) stackLo[sp] = i, stackHi[sp++] = hi;
                        hi = j - 1;
                    } else {
                        if (sp < kStackDepth) stackLo[sp] = lo, stackHi[sp++] = j - 1;
                        lo = i;
                    }
                } else if (bigLeft) {
                    hi = j - 1;
                } else if (bigRight) {
                    lo = i;
                } else if (sp > 0) {
                    --sp;
                    lo = stackLo[sp];
                    hi = stackHi[sp];
                } else {
                    break;
                }
            }
        }
        insertionPass(n);
    }
};

void sortRecords(char* base, unsigned long n, short size, Greater greater) {
    if (!base || !greater || size < 1 || size > short(sizeof lrswap)) return;
    if (n > (unsigned long)(PTRDIFF_MAX / size)) return;
    xrecsz = size;
    RecordSorter{base, size_t(size), greater}.sort(ptrdiff_t(n));
}

} // namespace

void quicksort(char* base, unsigned long n, short size, bool (*greater)(void*, void*)) {
    // Beyond the 16-bit partition sizes of the older form, sort all records
    // rather than a corrupted subset.
    sortRecords(base, n, size, greater);
}

void lquicksort(char* base, unsigned long n, short size, bool (*greater)(void*, void*)) {
    sortRecords(base, n, size, greater);
}

} // namespace Zantiq::Orvella::Utility
