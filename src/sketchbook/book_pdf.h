// A book's pages as one PDF file: each page a JPEG picture filling a PDF page
// of the page's physical size. Written beside the target and renamed into
// place, so a failed write leaves no file and an old file at the path stays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Sketchbook {

class BookPdfWriter {
public:
    explicit BookPdfWriter(std::string path);
    ~BookPdfWriter();
    BookPdfWriter(const BookPdfWriter&) = delete;
    BookPdfWriter& operator=(const BookPdfWriter&) = delete;

    // A page of width x height pixels at resolution pixels per inch, as the
    // bytes of an RGB JPEG file. False when it cannot be written.
    bool addPage(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height, double resolution);
    // Writes the page tree and the cross-reference table and puts the file in
    // place; false (no file) when that fails or no page was added.
    bool finish(std::string& error);

private:
    bool put(const std::string& text);
    bool putObjectStart(size_t number);

    std::string mPath;
    std::string mTemporary;
    std::FILE* mFile = nullptr;
    bool mFailed = false;
    long mWritten = 0;
    std::vector<long> mOffsets; // of objects 1, 2, ...
    std::vector<size_t> mPageObjects;
};

} // namespace Zantiq::Orvella::Sketchbook
