// A paper-typed library item with no behaviour of its own, for the benchmarks
// that fill, load and exchange item stores.
#pragma once

#include "content/db_library_item.h"

namespace bench_content {

class BenchItem : public Zantiq::Orvella::Content::DBLibraryItem {
public:
    std::string GetType() const override { return "PAPER"; }
    void Select() override {}
    Zantiq::Orvella::Content::LibraryItem* Clone() override { return new BenchItem(); }
};

} // namespace bench_content
