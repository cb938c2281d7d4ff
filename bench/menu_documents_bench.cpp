// The menus of the started program with 20 documents open: the full menu
// refresh after a change (another document made current), with a palette
// button registered for every command that takes part, in microseconds; and
// opening the Window menu, every item asked for its enabled state, check
// mark and caption as the menu asks when it opens, beside the same menu with
// the update rules switched off (each item's row only found, as many times,
// without running its rule); the ratio is the rules-off time over the whole
// opening's (below 1 by what the rules cost).
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "documents_program.h"
#include "thread_clock.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/headless_documents.h"
#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_manager.h"
#include "databinding/quiet_palette_object.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

constexpr int kMenuBenchDocuments = 20;

// A palette button that keeps only its enabled state.
class DocumentsBenchButton : public Zantiq::Orvella::DataBinding::QuietPaletteObject<> {
public:
    void Enable(bool on, bool) override { enabled = on; }
    bool enabled = true;
};

// The started program with its documents, made once.
DocumentsProgram& MenuDocumentsBenchProgram() {
    static DocumentsProgram program(kMenuBenchDocuments);
    return program;
}

// The item keys of the menu bar's Window menu, in its order.
std::vector<std::string> MenuDocumentsWindowKeys() {
    std::ifstream in(std::string(bench_resources_dir()) + "/en.lproj/Framework/Layouts/MainOrvellaMenuBar.xml");
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = xml.find("<menu title=\"Menu|Window\"");
    const size_t end = start == std::string::npos ? start : xml.find("</menu>", start);
    std::vector<std::string> keys;
    if (end == std::string::npos) return keys;
    const std::string menu = xml.substr(start, end - start);
    const std::regex item("<item key=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(menu.begin(), menu.end(), item); it != std::sregex_iterator(); ++it)
        keys.push_back((*it)[1].str());
    return keys;
}

// Every item's state, as the opening menu asks it.
void MenuDocumentsAskItems(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        benchmark::DoNotOptimize(is_command_enabled(key, ""));
        benchmark::DoNotOptimize(is_command_checked(key, ""));
        benchmark::DoNotOptimize(get_command_caption(key, ""));
    }
}

// The same items with the rules switched off: each row only found.
void MenuDocumentsFindItems(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
        for (int ask = 0; ask < 3; ++ask) benchmark::DoNotOptimize(hasEntry(key, false));
}

void BM_MenuUpdateWith20Documents(benchmark::State& state) {
    DocumentsProgram& p = MenuDocumentsBenchProgram();
    if (!p.ready()) {
        state.SkipWithError("the program or its documents could not be started");
        return;
    }
    init_menu_update_table();
    std::vector<std::unique_ptr<DocumentsBenchButton>> buttons;
    for (const auto& entry : Zantiq::Orvella::Commands::ItemNames::CommandNames()) {
        if (!Zantiq::Orvella::Commands::find_command_registration(entry.number)) continue;
        const std::string name(entry.name);
        std::vector<unsigned char> pascal(name.size() + 1);
        pascal[0] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), pascal.begin() + 1);
        buttons.push_back(std::make_unique<DocumentsBenchButton>());
        menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, buttons.back().get(), pascal.data(), nullptr);
    }
    size_t next = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The change: another document comes to the front.
        Picture::canvas::SetCanvasMainBuffer(p.documents[next++ % p.documents.size()]);
        const double start = thread_clock::ThreadSeconds();
        menu_update();
        seconds += thread_clock::ThreadSeconds() - start;
    }
    state.counters["update_us"] = seconds * 1e6 / double(state.iterations());
    state.counters["buttons"] = double(buttons.size());
    init_menu_update_table();
}
BENCHMARK(BM_MenuUpdateWith20Documents)->Unit(benchmark::kMicrosecond);

void BM_WindowMenuOpenWith20Documents(benchmark::State& state) {
    DocumentsProgram& p = MenuDocumentsBenchProgram();
    const std::vector<std::string> keys = MenuDocumentsWindowKeys();
    if (!p.ready() || keys.empty()) {
        state.SkipWithError("the program, its documents or the Window menu could not be read");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(p.documents.front());
    double withRules = 0, without = 0;
    for (auto _ : state) {
        double start = thread_clock::ThreadSeconds();
        MenuDocumentsAskItems(keys);
        withRules += thread_clock::ThreadSeconds() - start;
        start = thread_clock::ThreadSeconds();
        MenuDocumentsFindItems(keys);
        without += thread_clock::ThreadSeconds() - start;
    }
    const double n = double(state.iterations());
    state.counters["items"] = double(keys.size());
    state.counters["open_us"] = withRules * 1e6 / n;
    state.counters["rules_off_us"] = without * 1e6 / n;
    state.counters["ratio"] = withRules > 0 ? without / withRules : 0;
}
BENCHMARK(BM_WindowMenuOpenWith20Documents)->Unit(benchmark::kMicrosecond);

} // namespace
