/*
 * Streams a PDF to a temporary file object by object, noting the byte offset at which each object
 * starts. Pages are written as they are added, while the catalogue and page tree wait until
 * finish, when the list of pages is known. The recorded offsets then become the cross-reference
 * table, and the closed file is renamed to its target. The first failed write makes the later ones
 * do nothing, so callers need to check only the last result.
 */
#include "sketchbook/book_pdf.h"

#include <cstdio>
#include <filesystem>

namespace Zantiq::Orvella::Sketchbook {
namespace {

// Object 1 is the catalogue, 2 the page tree; each page takes three more.
constexpr size_t kPdfCatalogue = 1;
constexpr size_t kPdfPageTree = 2;

std::string pdfNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

// When the temporary cannot be opened, mFailed is set at once, so addPage refuses every page and
// finish ends at its empty-book check without touching the null file.
BookPdfWriter::BookPdfWriter(std::string path) : mPath(std::move(path)), mTemporary(mPath + ".saving") {
    mFile = std::fopen(mTemporary.c_str(), "wb");
    mFailed = mFile == nullptr;
    // Slots for the catalogue and page tree are reserved now though their text comes last, so the
    // first page gets number 3.
    mOffsets.assign(2, 0);
    // The binary comment line marks the file as holding binary streams.
    (void)put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// A file that is still open here was never completed by finish, so the temporary is dropped and
// the target stays as it was.
BookPdfWriter::~BookPdfWriter() {
    if (mFile != nullptr) {
        std::fclose(mFile);
        std::error_code ec;
        std::filesystem::remove(mTemporary, ec);
    }
}

// All output must pass through here, because mWritten is the offset source for the cross-reference
// table and bytes written elsewhere would shift every later entry.
bool BookPdfWriter::put(const std::string& text) {
    if (mFailed) return false;
    if (std::fwrite(text.data(), 1, text.size(), mFile) != text.size()) mFailed = true;
    mWritten += long(text.size());
    return !mFailed;
}

bool BookPdfWriter::putObjectStart(size_t number) {
    if (mOffsets.size() < number) mOffsets.resize(number, 0);
    mOffsets[number - 1] = mWritten;
    return put(std::to_string(number) + " 0 obj\n");
}

bool BookPdfWriter::addPage(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height, double resolution) {
    if (mFailed || jpeg.empty() || width == 0 || height == 0) return false;
    // Without a resolution one pixel becomes one point. Otherwise 2550 x 3300 pixels at 300 per
    // inch give 612.000 x 792.000 points.
    const double perInch = resolution > 0 ? resolution : 72.0;
    const std::string w = pdfNumber(width * 72.0 / perInch), h = pdfNumber(height * 72.0 / perInch);
    // The first page takes objects 3, 4 and 5, the next 6, 7 and 8. The page refers to the other
    // two before they are written, so the three must follow in this order.
    const size_t page = mOffsets.size() + 1, contents = page + 1, image = page + 2;
    mPageObjects.push_back(page);
    // PDF draws an image into a unit square, and the matrix stretches that square to the full
    // page.
    const std::string drawing = "q " + w + " 0 0 " + h + " 0 0 cm /Pg Do Q\n";
    putObjectStart(page);
    put("<< /Type /Page /Parent " + std::to_string(kPdfPageTree) + " 0 R /MediaBox [0 0 " + w + " " + h +
        "] /Resources << /XObject << /Pg " + std::to_string(image) + " 0 R >> >> /Contents " +
        std::to_string(contents) + " 0 R >>\nendobj\n");
    putObjectStart(contents);
    put("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing + "endstream\nendobj\n");
    putObjectStart(image);
    put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) +
        " >>\nstream\n");
    // The length is passed explicitly because JPEG data contains zero bytes.
    put(std::string(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    return put("\nendstream\nendobj\n");
}

bool BookPdfWriter::finish(std::string& error) {
    if (mPageObjects.empty()) {
        error = "the book has no page to write";
        return false;
    }
    std::string kids;
    for (size_t page : mPageObjects) kids += std::to_string(page) + " 0 R ";
    putObjectStart(kPdfCatalogue);
    put("<< /Type /Catalog /Pages " + std::to_string(kPdfPageTree) + " 0 R >>\nendobj\n");
    putObjectStart(kPdfPageTree);
    put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(mPageObjects.size()) + " >>\nendobj\n");
    const long table = mWritten;
    // The extra entry is object 0, the head of the free list, which every table starts with.
    std::string xref = "xref\n0 " + std::to_string(mOffsets.size() + 1) + "\n0000000000 65535 f \n";
    for (long offset : mOffsets) {
        char entry[24];
        // Each entry must be exactly 20 bytes, including the space before the newline, since
        // readers find entries by multiplication.
        std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", offset);
        xref += entry;
    }
    put(xref + "trailer\n<< /Size " + std::to_string(mOffsets.size() + 1) + " /Root " +
        std::to_string(kPdfCatalogue) + " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
    std::FILE* file = mFile;
    mFile = nullptr;
    // Buffered bytes may fail only at flush or close, so both are checked before the rename can
    // replace an older file.
    if (std::fflush(file) != 0) mFailed = true;
    if (std::fclose(file) != 0) mFailed = true;
    std::error_code ec;
    if (!mFailed) std::filesystem::rename(mTemporary, mPath, ec);
    if (mFailed || ec) {
        std::filesystem::remove(mTemporary, ec);
        error = mPath + " cannot be written";
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Sketchbook
