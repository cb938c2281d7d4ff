// Any bytes read as a native document, then saved, read back and saved
// again: a file the reader accepts must save without error, and the two
// saves must be the same bytes. Seeds are saved documents and the files
// that once opened but could not be saved, or saved differently twice.
// Channels, layer masks, path selections, shapes and text layers are read by
// their own areas, as in the program.
#include "fileio/native_content.h"
#include "fileio/riff_document.h"
#include "masks/channel_services.h"
#include "masks/path_selections.h"
#include "rip/tile_manager.h"
#include "selection/selections.h"
#include "shapes/native_shapes.h"
#include "text/text_layers_install.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

FileIO::RiffReadResult riffRoundTripRead(const std::string& bytes) {
    std::stringstream stream(bytes, std::ios::in | std::ios::binary);
    return FileIO::open_RIFF(stream, long(bytes.size()), TKvoStringUTF8(), {});
}

// The document saved, its lines stored raw when the file's were (so both
// codings are tried); aborts, saying why, when the writer refuses it.
std::string riffRoundTripWrite(Picture::canvas* document, bool raw, const char* which) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    FileIO::RiffWriteOptions options;
    options.raw = raw;
    std::string error;
    if (!FileIO::write_RIFF(stream, document, options, error)) {
        std::fprintf(stderr, "the %s save of an accepted document failed: %s\n", which, error.c_str());
        std::abort();
    }
    return stream.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)orvella_fuzz::ScratchFolder();
        // The program's own readers of what the blocks carry.
        Zantiq::Orvella::Masks::install_channels();
        Registered<Picture::ISelections>::set(&Zantiq::Orvella::Selection::Selections::instance());
        if (!Zantiq::Orvella::Masks::paths_init()) std::abort();
        Shapes::install_native_shapes();
        Zantiq::Orvella::Text::install_text_layers();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return true;
    }();
    (void)ready;
    FileIO::RiffReadResult opened = riffRoundTripRead(orvella_fuzz::Text(data, size));
    if (opened.document == nullptr) {
        if (opened.error.empty()) std::abort();
        return 0;
    }
    const std::string first = riffRoundTripWrite(opened.document, opened.raw, "first");
    FileIO::dispose_document(opened.document);

    FileIO::RiffReadResult again = riffRoundTripRead(first);
    if (again.document == nullptr) {
        std::fprintf(stderr, "a saved document cannot be read back: %s\n", again.error.c_str());
        std::abort();
    }
    const std::string second = riffRoundTripWrite(again.document, again.raw, "second");
    FileIO::dispose_document(again.document);
    if (second != first) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        std::fprintf(stderr, "two saves differ from byte %zu (of %zu and %zu bytes)\n", at, first.size(),
                     second.size());
        std::abort();
    }
    return 0;
}
