// Speed of exchanging a library of 2,000 items as a package: exporting
// (its folder packed into a ZIP archive) and importing (the archive checked,
// unpacked, copied into the workspace and the library loaded), each beside
// zlib deflating, respectively inflating, the same bytes in one piece.
#include <benchmark/benchmark.h>

#include "bench_library_item.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "content/library_package.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/string_conversions.h"
#include "prefs/sqlite_wrapper.h"
#include "thread_clock.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace package_bench {
namespace {

using namespace Zantiq::Orvella::Content;
namespace fs = std::filesystem;
using thread_clock::ThreadSeconds;

using bench_content::BenchItem;

// A paper-like library whose workspace is the benchmark's own folder.
class BenchLibrary : public DBLibrary {
public:
    explicit BenchLibrary(std::wstring workspace) : DBLibrary(""), mWorkspace(std::move(workspace)) {}
    std::wstring getDefaultExt() const override { return L"paper"; }
    unsigned getExportedLibraryExt() const override { return FourCC("LBPR"); }
    bool MakeCurrentWithoutSelect() override { return true; }
    LibraryItem* CreateItem() const override { return new BenchItem(); }
    Library* NewLibrary() const override { return new BenchLibrary(mWorkspace); }
    std::wstring GetDefaultWritePath() const override { return mWorkspace; }
    std::wstring GetDefaultReadPath() const override { return mWorkspace; }

private:
    std::wstring mWorkspace;
};

constexpr int kItems = 2000;

struct Fixture {
    std::string root;   // ends with "/"
    std::string bytes;  // the library folder's files, one after the other
    std::uint64_t packageBytes = 0;
};

// root/workspace/K: a store of kItems items (a header, a 1,500-byte icon and
// 3,000 bytes of grain-like data each) and its ordering file; made once.
const Fixture& LibraryFixture() {
    static const Fixture fixture = [] {
        Fixture made;
        made.root = fs::temp_directory_path().string() + "/orvella_package_bench_" + std::to_string(::getpid()) + "/";
        fs::create_directories(made.root + "workspace/K");
        fs::create_directories(made.root + "out");
        CppSQLite3DB db;
        db.open((made.root + "workspace/K/Default.paper").c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        CppSQLite3Transaction transaction(db);
        CppSQLite3Statement insert = db.compileStatement("INSERT INTO items VALUES(?,0,'PAPER',?,?,?);");
        std::ofstream ordering(made.root + "workspace/K/Ordering.dat", std::ios::binary);
        std::uint32_t seed = 12345u;
        std::string icon(1500, '\0'), data(3000, '\0');
        for (int i = 1; i <= kItems; ++i) {
            // Smooth noise: compressible as pictures are, not as runs of one byte.
            for (std::string* block : {&icon, &data})
                for (std::size_t b = 0; b < block->size(); ++b) {
                    seed = seed * 1664525u + 1013904223u;
                    (*block)[b] = char((b / 7 + (seed >> 28)) & 0xFF);
                }
            std::string header;
            LibraryItem::MakeHeader({{"key", "Paper " + std::to_string(i)}, {"wsm-visible", "1"}}, header);
            insert.bind(1, i);
            insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
            insert.bind(3, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
            insert.bind(4, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
            insert.execDML();
            ordering << "paper|K|Default.paper|" << i << '\n';
        }
        insert.finalize();
        transaction.commit();
        ordering.close();
        db.close();
        for (const char* name : {"Default.paper", "Ordering.dat"}) {
            std::ifstream in(made.root + "workspace/K/" + name, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            made.bytes += text.str();
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(LibraryFixture().root, ignored);
        });
        return made;
    }();
    return fixture;
}

// The library as the workspace holds it, loaded.
BenchLibrary& SourceLibrary() {
    static BenchLibrary* library = [] {
        const Fixture& fixture = LibraryFixture();
        auto* made = new BenchLibrary(utf8_to_w(fixture.root + "workspace/"));
        made->SetKey(L"K");
        made->LoadLibrary(utf8_to_w(fixture.root + "workspace/"), L"K");
        return made;
    }();
    return *library;
}

std::string Deflated(const std::string& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

bool Inflated(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    uLongf length = uLongf(size);
    return uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                      uLong(packed.size())) == Z_OK &&
           length == size;
}

// Exporting the library, then zlib deflating the same bytes: cpu_ratio is
// zlib's processor time over the export's (above 1: the export is the faster).
void BM_ExportPackageBesideZlib(benchmark::State& state) {
    const Fixture& fixture = LibraryFixture();
    BenchLibrary& library = SourceLibrary();
    if (library.ItemCount() != std::size_t(kItems)) {
        state.SkipWithError("the library did not load");
        return;
    }
    const std::wstring out = utf8_to_w(fixture.root + "out/");
    double ours = 0, theirs = 0;
    std::size_t packed = 0, zbytes = 0;
    for (auto _ : state) {
        fs::remove(fixture.root + "out/K.lbpr");
        const double start = ThreadSeconds();
        if (!library.PackageLibrary(out, L"K.lbpr")) {
            state.SkipWithError("the package was not written");
            return;
        }
        const double middle = ThreadSeconds();
        zbytes = Deflated(fixture.bytes).size();
        ours += middle - start;
        theirs += ThreadSeconds() - middle;
    }
    packed = std::size_t(fs::file_size(fixture.root + "out/K.lbpr"));
    state.counters["cpu_ratio"] = theirs / ours;
    state.counters["package_MB"] = double(packed) / 1e6;
    state.counters["zlib_MB"] = double(zbytes) / 1e6;
    state.counters["raw_MB"] = double(fixture.bytes.size()) / 1e6;
}
BENCHMARK(BM_ExportPackageBesideZlib)->Unit(benchmark::kMillisecond)->Iterations(5);

// Importing the package (checked, unpacked, moved or copied into the
// workspace and loaded), then zlib inflating the same bytes (cpu_ratio); and
// beside zlib's inflate the part of the import that does the same work, the
// unpacking alone (cpu_ratio_unpack).
void BM_ImportPackageBesideZlib(benchmark::State& state) {
    const Fixture& fixture = LibraryFixture();
    const std::wstring out = utf8_to_w(fixture.root + "out/");
    if (!fs::exists(fixture.root + "out/K.lbpr") && !SourceLibrary().PackageLibrary(out, L"K.lbpr")) {
        state.SkipWithError("the package was not written");
        return;
    }
    const std::string deflated = Deflated(fixture.bytes);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(fixture.root + "workspace/Imported", ignored);
        BenchLibrary imported(utf8_to_w(fixture.root + "workspace/"));
        imported.SetKey(L"Imported");
        const double start = ThreadSeconds();
        const bool extracted = imported.ExtractLibrary(out + L"K.lbpr");
        const double middle = ThreadSeconds();
        const bool inflated = Inflated(deflated, fixture.bytes.size());
        theirs += ThreadSeconds() - middle;
        ours += middle - start;
        if (!extracted || imported.ItemCount() != std::size_t(kItems) || !inflated) {
            state.SkipWithError("the package did not import whole");
            return;
        }
    }
    // The part of the import zlib's inflate does too: the package unpacked
    // (its entries inflated, their CRCs checked, the files written) into a
    // fresh folder, without the copy into the workspace and the loading.
    double unpacking = 0;
    for (int pass = 0; pass < 5; ++pass) {
        const std::string folder = fixture.root + "unpacked/";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        std::string error;
        const double start = ThreadSeconds();
        const bool unpacked = Zantiq::Orvella::Content::Package::Read(out + L"K.lbpr", utf8_to_w(folder), error);
        unpacking += ThreadSeconds() - start;
        if (!unpacked) {
            state.SkipWithError(("the package did not unpack: " + error).c_str());
            return;
        }
    }
    state.counters["cpu_ratio"] = theirs / ours;
    state.counters["cpu_ratio_unpack"] = (theirs / double(state.iterations())) / (unpacking / 5);
}
BENCHMARK(BM_ImportPackageBesideZlib)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace package_bench
