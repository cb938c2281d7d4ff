// The XML readers of files a user can be sent, on inputs of 1, 4 and 16 MB:
// one long attribute, and many small elements. Each reader must stay linear:
// the bytes per second stay the same as the input grows.
#include "bench_paths.h"
#include "brushlib/category_data.h"
#include "brushlib/variant_header.h"
#include "fileio/recent_documents.h"
#include "platform/strings/kvo_string.h"
#include "platform/xml/xml_document.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

namespace BL = Zantiq::Orvella::BrushLib;
namespace XML = Zantiq::Orvella::Platform::XML;

std::size_t megabytes(const benchmark::State& state) {
    return std::size_t(state.range(0)) << 20;
}

// A variant header whose name override fills the input.
std::string longHeader(std::size_t bytes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" "
           "?>\n<orvella-brush-variant-header\n\tname-override=\"" +
           std::string(bytes, 'n') + "\"/>\n";
}

// A category data file with as many hidden variants as fill the input.
std::string manyCategoryElements(std::size_t bytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<orvella-brush-category-data>\n"
        "\t<status-parameters current-variant=\"v\" visible=\"true\">\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "\t\t<variant id=\"v" + std::to_string(i) + "\" />\n";
    return text + "\t</status-parameters>\n</orvella-brush-category-data>\n";
}

// A recent-documents list: one entry with a path that fills the input, or
// many entries (only the first ones are kept; the rest are still parsed).
std::string recentList(std::size_t bytes, bool longPath) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<documents>\n";
    if (longPath)
        text += "\t<recent-document path=\"/" + std::string(bytes, 'p') + "\" />\n";
    else
        for (int i = 0; text.size() < bytes; ++i)
            text += "\t<recent-document path=\"/docs/d" + std::to_string(i) +
                    ".rif\" frame=\"1 2 3 4\" />\n";
    return text + "</documents>\n";
}

// A file holding the text in the temporary folder, removed afterwards.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& text) {
        mPath = bench_scratch_root() + "/xml_readers.xml";
        std::ofstream(mPath, std::ios::binary) << text;
    }
    ~ScratchFile() { std::remove(mPath.c_str()); }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

void finish(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_VariantHeaderLongAttribute(benchmark::State& state) {
    const std::string text = longHeader(megabytes(state));
    for (auto _ : state) {
        BL::BrushVariantHeader header;
        if (!header.fromText(text)) state.SkipWithError("the header was refused");
        benchmark::DoNotOptimize(header.nameOverride.size());
    }
    finish(state, text.size());
}
BENCHMARK(BM_VariantHeaderLongAttribute)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_CategoryDataManyElements(benchmark::State& state) {
    const std::string text = manyCategoryElements(megabytes(state));
    for (auto _ : state) {
        BL::CategoryData data;
        unsigned long line = 0, column = 0;
        if (BL::parse_category_data(text, data, line, column) != BL::CategoryDataResult::kRead)
            state.SkipWithError("the category data was refused");
        benchmark::DoNotOptimize(data.hiddenKeys.size());
    }
    finish(state, text.size());
}
BENCHMARK(BM_CategoryDataManyElements)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The tree reader from a file, the path most settings and lists take: one
// long attribute or many elements.
void BM_XmlFile(benchmark::State& state) {
    const std::string text = recentList(megabytes(state), state.range(1) != 0);
    const ScratchFile file(text);
    TKvoStringUTF8 path;
    path.FromUTF8(file.path().c_str());
    for (auto _ : state) {
        XML::Document document;
        if (!document.load(path)) state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(document.root);
    }
    finish(state, text.size());
}
BENCHMARK(BM_XmlFile)
    ->ArgNames({"MB", "long_attribute"})
    ->ArgsProduct({{1, 4, 16}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_RecentDocuments(benchmark::State& state) {
    const bool longPath = state.range(1) != 0;
    const std::string text = recentList(megabytes(state), longPath);
    const ScratchFile file(text);
    for (auto _ : state) {
        FileIO::RecentDocuments recent(file.path());
        recent.load();
        if (recent.entries().empty()) state.SkipWithError("the list was refused");
        benchmark::DoNotOptimize(recent.entries().size());
    }
    finish(state, text.size());
}
BENCHMARK(BM_RecentDocuments)
    ->ArgNames({"MB", "long_path"})
    ->ArgsProduct({{1, 4, 16}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
