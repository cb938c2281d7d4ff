// The Window menu's document list of the started program with 50 documents
// open: rebuilding it, as the program does whenever a document window opens,
// closes, is renamed or another one comes to the front, in milliseconds of
// the main thread's processor time (the list is what the menu shows when it
// opens). A user waits on it at every change of document; no library does
// this work, so the figure stands alone.
#include <benchmark/benchmark.h>

#include "documents_program.h"
#include "thread_clock.h"

#include "app/window_menus.h"
#include "document/documents.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

constexpr int kWindowMenuDocuments = 50;

// The program's documents, each in a document window of its own (the
// headless program opens none by itself): the list shows windows.
DocumentsProgram& WindowMenuProgram() {
    static DocumentsProgram* const program = [] {
        auto* made = new DocumentsProgram(kWindowMenuDocuments);
        if (made->ready())
            for (Picture::canvas* c : made->documents)
                if (Zantiq::Orvella::Document::window_of(c) == nullptr)
                    (void)Zantiq::Orvella::Document::make_edit_window(c, nullptr, false);
        return made;
    }();
    return *program;
}

void BM_WindowMenuRebuildWith50Documents(benchmark::State& state) {
    DocumentsProgram& p = WindowMenuProgram();
    if (!p.ready()) {
        state.SkipWithError("the program or its documents could not be started");
        return;
    }
    size_t next = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Another document in front, then the list made anew for it.
        Picture::canvas::SetCanvasMainBuffer(p.documents[next++ % p.documents.size()]);
        const double start = thread_clock::ThreadSeconds();
        Zantiq::Orvella::App::redo_windows_menu();
        seconds += thread_clock::ThreadSeconds() - start;
    }
    // A separator and one entry per document.
    const unsigned long entries = Zantiq::Orvella::App::WindowDocumentList().count();
    if (entries < unsigned(kWindowMenuDocuments + 1)) state.SkipWithError("the list does not hold every document");
    state.counters["rebuild_ms"] = seconds * 1e3 / double(state.iterations());
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_WindowMenuRebuildWith50Documents)->Unit(benchmark::kMillisecond);

} // namespace
