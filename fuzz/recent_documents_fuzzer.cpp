// The list of recent documents: any bytes read as the list's file; what was
// read is written again and must read back entry for entry, byte for byte.
#include "fileio/recent_documents.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

namespace FileIO = Zantiq::Orvella::FileIO;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& scratch = orvella_fuzz::ScratchFolder();
    const std::string input = scratch + "/RecentDocuments.xml";
    orvella_fuzz::WriteFile(input, data, size);
    FileIO::RecentDocuments read(input);
    read.load();
    if (read.entries().empty()) return 0;

    // Written to a copy, so that the input file stays as it was read.
    const std::string copy = scratch + "/RecentDocumentsAgain.xml";
    FileIO::RecentDocuments written(copy);
    for (auto it = read.entries().rbegin(); it != read.entries().rend(); ++it)
        written.add(it->path, it->title, it->frame, true);
    if (!written.save()) std::abort();
    FileIO::RecentDocuments again(copy);
    again.load();
    if (again.entries().size() != written.entries().size()) std::abort();
    for (size_t i = 0; i < again.entries().size(); ++i) {
        const auto& a = again.entries()[i];
        const auto& b = written.entries()[i];
        if (a.path != b.path || a.title != b.title || a.frame != b.frame) std::abort();
    }
    return 0;
}
