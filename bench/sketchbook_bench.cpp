// Speed of the sketchbook on one core, with pages of 2000 x 1500: writing 200
// pages into a new book (each page encoded as a native document with its
// JPEG preview, then stored) beside SQLite storing the same document and
// preview bytes 200 times in one transaction through prepared statements;
// turning a page in a 200-page book (the page left written, the next read
// and shown); and opening a 200-page book at its current page. Milliseconds,
// with the ratio for the insert, SQLite's time over ours (SQLite stores bytes
// encoded once beforehand, less work than encoding every page).
#include <benchmark/benchmark.h>

#include <omp.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "fileio/native_documents.h"
#include "fileio/riff_document.h"
#include "formats/foreign_files.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "sketchbook/sketchbook.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace sketchbook_bench {

using namespace Zantiq::Orvella::Sketchbook;
using Zantiq::Orvella::Sketchbook::Sketchbook; // the class, not the namespace of the same name

// Times three uses of a sketchbook file, all fed by one drawn page that is built on first use and
// then kept for the process. The insert benchmark writes that page into a scratch book of its own,
// then replays the same bytes through plain SQLite tables. The page-turning and opening benchmarks
// share a second, prepared book, which whichever runs first has to build before its loop starts.
// Failures while making the page or the prepared book come back as null or an empty path, and the
// benchmark then skips with an error.
constexpr int kWidth = 2000, kHeight = 1500, kPages = 200;

// The books' folder, this process's own (two processes may run the benchmarks at once).
std::string benchFolder() {
    static const std::string folder = bench_scratch_folder("sketchbook");
    return folder;
}

// A page with soft bands and strokes, as a sketch has: runs the native coding
// shortens, edges it must keep.
Picture::canvas* benchPage() {
    // The static keeps whatever the first call gave, null included, so a failed set-up is not
    // tried again.
    static Picture::canvas* page = [] {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        (void)Layers::composite_init();
        (void)FileIO::install_native_documents();
        // Height comes before width in this call; swapping them would still compile, but the rows
        // written below are kWidth pixels long.
        Picture::canvas* c = Picture::make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
        if (c == nullptr) return c;
        std::vector<unsigned int> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The first test shifts its stroke one pixel left every three rows. At y = 0, x =
                // 0 to 3 are dark and x = 4 is paper; the second test adds steeper lines, such as
                // x = 71, where 213 % 211 = 2.
                const bool stroke = (x + y / 3) % 97 < 4 || (x * 3 + y) % 211 < 3;
                // Each band of 50 rows is one step darker in all three channels. The last, 1499 /
                // 50 = 29, gives 0x00D3CBBB; 29 is less than the smallest channel, 0xD8, so no
                // subtraction borrows from its neighbour.
                row[size_t(x)] = stroke ? 0x00202020u : 0x00F0E8D8u - unsigned((y / 50) * 0x010101);
            }
            (void)tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data());
        }
        c->resolution = 150;
        return c;
    }();
    return page;
}

SketchbookPersistentData benchFormat() {
    SketchbookPersistentData f;
    f.width = kWidth;
    f.height = kHeight;
    f.resolution = 150;
    return f;
}

// A book of 200 written pages, made once.
std::string benchBook() {
    // Built once per process. An empty string marks any failed step and is kept as well, so
    // callers must test for it.
    static const std::string path = [] {
        const std::string p = benchFolder() + "/two hundred.sketchpad";
        SketchbookSQLiteIO book(".sketchpad");
        std::string error;
        if (!book.createSketchbook(p, benchFormat(), error)) return std::string();
        for (int i = 1; i <= kPages; ++i) {
            const std::string name = std::to_string(i);
            if (!book.savePage(benchPage(), name, false)) return std::string();
            // The name joins the list only after its page was saved, so the list never names a
            // page that failed here.
            book.pages.push_back(name);
        }
        // A page in the middle leaves neighbours on both sides for turning, and it must be set
        // before the book is saved.
        book.currentPage = "100";
        if (!book.saveSketchbook()) return std::string();
        return p;
    }();
    return path;
}

