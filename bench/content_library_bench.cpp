// Speed of opening a content library of 2,000 items: its installed store and
// the user's ordering file are read, the items made and loaded, the list
// rebuilt, and the items listed in the user's order; and of a panel's list
// refreshed over such a library: its mirror (the list the nozzle, look and
// scripts panels show) moved onto the library's list, every row's name and
// enabled state read again as the on-screen list does on the announcement.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "bench_library_item.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "databinding/ref_list_data_source.h"
#include "platform/classic/mac_types.h"
#include "prefs/sqlite_wrapper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace Zantiq::Orvella::Content;

using bench_content::BenchItem;

class BenchLibrary : public DBLibrary {
public:
    BenchLibrary() : DBLibrary("") {}
    std::wstring getDefaultExt() const override { return L"paper"; }
    unsigned getExportedLibraryExt() const override { return FourCC("LBPR"); }
    bool MakeCurrentWithoutSelect() override { return true; }
    LibraryItem* CreateItem() const override { return new BenchItem(); }
    Library* NewLibrary() const override { return new BenchLibrary(); }
};

constexpr int kItems = 2000;

// installed/K/Default.paper with kItems rows, user/K/Ordering.dat naming
// them in reverse. Made once per run.
const std::string& LibraryFolders() {
    static const std::string base = [] {
        const std::string root = bench_scratch_root() + "/content_library";
        std::filesystem::create_directories(root + "/installed/K");
        std::filesystem::create_directories(root + "/user/K");
        bench_content::WriteItemStore(root + "/installed/K/Default.paper", "PAPER", kItems, "Paper",
                                      [](int) { return std::string(2000, '\x7f'); });
        std::ofstream ordering(root + "/user/K/Ordering.dat", std::ios::binary);
        for (int i = kItems; i >= 1; --i)
            ordering << "paper|K|Default.paper|" << i << '\n';
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(LibraryFolders(), ignored);
        });
        return root;
    }();
    return base;
}

void BM_OpenLibraryAndListInOrder(benchmark::State& state) {
    const std::string& root = LibraryFolders();
    const std::wstring installed(root.begin(), root.end());
    for (auto _ : state) {
        BenchLibrary library;
        library.SetWritePath(installed + L"/user/K/");
        library.LoadLibraryFromLocation(installed + L"/installed/K/", L"K");
        library.UpdateList();
        std::size_t shown = 0;
        for (unsigned long row = 0; row < library.List().count(); ++row)
            shown += library.List().getValueAtIndex(row).size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_OpenLibraryAndListInOrder)->Unit(benchmark::kMillisecond);

// The on-screen list's answer to "list": every row read again.
class RowReader : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    explicit RowReader(Zantiq::Orvella::DataBinding::IListDataSource& list) : mList(list) {}
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override {
        for (unsigned long row = 0; row < mList.count(); ++row)
            shown += mList.getValueAtIndex(row).size() + (mList.getIsEnabledAtIndex(row) ? 1 : 0);
    }
    std::size_t shown = 0;

private:
    Zantiq::Orvella::DataBinding::IListDataSource& mList;
};

void BM_PanelListRefresh(benchmark::State& state) {
    const std::string& root = LibraryFolders();
    const std::wstring installed(root.begin(), root.end());
    BenchLibrary library;
    library.SetWritePath(installed + L"/user/K/");
    library.LoadLibraryFromLocation(installed + L"/installed/K/", L"K");
    library.UpdateList();
    Zantiq::Orvella::DataBinding::RefListDataSource<Zantiq::Orvella::DataBinding::ILibraryItem*> mirror(
        "bench-panel-list", nullptr, false);
    RowReader rows(mirror);
    mirror.registerForChangeNotifications(&rows, false);
    for (auto _ : state) {
        mirror.link(nullptr);
        mirror.link(&library.List());
    }
    benchmark::DoNotOptimize(rows.shown);
    mirror.unregisterForChangeNotifications(&rows);
    mirror.link(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_PanelListRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
