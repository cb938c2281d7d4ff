// The sketchbook file: any bytes opened as a book. A file the check refuses
// is never opened; one it accepts opens, every page and preview in its page
// order reads back as a document or is refused with a reason, and once the
// program has written the book it is still one the check accepts. Seeds are
// books written with real native pages and JPEG previews, and books carrying
// SQL of their own (a trigger on the write, a view, a computed index or
// column), which are refused.
#include "fileio/native_documents.h"
#include "fileio/riff_document.h"
#include "rip/tile_manager.h"
#include "sketchbook/book_file.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)orvella_fuzz::ScratchFolder();
        (void)FileIO::install_native_documents();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return true;
    }();
    (void)ready;
    using Zantiq::Orvella::Sketchbook::SketchbookSQLiteIO;
    const std::string path = orvella_fuzz::ScratchFolder() + "/book.sketchpad";
    orvella_fuzz::WriteFile(path, data, size);
    const std::string problem = SketchbookSQLiteIO::checkBook(path);
    SketchbookSQLiteIO book(".sketchpad");
    book.setBusyTimeout(0);
    std::string error;
    const bool opened = book.createSketchbook(path, {}, error);
    if (!problem.empty()) {
        // A refused file is never opened.
        if (opened || error.empty()) std::abort();
        return 0;
    }
    if (!opened) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const std::string& page : book.pages) {
        std::string why;
        if (Picture::canvas* document = book.readPage(page, &why)) FileIO::dispose_document(document);
        Zantiq::Orvella::Sketchbook::PagePreview preview;
        if (book.readPreview(page, preview) &&
            preview.rgba.size() != size_t(preview.width) * preview.height * 4)
            std::abort();
    }
    if (book.saveSketchbook() && !SketchbookSQLiteIO::checkBook(path).empty()) std::abort();
    book.finalizeIO();
    return 0;
}