// Each iteration has three stages: our insert, fetching a stored preview, and the plain insert.
// Only the first and third are clocked by hand, so the counters, not the benchmark's own time,
// give the comparison.
void BM_Insert200Pages(benchmark::State& state) {
    omp_set_num_threads(1);
    Picture::canvas* page = benchPage();
    if (page == nullptr) {
        state.SkipWithError("the page could not be made");
        return;
    }
    // The bytes SQLite stores alone: one native document and one preview.
    std::ostringstream stream(std::ios::binary);
    std::string why;
    if (!FileIO::write_RIFF(stream, page, FileIO::RiffWriteOptions{true, false, false}, why)) {
        state.SkipWithError("the page could not be written");
        return;
    }
    const std::string riff = stream.str();
    double ours = 0, plain = 0, previewBytes = 0;
    for (auto _ : state) {
        const std::string path = benchFolder() + "/insert.sketchpad";
        std::filesystem::remove(path);
        const auto start = std::chrono::steady_clock::now();
        {
            SketchbookSQLiteIO book(".sketchpad");
            std::string error;
            if (!book.createSketchbook(path, benchFormat(), error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            for (int i = 1; i <= kPages; ++i) {
                const std::string name = std::to_string(i);
                (void)book.savePage(page, name, false);
                book.pages.push_back(name);
            }
            (void)book.saveSketchbook();
            // Finished inside the timed span, before a second connection opens the same file
            // below.
            book.finalizeIO();
        }
        const auto done = std::chrono::steady_clock::now();
        // The preview bytes as stored, for the plain run.
        std::vector<uint8_t> jpeg;
        {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_stmt* q = nullptr;
            // Every page was saved from the same canvas, so the preview of page 1 serves for all
            // 200. If no row is found, jpeg stays empty and preview_bytes reports 0.
            sqlite3_prepare_v2(db, "select preview_jpeg_blob from meta_data where page_id=1", -1, &q, nullptr);
            if (sqlite3_step(q) == SQLITE_ROW) {
                const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(q, 0));
                jpeg.assign(b, b + sqlite3_column_bytes(q, 0));
            }
            sqlite3_finalize(q);
            sqlite3_close(db);
        }
        previewBytes = double(jpeg.size());
        const std::string plainPath = benchFolder() + "/plain.sqlite";
        std::filesystem::remove(plainPath);
        const auto plainStart = std::chrono::steady_clock::now();
        {
            sqlite3* db = nullptr;
            sqlite3_open(plainPath.c_str(), &db);
            // SQLite makes only an INTEGER PRIMARY KEY the row id, so these decimal keys each get
            // a separate index that the inserts must also maintain.
            sqlite3_exec(db,
                         "create table image_data( page_id decimal PRIMARY KEY, riff_blob blob );"
                         "create table meta_data( page_id decimal PRIMARY KEY, preview_jpeg_blob blob, height decimal, "
                         "width decimal, resolution float );",
                         nullptr, nullptr, nullptr);
            // Without one transaction around them, each of the 400 inserts would commit on its
            // own, and the commits would swamp the time.
            sqlite3_exec(db, "begin transaction;", nullptr, nullptr, nullptr);
            sqlite3_stmt* image = nullptr;
            sqlite3_stmt* meta = nullptr;
            sqlite3_prepare_v2(db, "insert into image_data values ( ?,? );", -1, &image, nullptr);
            sqlite3_prepare_v2(db, "insert into meta_data values ( ?,?,?,?,? );", -1, &meta, nullptr);
            for (int i = 1; i <= kPages; ++i) {
                sqlite3_bind_int(image, 1, i);
                // SQLITE_STATIC makes no copy, so riff and jpeg must stay unchanged until the
                // statements are finalized.
                sqlite3_bind_blob(image, 2, riff.data(), int(riff.size()), SQLITE_STATIC);
                sqlite3_step(image);
                // A stepped statement must be reset before new values can be bound to it.
                sqlite3_reset(image);
                sqlite3_bind_int(meta, 1, i);
                sqlite3_bind_blob(meta, 2, jpeg.data(), int(jpeg.size()), SQLITE_STATIC);
                sqlite3_bind_int(meta, 3, kHeight);
                sqlite3_bind_int(meta, 4, kWidth);
                sqlite3_bind_double(meta, 5, 150);
                sqlite3_step(meta);
                sqlite3_reset(meta);
            }
            // Statements go before the connection, since sqlite3_close refuses to close while any
            // are left.
            sqlite3_finalize(image);
            sqlite3_finalize(meta);
            sqlite3_exec(db, "commit transaction;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // Read after the close, as the time for our book is read after its block ends, so both
        // spans include closing.
        const auto plainDone = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(done - start).count();
        plain += std::chrono::duration<double, std::milli>(plainDone - plainStart).count();
        std::filesystem::remove(path);
        std::filesystem::remove(plainPath);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["sqlite_ms"] = plain / n;
    // If ours took 4000 ms and SQLite 1000 ms, this gives 0.25.
    state.counters["ratio"] = ours > 0 ? plain / ours : 0;
    state.counters["page_bytes"] = double(riff.size());
    state.counters["preview_bytes"] = previewBytes;
}
BENCHMARK(BM_Insert200Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TurnPage(benchmark::State& state) {
    omp_set_num_threads(1);
    const std::string path = benchBook();
    if (path.empty()) {
        state.SkipWithError("the book could not be written");
        return;
    }
    Sketchbook book;
    std::string error;
    if (!Sketchbook::validateBookPath(path) ||
        !book.createBook({benchFolder() + "/", "two hundred", benchFormat()}, error)) {
        state.SkipWithError("the book could not be opened");
        return;
    }
    bool forward = true;
    for (auto _ : state) {
        book.navigatePage(forward);
        // Alternating keeps to two neighbouring pages: from page 100 the turns go 101, 100, 101,
        // so a long run never reaches the book's end.
        forward = !forward;
    }
}
BENCHMARK(BM_TurnPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Open200PageBook(benchmark::State& state) {
    omp_set_num_threads(1);
    const std::string path = benchBook();
    if (path.empty()) {
        state.SkipWithError("the book could not be written");
        return;
    }
    for (auto _ : state) {
        Sketchbook book;
        std::string error;
        // openPage runs only once the book has opened, because currentPage is read from it then.
        if (!book.createSketchbook(path, benchFormat(), error) || !book.openPage(book.currentPage)) {
            state.SkipWithError("the book could not be opened");
            return;
        }
        // Closing the page and the file is kept out of the measured opening.
        state.PauseTiming();
        book.closeOpenPage();
        book.finalizeIO();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open200PageBook)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace sketchbook_bench
