// Speed of exchanging a library of 2,000 items as a package: exporting
// (its folder packed into a ZIP archive) and importing (the archive checked,
// unpacked, copied into the workspace and the library loaded), each beside
// zlib deflating, respectively inflating, the same bytes in one piece; and
// the import beside the same work done with zlib and SQLite themselves (its
// headline ratio): the package file read, each file inflated by zlib and its
// CRC checked, the files written, and the store's rows read as the loading
// reads them.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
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
#include <vector>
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
        made.root = bench_scratch_root() + "/package/";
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

// A package's entries: name, raw deflate data (or stored bytes), sizes, CRC.
struct PackedEntry {
    std::string name;
    std::size_t at = 0, packed = 0, size = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes; i-- > 0;) v = v << 8 | std::uint8_t(b[at + std::size_t(i)]);
    return v;
}

// The local entries one after the other, as the benchmark's packages hold them.
std::vector<PackedEntry> LocalEntries(const std::string& file) {
    std::vector<PackedEntry> entries;
    std::size_t at = 0;
    while (at + 30 <= file.size() && Le(file, at, 4) == 0x04034b50u) {
        PackedEntry e;
        e.method = std::uint16_t(Le(file, at + 8, 2));
        e.crc = Le(file, at + 14, 4);
        e.packed = Le(file, at + 18, 4);
        e.size = Le(file, at + 22, 4);
        const std::size_t name = Le(file, at + 26, 2), extra = Le(file, at + 28, 2);
        e.name = file.substr(at + 30, name);
        e.at = at + 30 + name + extra;
        at = e.at + e.packed;
        entries.push_back(e);
    }
    return entries;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The import's work done by zlib and SQLite: the package read, every entry
// inflated by zlib (raw deflate, as ZIP holds it) and its CRC-32 checked, the
// files written into `folder`, then the store's rows read by SQLite as the
// loading reads them (index, header and icon of every row). False when an
// entry did not come out whole.
bool ZlibAndSqliteImport(const std::string& package, const std::string& folder) {
    const std::string file = ReadFile(package);
    std::string store;
    for (const PackedEntry& e : LocalEntries(file)) {
        std::string out(e.size, '\0');
        if (e.method == 8) {
            z_stream stream{};
            if (inflateInit2(&stream, -15) != Z_OK) return false;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + e.at));
            stream.avail_in = uInt(e.packed);
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            const int result = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            if (result != Z_STREAM_END || stream.total_out != e.size) return false;
        } else {
            out.assign(file, e.at, e.packed);
        }
        if (crc32(0L, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size())) != e.crc) return false;
        std::ofstream(folder + e.name, std::ios::binary).write(out.data(), std::streamsize(out.size()));
        if (e.name.size() > 6 && e.name.compare(e.name.size() - 6, 6, ".paper") == 0) store = folder + e.name;
    }
    if (store.empty()) return false;
    CppSQLite3DB db;
    db.open(store.c_str());
    CppSQLite3Query rows = db.execQuery("SELECT item_index, header, preview FROM items;");
    std::size_t bytes = 0;
    for (; !rows.eof(); rows.nextRow()) {
        int length = 0;
        bytes += std::size_t(rows.getIntField(0));
        if (rows.getBlobField(1, length)) bytes += std::size_t(length);
        if (rows.getBlobField(2, length)) bytes += std::size_t(length);
    }
    benchmark::DoNotOptimize(bytes);
    return bytes > 0;
}

// Exporting the library, then zlib deflating the same bytes: cpu_ratio is
// zlib's processor time over the export's (above 1: the export is the faster).
// The export reads each file of the folder, deflates it with libdeflate at
// the same level (6) as zlib's default, takes its CRC-32 and writes the
// archive; zlib deflates the files' bytes in one piece in memory and takes
// their Adler-32. package_MB beside zlib_MB shows that the archive, headers
// included, is no larger than zlib's stream.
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
// workspace and loaded) beside zlib and SQLite doing its reads, inflation,
// checks, writes and row reads (cpu_ratio: what the import does beyond that
// is moving the files into the workspace and making the items of the rows:
// their headers parsed, keys checked, order read); beside zlib inflating the
// same bytes in memory, which writes no file and reads no row
// (cpu_ratio_inflate_only); and beside that inflate the part of the import
// that does the same work, the unpacking alone (cpu_ratio_unpack).
void BM_ImportPackageBesideZlib(benchmark::State& state) {
    const Fixture& fixture = LibraryFixture();
    const std::wstring out = utf8_to_w(fixture.root + "out/");
    if (!fs::exists(fixture.root + "out/K.lbpr") && !SourceLibrary().PackageLibrary(out, L"K.lbpr")) {
        state.SkipWithError("the package was not written");
        return;
    }
    const std::string deflated = Deflated(fixture.bytes);
    double ours = 0, theirs = 0, equal = 0;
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
        const std::string folder = fixture.root + "zlib_import/";
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        const double peerStart = ThreadSeconds();
        const bool peer = ZlibAndSqliteImport(fixture.root + "out/K.lbpr", folder);
        equal += ThreadSeconds() - peerStart;
        if (!peer) {
            state.SkipWithError("zlib and SQLite did not import the package whole");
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
    // The ratio on equal work: the peer reads the package, inflates every
    // entry, checks its CRC, writes the files and reads the store's rows, as
    // the import does (which also moves the files into the workspace and
    // makes the items). zlib inflating the bytes in memory writes no file
    // and reads no row: that ratio is printed apart, as the floor of the
    // import's cost, not as its peer.
    state.SetLabel("cpu_ratio: beside zlib+SQLite doing the same reads, inflation, CRCs, file writes and row reads; "
                   "cpu_ratio_inflate_only: beside zlib inflating in memory alone (less work)");
    state.counters["cpu_ratio"] = equal / ours;
    state.counters["cpu_ratio_inflate_only"] = theirs / ours;
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["zlib_ms"] = theirs / n * 1e3;
    state.counters["equal_ms"] = equal / n * 1e3;
    state.counters["cpu_ratio_unpack"] = (theirs / double(state.iterations())) / (unpacking / 5);
}
BENCHMARK(BM_ImportPackageBesideZlib)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace package_bench
