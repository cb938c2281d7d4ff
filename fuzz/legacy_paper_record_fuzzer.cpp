// A paper record as a document or an old paper library holds it: any bytes
// turned into this machine's order as the resource layer does, then read into
// a paper. A record that is taken must hold its whole grain, and the record
// made again from the paper must read back to the same grain.
#include "content/types/legacy_paper_converter.h"
#include "content/types/paper.h"
#include "resources/flippers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    std::vector<unsigned char> record(data, data + size);
    if (!record.empty()) ByteSwapper(1, FourCC("FSPG"), record.size(), reinterpret_cast<char*>(record.data()));
    Paper paper(L"fuzz");
    std::string error;
    if (!LegacyPaperConverter::GetData(record.data(), record.size(), paper, error)) {
        if (error.empty() || paper.GrainData() != nullptr) std::abort();
        return 0;
    }
    const std::size_t grain = std::size_t(paper.Width()) * std::size_t(paper.Height());
    if (grain == 0 || grain > size) std::abort();
    const std::vector<unsigned char> again = LegacyPaperConverter::CreateHandle(&paper);
    Paper back(L"back");
    if (again.size() != PaperRecord::kHeaderSize + grain ||
        !LegacyPaperConverter::GetData(again.data(), again.size(), back, error) ||
        std::memcmp(back.GrainData(), paper.GrainData(), grain) != 0)
        std::abort();
    return 0;
}
