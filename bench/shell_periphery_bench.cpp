// The shell's periphery on one core. Folder compression: a folder of 1,000
// files of 200 KB each (200 MB of mixed text-like and random bytes, made in
// a scratch folder and removed again) packed into a ZIP archive and unpacked
// again with the program's folder compression, beside libzip alone packing
// and unpacking the same files with the same deflate (ratios: libzip's /
// ours, above 1: ours is the faster). Printing: a 4000 x 3000 document printed to a PDF file through
// the page drawing File > Print uses (Qt's printer in PDF form, offscreen),
// in ms. Start-up: the program's own binary started offscreen as a new
// user's would be (fresh user folders each time), timed until its main
// window takes a menu command (a request over its socket for Canvas >
// Rulers > Show Rulers, which needs the window's document and is refused
// before the start-up has shown it), then told to quit; in ms.
#include <benchmark/benchmark.h>

#include "app/headless_documents.h"
#include "app/request_server.h"
#include "app_qt/print_dialog.h"
#include "bench_paths.h"
#include "headless_layer_program.h"
#include "picture/canvas.h"
#include "platform/strings/kvo_string.h"
#include "platform/file/compression.h"

#include <QApplication>
#include <QPrinter>

#include <zip.h>

#include <omp.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

extern char** environ;

namespace shell_periphery_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr size_t kFileBytes = 200 * 1024;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Half of each file repeats words (compresses well), half is noise.
bool MakeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    uint32_t seed = 2463534242u;
    std::string bytes(kFileBytes, '\0');
    for (int i = 0; i < kFiles; ++i) {
        for (size_t b = 0; b < kFileBytes / 2; ++b) bytes[b] = "orvella paints with natural media "[(b + size_t(i)) % 34];
        for (size_t b = kFileBytes / 2; b < kFileBytes; ++b) bytes[b] = char(next_seed(seed) >> 24);
        std::ofstream out(folder / ("file" + std::to_string(i) + ".dat"), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    return true;
}

// libzip alone: every file of the folder added with deflate, then written.
bool LibzipPack(const fs::path& folder, const fs::path& archive) {
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) return false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        zip_source_t* source = zip_source_file(z, entry.path().c_str(), 0, -1);
        if (source == nullptr) break;
        const zip_int64_t index = zip_file_add(z, entry.path().filename().c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            break;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    return zip_close(z) == 0;
}

bool LibzipUnpack(const fs::path& archive, const fs::path& folder) {
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (z == nullptr) return false;
    fs::create_directories(folder);
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_file_t* file = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (file == nullptr) {
            ok = false;
            break;
        }
        std::ofstream out(folder / zip_get_name(z, zip_uint64_t(i), 0), std::ios::binary);
        zip_int64_t n;
        while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) out.write(buffer.data(), std::streamsize(n));
        ok = n == 0 && bool(out);
        zip_fclose(file);
    }
    zip_close(z);
    return ok;
}

void BM_FolderCompression(benchmark::State& state) {
    omp_set_num_threads(1);
    const std::string scratch = bench_scratch_folder("zip");
    if (scratch.empty()) return state.SkipWithError("no scratch folder");
    const fs::path root(scratch), folder = root / "folder";
    if (!MakeFolder(folder)) return state.SkipWithError("the folder could not be made");
    double ours = 0, theirs = 0, oursUnpack = 0, theirsUnpack = 0;
    int runs = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(root / "ours", ec);
        fs::remove_all(root / "theirs", ec);
        auto start = Clock::now();
        std::string error;
        if (Compression::Compress(TKvoStringUTF8(folder.c_str()), TKvoStringUTF8((root / "ours.zip").c_str()), nullptr,
                                  &error) != 0)
            return state.SkipWithError(("pack: " + error).c_str());
        ours += MsSince(start);
        start = Clock::now();
        if (Compression::Decompress(TKvoStringUTF8((root / "ours.zip").c_str()), nullptr,
                                    TKvoStringUTF8((root / "ours").c_str()), &error) != 0)
            return state.SkipWithError(("unpack: " + error).c_str());
        oursUnpack += MsSince(start);
        start = Clock::now();
        if (!LibzipPack(folder, root / "theirs.zip")) return state.SkipWithError("libzip pack");
        theirs += MsSince(start);
        start = Clock::now();
        if (!LibzipUnpack(root / "theirs.zip", root / "theirs")) return state.SkipWithError("libzip unpack");
        theirsUnpack += MsSince(start);
        ++runs;
    }
    state.counters["zip_ms"] = ours / runs;
    state.counters["libzip_zip_ms"] = theirs / runs;
    state.counters["zip_ratio"] = theirs / ours;
    state.counters["unzip_ms"] = oursUnpack / runs;
    state.counters["libzip_unzip_ms"] = theirsUnpack / runs;
    state.counters["unzip_ratio"] = theirsUnpack / oursUnpack;
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_FolderCompression)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

