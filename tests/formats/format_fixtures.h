// Small hand-built files of the layouts our own readers take that our
// writers never make (indexed and run-length BMPs, OS/2 headers, 16-bit
// colour, planar PCX, colour-mapped and greyscale Targa, other row orders).
// Each is a 4 x 2 picture; the tests check them pixel by pixel, and the fuzz
// targets' seeds hold them too.
#pragma once

#include "format_test_pictures.h"

#include <string>
#include <vector>

namespace format_tests {

struct Fixture {
    std::string name; // file name of the seed
    std::vector<uint8_t> bytes;
    // The pixels expected, RGBA, top row first.
    std::vector<unsigned> rgba;
};

constexpr unsigned kRed[4] = {255, 0, 0, 255}, kGreen[4] = {0, 255, 0, 255}, kBlue[4] = {0, 0, 255, 255},
                   kWhite[4] = {255, 255, 255, 255}, kBlack[4] = {0, 0, 0, 255};

inline std::vector<unsigned> Pixels(std::initializer_list<const unsigned*> pixels) {
    std::vector<unsigned> all;
    for (const unsigned* p : pixels) all.insert(all.end(), p, p + 4);
    return all;
}

// A BMP file header and a 40-byte info header.
inline Bytes BmpStart(int32_t width, int32_t height, unsigned bits, uint32_t compression, uint32_t colors,
                      uint32_t pixelOffset) {
    Bytes b;
    b.text("BM").le32(0).le32(0).le32(pixelOffset).le32(40).le32(uint32_t(width)).le32(uint32_t(height)).le16(1)
        .le16(bits).le32(compression).le32(0).le32(2835).le32(2835).le32(colors).le32(0);
    return b;
}

inline std::vector<Fixture> BmpFixtures() {
    std::vector<Fixture> fixtures;
    // The palette: 0 red, 1 green, 2 blue, 3 white (blue, green, red, 0).
    auto palette = [](Bytes& b) { b.list({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}); };
    const auto top = Pixels({kRed, kGreen, kBlue, kWhite});
    const auto bottom = Pixels({kWhite, kBlue, kGreen, kRed});
    std::vector<unsigned> topThenBottom = top;
    topThenBottom.insert(topThenBottom.end(), bottom.begin(), bottom.end());
    {
        Bytes b = BmpStart(4, 2, 8, 0, 4, 54 + 16);
        palette(b);
        b.list({3, 2, 1, 0}).list({0, 1, 2, 3}); // bottom row first
        fixtures.push_back({"indexed8.bmp", b.data, topThenBottom});
    }
    {
        Bytes b = BmpStart(4, -2, 4, 0, 4, 54 + 16);
        palette(b);
        b.list({0x01, 0x23, 0, 0}).list({0x32, 0x10, 0, 0}); // top-down
        fixtures.push_back({"indexed4_topdown.bmp", b.data, topThenBottom});
    }
    {
        Bytes b = BmpStart(4, 2, 8, 1, 4, 54 + 16);
        palette(b);
        // Bottom row: absolute run of four; top row: two runs of two, then end.
        b.list({0, 4, 3, 2, 1, 0, 0, 0}).list({1, 0, 1, 1, 2, 2, 3, 2}).list({0, 1});
        fixtures.push_back({"rle8.bmp", b.data, Pixels({kRed, kGreen, kBlue, kBlue, kWhite, kBlue, kGreen, kRed})});
    }
    {
        Bytes b = BmpStart(4, 2, 4, 2, 4, 54 + 16);
        palette(b);
        // Bottom row: a run of four alternating 3 and 2; top row: absolute 0 1 2 3.
        b.list({4, 0x32, 0, 0}).list({0, 4, 0x01, 0x23, 0, 1});
        fixtures.push_back({"rle4.bmp", b.data, Pixels({kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kWhite, kBlue})});
    }
    {
        // 16-bit 5-6-5 through bit-field masks.
        Bytes b = BmpStart(4, 1, 16, 3, 0, 54 + 12);
        b.le32(0xF800).le32(0x07E0).le32(0x001F);
        b.le16(0xF800).le16(0x07E0).le16(0x001F).le16(0xFFFF);
        fixtures.push_back({"bitfields565.bmp", b.data, top});
    }
    {
        // OS/2 header, 1-bit: index 1 white, 0 black.
        Bytes b;
        b.text("BM").le32(0).le32(0).le32(14 + 12 + 6).le32(12).le16(4).le16(1).le16(1).le16(1);
        b.list({0, 0, 0, 255, 255, 255});
        b.list({0xA0, 0, 0, 0});
        fixtures.push_back({"os2_mono.bmp", b.data, Pixels({kWhite, kBlack, kWhite, kBlack})});
    }
    return fixtures;
}

inline Bytes PcxStart(unsigned bits, unsigned planes, unsigned bytesPerLine, const std::vector<uint8_t>& palette16) {
    Bytes b;
    b.list({10, 5, 1, bits}).le16(0).le16(0).le16(3).le16(1).le16(72).le16(72);
    std::vector<uint8_t> colours = palette16;
    colours.resize(48, 0);
    b.data.insert(b.data.end(), colours.begin(), colours.end());
    b.u8(0).u8(planes).le16(bytesPerLine).le16(1).fill(58);
    return b;
}

inline std::vector<Fixture> PcxFixtures() {
    std::vector<Fixture> fixtures;
    {
        // 8-bit with the 256-colour palette at the end; a run crosses into the next row.
        Bytes b = PcxStart(8, 1, 4, {});
        b.list({0, 1, 2, 0xC5, 3});
        std::vector<uint8_t> palette(768, 0);
        const uint8_t colours[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        std::copy(colours, colours + 12, palette.begin());
        b.u8(0x0C);
        b.data.insert(b.data.end(), palette.begin(), palette.end());
        // Rows: 0 1 2 3, then 3 3 3 3 from the run begun on the first.
        fixtures.push_back({"paletted.pcx", b.data, Pixels({kRed, kGreen, kBlue, kWhite, kWhite, kWhite, kWhite, kWhite})});
    }
    {
        // 24-bit in three planes, uncoded-looking literal bytes and a coded byte above 0xC0.
        Bytes b = PcxStart(8, 3, 4, {});
        b.list({0xC1, 255, 0, 0, 0xC1, 255}).list({0, 0xC1, 255, 0, 0xC1, 255}).list({0, 0, 0xC1, 255, 0xC1, 255});
        b.list({0xC4, 0}).list({0xC4, 0}).list({0xC4, 0});
        fixtures.push_back({"rgb_planes.pcx", b.data, Pixels({kRed, kGreen, kBlue, kWhite, kBlack, kBlack, kBlack, kBlack})});
    }
    {
        // 16 colours in four 1-bit planes from the header's palette.
        const std::vector<uint8_t> ega = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        Bytes b = PcxStart(1, 4, 2, ega);
        // Row 1: indices 0 1 2 3 -> plane 0 bits 0101, plane 1 bits 0011.
        b.list({0x50, 0}).list({0x30, 0}).list({0, 0}).list({0, 0});
        b.list({0, 0}).list({0, 0}).list({0, 0}).list({0, 0});
        fixtures.push_back({"ega_planes.pcx", b.data, Pixels({kRed, kGreen, kBlue, kWhite, kRed, kRed, kRed, kRed})});
    }
    return fixtures;
}

inline std::vector<Fixture> TargaFixtures() {
    std::vector<Fixture> fixtures;
    auto header = [](unsigned mapType, unsigned type, unsigned mapLength, unsigned mapBits, unsigned depth,
                     unsigned descriptor) {
        Bytes b;
        b.list({0, mapType, type}).le16(0).le16(mapLength).u8(mapBits).le16(0).le16(0).le16(4).le16(2);
        b.list({depth, descriptor});
        return b;
    };
    {
        // Colour-mapped, 16-bit map entries, rows bottom-up.
        Bytes b = header(1, 1, 4, 16, 8, 0);
        b.le16(0x7C00).le16(0x03E0).le16(0x001F).le16(0x7FFF);
        b.list({3, 2, 1, 0}).list({0, 1, 2, 3});
        fixtures.push_back({"mapped16.tga", b.data,
                            Pixels({kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kGreen, kRed})});
    }
    {
        // Greyscale with alpha, run-length coded, top-down and right to left.
        Bytes b = header(0, 11, 0, 0, 16, 0x30 | 8);
        b.list({0x83, 255, 128}).list({0x03, 0, 255, 255, 255, 0, 255, 0, 255});
        fixtures.push_back({"grey_rle_rtl.tga", b.data,
                            {255, 255, 255, 128, 255, 255, 255, 128, 255, 255, 255, 128, 255, 255, 255, 128,
                             0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}});
    }
    {
        // 16-bit true colour with its alpha bit; a run that crosses rows.
        Bytes b = header(0, 10, 0, 0, 16, 0x20 | 1);
        b.u8(0x84).le16(0xFC00).u8(0x02).le16(0x83E0).le16(0x801F).le16(0x7FFF);
        fixtures.push_back({"rgb16_alpha.tga", b.data,
                            {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                             255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0}});
    }
    return fixtures;
}

} // namespace format_tests
