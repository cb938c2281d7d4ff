/*
 * Plugs the native RIFF writer and reader into the picture model's document parts through one
 * adapter object. Installing creates the adapter and joins it to the parts; removing takes it out
 * and frees it, and both may be repeated without effect.
 */
#include "fileio/native_documents.h"

#include <istream>
#include <memory>
#include <ostream>

#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::FileIO {

namespace {

// The document parts the picture model asks of this area: the native format
// for copies of documents in memory; everything else goes to the parts
// registered before.
class NativeDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    int write_RIFF(std::ostream* stream, Picture::canvas* document, bool with_resources, bool) override {
        if (stream == nullptr) return 1;
        RiffWriteOptions options;
        options.with_resources = with_resources;
        std::string error;
        // The result is turned round here: the model gets 0 for success and 1 for failure, and the
        // error text is dropped.
        return FileIO::write_RIFF(*stream, document, options, error) ? 0 : 1;
    }
    Picture::canvas* open_RIFF(std::istream& stream, const TKvoStringUTF8& path) override {
        const std::streampos start = stream.tellg();
        // The length is found by seeking to the end, so the read position must be put back before
        // the reader starts.
        stream.seekg(0, std::ios::end);
        const long length = long(stream.tellg());
        stream.seekg(start);
        if (!stream || length <= 0) return nullptr;
        return FileIO::open_RIFF(stream, length, path, {}).document;
    }
};

std::unique_ptr<NativeDocumentParts>& installed() {
    static std::unique_ptr<NativeDocumentParts> slot;
    return slot;
}

} // namespace

bool install_native_documents() {
    if (installed()) return true;
    installed() = std::make_unique<NativeDocumentParts>();
    JoinDocumentParts(*installed());
    return true;
}

void remove_native_documents() {
    if (!installed()) return;
    // The adapter has to leave the parts before it is destroyed on the next line.
    LeaveDocumentParts(*installed());
    installed().reset();
}

} // namespace Zantiq::Orvella::FileIO