QApplication& PrintingApp() {
    static int argc = 1;
    static char name[] = "orvella_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // One application object per process: another benchmark's, when made.
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_PrintToPdf(benchmark::State& state) {
    omp_set_num_threads(1);
    (void)PrintingApp();
    static HeadlessLayerProgram program(4000, 3000, 88172645u, [](int, int, uint32_t& seed) {
        return 0xFF000000u | (next_seed(seed) & 0x00FFFFFFu);
    }, false);
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const std::string scratch = bench_scratch_folder("print");
    const std::string pdf = scratch + "/printed.pdf";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        if (!Zantiq::Orvella::App::PrintDocumentPage(c, printer, Zantiq::Orvella::App::PrintOptions{}))
            return state.SkipWithError("the page was not printed");
        total += MsSince(start);
        ++runs;
    }
    state.counters["print_pdf_ms"] = total / runs;
    std::error_code ec;
    fs::remove_all(scratch, ec);
}
BENCHMARK(BM_PrintToPdf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program binary beside this benchmark's build: <build>/src/orvella.
std::string ProgramBinary() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    path[length] = '\0';
    return (fs::path(path).parent_path().parent_path() / "src" / "orvella").string();
}

void BM_StartupToFirstWindow(benchmark::State& state) {
    const std::string binary = ProgramBinary();
    if (binary.empty() || !fs::exists(binary)) return state.SkipWithError("no program binary beside the benchmark");
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::string users = bench_user_folders("orvella-start-bench");
        if (users.empty()) return state.SkipWithError("no user folders");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("OMP_NUM_THREADS", "1", 1);
        // No welcome screen: nobody closes it here, and while it is up the
        // menus' commands wait, so the request below would never be answered.
        // (Run after another program benchmark, the variable was already set.)
        ::setenv("ORVELLA_NO_WELCOME", "1", 1);
        const std::string socket =
            Zantiq::Orvella::App::RequestSocketPath(Zantiq::Orvella::App::RuntimeFolderPath());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string log = users + "/program.log";
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
        pid_t child = -1;
        const auto start = Clock::now();
        const int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return state.SkipWithError("the program could not be started");
        bool shown = false;
        std::string why = "the program ended before its window showed";
        while (MsSince(start) < 120000) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                break;
            }
            std::vector<std::string> replies;
            std::string error;
            if (Zantiq::Orvella::App::ProgramListens(socket) &&
                Zantiq::Orvella::App::SendRequests(socket, {{"command", "MenuRulers|Show_Rulers"}}, replies, error, 10) &&
                replies.size() == 1 && replies[0] == "ok") {
                shown = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            why = "no window within two minutes";
        }
        const double ms = MsSince(start);
        if (child > 0) {
            std::vector<std::string> replies;
            std::string error;
            // The rulers' toggle changed the new document: closed unasked, then quit.
            const bool quit = Zantiq::Orvella::App::SendRequests(
                                  socket, {{"close-all", "without-asking"}, {"quit", ""}}, replies, error, 30) &&
                              replies.size() == 2 && replies[1] == "ok";
            if (!quit) ::kill(child, SIGTERM);
            int status = 0;
            (void)::waitpid(child, &status, 0);
        }
        if (!shown) return state.SkipWithError((why + " (" + log + ")").c_str());
        std::error_code ec;
        fs::remove_all(users, ec);
        total += ms;
        ++runs;
    }
    state.counters["startup_to_window_ms"] = total / runs;
}
BENCHMARK(BM_StartupToFirstWindow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace shell_periphery_bench
