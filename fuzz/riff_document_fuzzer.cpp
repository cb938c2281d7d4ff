// The native document reader: any bytes read as a native document. A file
// it accepts must come back as a document; whatever it refuses must say why.
// Seeds are real saved documents. Channels and layer masks are put on their
// pictures by the masks area's own reader, text layers made by the text area.
#include "fileio/native_content.h"
#include "fileio/riff_document.h"
#include "masks/channel_services.h"
#include "rip/tile_manager.h"
#include "text/text_layers_install.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Text = Zantiq::Orvella::Text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)orvella_fuzz::ScratchFolder();
        Zantiq::Orvella::Masks::install_channels();
        Text::install_text_layers();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return true;
    }();
    (void)ready;
    std::stringstream stream(orvella_fuzz::Text(data, size), std::ios::in | std::ios::binary);
    FileIO::RiffReadResult result = FileIO::open_RIFF(stream, long(size), TKvoStringUTF8(), {});
    if (result.document == nullptr) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    FileIO::dispose_document(result.document);
    return 0;
}
