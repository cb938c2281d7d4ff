// The canvas's impasto lighting in native documents: packed into its record
// for the writer, unpacked for the reader, which shows impasto again. Other
// records go on to the services registered before.
#include <cstring>

#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "wet/impasto_commands.h"
#include "wet/impasto_lighting.h"

namespace Zantiq::Orvella::Wet {
namespace {

class ImpastoRecords final : public FileIO::OneTypeNativeDocumentRecords {
public:
    ImpastoRecords() : OneTypeNativeDocumentRecords(FileIO::kImpastoType) {}

private:
    bool packRecord(Picture::canvas& c, std::vector<uint8_t>& record) override {
        if (c.impasto == nullptr) return false;
        Picture::packed_emap_impasto packed;
        c.impasto->pack_values(&packed);
        record.assign(packed.bytes, packed.bytes + Picture::packed_emap_impasto::kSize);
        return true;
    }
    bool unpackRecord(Picture::canvas& c, const std::vector<uint8_t>& record, std::string&) override {
        if (record.size() < Picture::packed_emap_impasto::kSize) return false;
        Picture::packed_emap_impasto packed;
        std::memcpy(packed.bytes, record.data(), Picture::packed_emap_impasto::kSize);
        // The values are checked on a fresh lighting first: a refused record
        // changes nothing of the canvas.
        emap_impasto probe;
        if (!probe.unpack_emap_impasto(&packed)) return false;
        // Only the lighting: the depth plane, where the document has one,
        // comes with the picture's own planes.
        (void)assure_impasto_lighting(&c);
        if (c.impasto == nullptr || !c.impasto->unpack_emap_impasto(&packed)) return false;
        c.impasto_enabled = true;
        return true;
    }
};

} // namespace

void register_impasto_records() {
    // Joined once: started again in one process the owner keeps its place
    // in the chain and the owners behind it.
    static ImpastoRecords records;
    join_chain(records, &FileIO::ChainedNativeDocumentRecords::before);
}

} // namespace Zantiq::Orvella::Wet
