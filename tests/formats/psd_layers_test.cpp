// Layered PSD files: layers keep their names, places, opacity, visibility and
// composite methods; blend modes with no match open as normal with a note.
#include "format_test_pictures.h"
#include "rip/combine_methods.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <zlib.h>

namespace MM = Umbral::MergeModes;

using namespace format_tests;

namespace {

// Pixels come from the size alone, through Pattern(w, h, true), so two layers of equal size hold
// the same picture. A test that must tell layers apart has to do so by name, place or size. The
// mask fields stay at their defaults, and a test that wants a mask sets them afterwards.
LayerDescription makeLayer(const std::string& name, int left, int top, uint32_t w, uint32_t h, uint8_t opacity,
                           bool visible, short method) {
    LayerDescription layer;
    layer.name = name;
    layer.left = left;
    layer.top = top;
    layer.width = w;
    layer.height = h;
    layer.opacity = opacity;
    layer.visible = visible;
    layer.compositeMethod = method;
    layer.rgba = Pattern(w, h, true).rgba;
    return layer;
}

PictureDescription layered() {
    PictureDescription picture = Pattern(30, 20, true);
    // Paper has the size of the whole 30 x 20 picture and sits at its origin, so it is the plain
    // case beside the awkward layers that follow. Tests also reach into this list by index: layer
    // 1 is the one that gets a mask later, so new layers belong at the end.
    picture.layers.push_back(makeLayer("Paper", 0, 0, 30, 20, 255, true, MM::alg_normal));
    // Reaches outside the picture on the left and top.
    picture.layers.push_back(makeLayer("Über ✓ 𝄞 shadow", -5, -3, 12, 9, 128, false, MM::alg_multiply));
    // Three edge cases in one layer: an empty name, a single row of pixels, and opacity 0 on a
    // layer that is still visible, which shows that opacity and visibility are kept apart.
    picture.layers.push_back(makeLayer("", 10, 4, 7, 1, 0, true, MM::alg_luminosity));
    // 300 characters are more than a one-byte length can count (255 at most), so the name comes
    // back whole only if it is also stored in a longer form.
    picture.layers.push_back(makeLayer(std::string(300, 'n'), 2, 2, 3, 3, 200, true, MM::alg_screen));
    // A layer with no width but some height has no pixels at all.
    picture.layers.push_back(makeLayer("empty", 4, 4, 0, 3, 255, true, MM::alg_normal));
    return picture;
}

TEST(PsdLayers, LayersComeBackWithTheirProperties) {
    const PictureDescription picture = layered();
    // The same picture goes through both channel codings, and the expectations do not differ
    // between them: the coding may change the bytes of the file but nothing that is read back.
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "PackBits");
        WriteOptions options;
        options.psdUncompressed = raw;
        const ReadResult read = Read(Encode(picture, FileType::PSD, options));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.notes.empty());
        // The merged picture is compared with the pixels given to the writer, not with a blend of
        // the layers. Flattening the layers into it on writing or reading would fail here.
        EXPECT_EQ(read.picture.rgba, picture.rgba);
        // This has to be an ASSERT: the loop below indexes the read layers by the positions of the
        // written ones, and a shorter list would be read past its end.
        ASSERT_EQ(read.picture.layers.size(), picture.layers.size());
        for (size_t i = 0; i < picture.layers.size(); ++i) {
            const LayerDescription& want = picture.layers[i];
            const LayerDescription& got = read.picture.layers[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.opacity, want.opacity);
            EXPECT_EQ(got.visible, want.visible);
            EXPECT_EQ(got.compositeMethod, want.compositeMethod);
            EXPECT_EQ(got.rgba, want.rgba);
        }
    }
}

TEST(PsdLayers, EveryMethodReadsBackAsTheMethodOfItsMode) {
    // Default is Normal, Shadow Map draws as Multiply; the methods PSD has no mode for come
    // back as the method of their nearest mode.
    const std::pair<MM::LayerCombine, MM::LayerCombine> cases[] = {
        {MM::alg_opacity, MM::alg_normal},          {MM::alg_normal, MM::alg_normal},
        {MM::alg_dye_absorption, MM::alg_multiply}, {MM::alg_replace_chroma, MM::alg_color},
        {MM::alg_reverse_out, MM::alg_difference},  {MM::alg_multiply_down, MM::alg_multiply},
        {MM::alg_z_buffer, MM::alg_z_buffer},       {MM::alg_pseudocolor, MM::alg_hue},
        {MM::alg_dissolve, MM::alg_dissolve},       {MM::alg_multiply, MM::alg_multiply},
        {MM::alg_screen, MM::alg_screen},           {MM::alg_overlay, MM::alg_overlay},
        {MM::alg_soft_light, MM::alg_soft_light},   {MM::alg_hard_light, MM::alg_hard_light},
        {MM::alg_darken, MM::alg_darken},           {MM::alg_lighten, MM::alg_lighten},
        {MM::alg_difference, MM::alg_difference},   {MM::alg_hue, MM::alg_hue},
        {MM::alg_saturation, MM::alg_saturation},   {MM::alg_color, MM::alg_color},
        {MM::alg_luminosity, MM::alg_luminosity},   {MM::alg_gelcover, MM::alg_normal},
    };
    // Each pair is the method written and the method expected back. Where they differ, the change
    // must still pass without a note, unlike a foreign blend key put into the file by hand, which
    // is reported.
    for (const auto& [method, back] : cases) {
        PictureDescription picture = Pattern(4, 4, false);
        picture.layers.push_back(makeLayer("one", 0, 0, 4, 4, 255, true, method));
        const ReadResult read = Read(Encode(picture, FileType::PSD));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.picture.layers.at(0).compositeMethod, back) << int(method);
        EXPECT_TRUE(read.picture.notes.empty()) << int(method);
    }
}

// Replaces the first four bytes `from` after the layer record's "8BIM" with `to`.
void replaceBlendKey(std::vector<uint8_t>& bytes, const char* from, const char* to) {
    // Searching for signature and key together avoids a chance match on the four letters alone.
    // Only the first match is changed, so callers use pictures with one layer. The new key has the
    // same four-byte length, so the lengths stored in the file stay right.
    const std::string key = std::string("8BIM") + from;
    auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    // An ASSERT leaves only this function, so after a failed search the caller goes on with
    // unchanged bytes. It also needs the function to return void.
    ASSERT_NE(at, bytes.end());
    std::copy(to, to + 4, at + 4);
}

// The modes other programs offer that have no method here open as the method that
// draws nearest to them, and the note names the mode and the method; a key that is no
// mode at all opens as normal.
TEST(PsdLayers, ModesWithoutAMethodOpenAsTheNearestWithANote) {
    const struct {
        const char* key;
        MM::LayerCombine method;
        const char* says;
    } table[] = {
        {"idiv", MM::alg_multiply, "its blend mode Color Burn ('idiv', opened as Multiply, the nearest method)"},
        {"lbrn", MM::alg_multiply, "its blend mode Linear Burn ('lbrn', opened as Multiply, the nearest method)"},
        {"dkCl", MM::alg_darken, "its blend mode Darker Color ('dkCl', opened as Darken, the nearest method)"},
        {"div ", MM::alg_screen, "its blend mode Color Dodge ('div ', opened as Screen, the nearest method)"},
        {"lddg", MM::alg_screen, "its blend mode Linear Dodge ('lddg', opened as Screen, the nearest method)"},
        {"vLit", MM::alg_hard_light, "its blend mode Vivid Light ('vLit', opened as Hard Light, the nearest method)"},
        {"lLit", MM::alg_hard_light, "its blend mode Linear Light ('lLit', opened as Hard Light, the nearest method)"},
        {"pLit", MM::alg_hard_light, "its blend mode Pin Light ('pLit', opened as Hard Light, the nearest method)"},
        {"hMix", MM::alg_hard_light, "its blend mode Hard Mix ('hMix', opened as Hard Light, the nearest method)"},
        {"smud", MM::alg_difference, "its blend mode Exclusion ('smud', opened as Difference, the nearest method)"},
        {"fsub", MM::alg_difference, "its blend mode Subtract ('fsub', opened as Difference, the nearest method)"},
        {"fdiv", MM::alg_screen, "its blend mode Divide ('fdiv', opened as Screen, the nearest method)"},
        {"pass", MM::alg_normal, "its blend mode Pass Through ('pass', opened as Normal, the nearest method)"},
        {"zq!x", MM::alg_normal, "its blend mode 'zq!x' (opened as normal)"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        PictureDescription picture = Pattern(4, 4, false);
        picture.layers.push_back(makeLayer("glow", 0, 0, 4, 4, 255, true, MM::alg_normal));
        std::vector<uint8_t> bytes = Encode(picture, FileType::PSD);
        // The layer was written with alg_normal, so its record carries "norm" for the search to
        // find. Changing the method in makeLayer above would make the replacement fail.
        replaceBlendKey(bytes, "norm", row.key);
        const ReadResult read = Read(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.picture.layers.at(0).compositeMethod, row.method);
        // Exactly one note is wanted, and the ASSERT also guards the notes[0] below. The text is
        // then searched for as a part of the note, so the words around it are free to change.
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_NE(read.picture.notes[0].find(std::string("layer \"glow\": ") + row.says), std::string::npos)
            << read.picture.notes[0];
    }
}

TEST(PsdLayers, AFlatPictureHasNoLayers) {
    const ReadResult read = Read(Encode(Pattern(9, 9, false), FileType::PSD));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.layers.empty());
    EXPECT_FALSE(read.picture.hasAlpha);
}

// A picture-only PSD of the given mode and depth, raw channels.
std::vector<uint8_t> flatPsd(unsigned mode, unsigned depth, unsigned channels, const std::vector<uint8_t>& modeData,
                             const std::vector<std::vector<unsigned>>& planes, uint32_t w, uint32_t h) {
    Bytes b;
    // The header runs: signature, version, six filler bytes, channel count, height, width, depth,
    // mode. Height comes before width. Swapping them would go unnoticed in square pictures but not
    // in the 3 x 1 and 2 x 1 ones used here.
    b.text("8BPS").be16(1).fill(6).be16(channels).be32(h).be32(w).be16(depth).be16(mode);
    b.be32(uint32_t(modeData.size())).text(std::string(modeData.begin(), modeData.end()));
    // Two zero lengths stand for empty image resources and an empty layer section, and the 16-bit
    // zero is the compression word for raw samples.
    b.be32(0).be32(0).be16(0);
    // Channels are stored whole, one after another, not interleaved by pixel. Nothing checks the
    // planes against w, h or channels, and the refusal tests rely on that to build files with
    // missing samples.
    for (const auto& plane : planes)
        for (unsigned v : plane) depth == 16 ? b.be16(v) : b.u8(v);
    return b.data;
}

TEST(PsdLayers, GreyCmykIndexedAndSixteenBitPicturesRead) {
    // Greyscale, 8-bit.
    ReadResult read = Read(flatPsd(1, 8, 1, {}, {{0, 128, 255}}, 3, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{128, 128, 128, 255}));
    // RGB, 16-bit: each sample / 257, rounded.
    read = Read(flatPsd(3, 16, 3, {}, {{0xFF00, 0x1234}, {0x8000, 0}, {0x0100, 0xFFFF}}, 2, 1));
    ASSERT_TRUE(read.ok) << read.error;
    // Worked out: 0xFF00 is 65280, and 65280 / 257 = 254.01 gives 254; 0x8000 / 257 = 127.50
    // rounds up to 128; 0x0100 / 257 = 0.996 rounds to 1. Taking just the high byte would give 255
    // for the first sample.
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{254, 128, 1, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0x12, 0, 255, 255}));
    // CMYK: 255 is no ink; full black ink gives black whatever the colour.
    read = Read(flatPsd(4, 8, 4, {}, {{255, 0}, {255, 255}, {255, 255}, {255, 255}}, 2, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{255, 255, 255, 255}));
    // The second pixel stores 0 for cyan, which is full ink, and 255 for the other three, which is
    // none. Full cyan takes away all the red and leaves (0, 255, 255).
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 255, 255, 255}));
    // Indexed: 256 reds, then greens, then blues.
    std::vector<uint8_t> palette(768, 0);
    // Index 7 gets a different value in each of the three runs, at 7, 263 and 519. A reader that
    // took the palette as RGB triples would look at 21 to 23 and find black.
    palette[7] = 200;
    palette[256 + 7] = 100;
    palette[512 + 7] = 50;
    read = Read(flatPsd(2, 8, 1, palette, {{7, 0}}, 2, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{200, 100, 50, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 0, 0, 255}));
}

// The same picture-only PSD with its picture ZIP-coded (compression 2, or
// 3 with each row stored as differences): one zlib stream of every
// channel's rows, channel after channel.
std::vector<uint8_t> zipFlatPsd(unsigned mode, unsigned depth, unsigned channels,
                                const std::vector<std::vector<unsigned>>& planes, uint32_t w, uint32_t h,
                                bool predicted) {
    Bytes samples;
    for (const auto& plane : planes)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // The first sample of a row has nothing before it and is stored as it is, so the
                // differences start afresh on each row. Without prediction `before` is 0
                // throughout and the subtraction changes nothing.
                const unsigned v = plane[y * w + x], before = x > 0 && predicted ? plane[y * w + x - 1] : 0;
                // The mask keeps the difference modulo the sample size, which the reader undoes by
                // adding with the same wrap. In 8 bits, 5 after 250 is stored as 11, and 250 + 11
                // = 261 wraps back to 5.
                depth == 16 ? samples.be16((v - before) & 0xFFFF) : samples.u8((v - before) & 0xFF);
            }
    // compressBound gives the largest size the stream can need. compress then sets `packed` to the
    // size really used, and the resize drops the unused tail, which would otherwise follow the
    // stream in the file.
    uLongf packed = compressBound(uLong(samples.data.size()));
    std::vector<uint8_t> zipped(packed);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(compress(zipped.data(), &packed, samples.data.data(), uLong(samples.data.size())), Z_OK);
    zipped.resize(packed);
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(channels).be32(h).be32(w).be16(depth).be16(mode);
    // The three zero lengths are the mode data, the image resources and the layer section. With no
    // mode data there is no palette, so this helper cannot make indexed pictures.
    b.be32(0).be32(0).be32(0).be16(predicted ? 3 : 2);
    b.data.insert(b.data.end(), zipped.begin(), zipped.end());
    return b.data;
}

// A picture-only PSD reads its ZIP-coded picture to the pixels of the same
// picture stored raw, in every mode and depth, with alpha; damaged or cut
// short, it is refused with a word.
TEST(PsdLayers, AZipCodedPictureWithoutLayersReads) {
    const uint32_t w = 37, h = 5;
    const auto plane = [&](unsigned seed, unsigned most) {
        std::vector<unsigned> values;
        // The seed shifts the whole plane so that channels differ and a swap would show: in 8 bits
        // a step of one seed adds 104729 % 256 = 25, modulo 256. The remainder by most + 1 keeps
        // values within 0 to most, both ends included.
        for (uint32_t i = 0; i < w * h; ++i) values.push_back((i * 7919u + seed * 104729u + i * i) % (most + 1));
        return values;
    };
    const struct {
        const char* label;
        unsigned mode, depth, channels;
    } cases[] = {
        {"RGB", 3, 8, 3}, {"RGB with alpha", 3, 8, 4}, {"RGB 16-bit", 3, 16, 3}, {"grey", 1, 8, 1},
        {"grey with alpha, 16-bit", 1, 16, 2}, {"CMYK", 4, 8, 4},
    };
    for (const auto& c : cases)
        for (const bool predicted : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (predicted ? " predicted" : ""));
            std::vector<std::vector<unsigned>> planes;
            for (unsigned k = 0; k < c.channels; ++k) planes.push_back(plane(k + 1, c.depth == 16 ? 0xFFFF : 0xFF));
            // The raw file of the same planes is the reference, so no expected pixels have to be
            // worked out here for the modes and depths. It must open first, or the comparison
            // below would mean nothing.
            const ReadResult raw = Read(flatPsd(c.mode, c.depth, c.channels, {}, planes, w, h));
            ASSERT_TRUE(raw.ok) << raw.error;
            const std::vector<uint8_t> zipped = zipFlatPsd(c.mode, c.depth, c.channels, planes, w, h, predicted);
            const ReadResult read = Read(zipped);
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_EQ(read.picture.width, w);
            EXPECT_EQ(read.picture.height, h);
            EXPECT_EQ(read.picture.rgba, raw.picture.rgba);
            EXPECT_EQ(read.picture.hasAlpha, raw.picture.hasAlpha);
            // The stream cut short, or its data damaged.
            std::vector<uint8_t> cut(zipped.begin(), zipped.end() - 12);
            const ReadResult shortRead = Read(cut);
            EXPECT_FALSE(shortRead.ok);
            EXPECT_NE(shortRead.error.find("damaged or truncated"), std::string::npos) << shortRead.error;
            std::vector<uint8_t> damaged = zipped;
            // A zlib stream ends in a four-byte checksum, so these eight bytes lie in the
            // compressed data before it. The length of the file is unchanged, and the error may
            // therefore be about something other than truncation; only its presence is tested.
            std::fill(damaged.end() - 16, damaged.end() - 8, uint8_t(0x80));
            const ReadResult damagedRead = Read(damaged);
            EXPECT_FALSE(damagedRead.ok);
            EXPECT_FALSE(damagedRead.error.empty());
        }
}

TEST(PsdLayers, CmykPicturesAskTheirConversionOnceWithTheirProfile) {
    // Three bytes are no real colour profile. They only have to reach the conversion hook
    // unchanged, which is what the comparison with recorded.asked[0] shows.
    const std::vector<uint8_t> icc = {1, 2, 3};
    const std::vector<std::vector<unsigned>> planes = {{255, 0}, {255, 255}, {255, 255}, {255, 0}};
    RecordedCmyk recorded;
    ReadLimits limits;
    limits.cmykConversion = recorded.hook();
    ReadResult read = Read(cmykPsd(icc, planes, 2, 1), limits);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(recorded.asked.size(), 1u);
    EXPECT_EQ(recorded.asked[0], icc);
    // The inks as amounts (255 full), the RGB the conversion's.
    EXPECT_EQ(recorded.inks, (std::vector<uint8_t>{0, 0, 0, 0, 255, 0, 0, 255}));
    // The second pixel has full cyan and full black ink. The reader's own conversion makes it
    // black, as tested further down, so (11, 20, 30) can only have come from the hook.
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{11, 20, 30, 255}));
    // Without a conversion the reader's own stands; a refusal says why.
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{}; };
    read = Read(cmykPsd({}, planes, 2, 1), limits);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 0, 0, 255}));
    limits.cmykConversion = [](const std::vector<uint8_t>&) {
        return ReadLimits::CmykConversion{true, "not wanted", {}};
    };
    read = Read(cmykPsd({}, planes, 2, 1), limits);
    EXPECT_FALSE(read.ok);
    // The hook's text must be the whole error, with nothing put before or after it, hence the
    // exact comparison.
    EXPECT_EQ(read.error, "not wanted");
}

TEST(PsdLayers, UnsupportedAndDamagedPsdFilesAreRefusedWithTheReason) {
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        {"large-document version", [] {
             // Starts from a well-formed one-pixel file and changes just the version. The version
             // is a big-endian 16-bit number at bytes 4 and 5, right after the signature, so
             // setting byte 5 makes it 2.
             auto b = flatPsd(3, 8, 3, {}, {{1}, {2}, {3}}, 1, 1);
             b[5] = 2;
             return b;
         }(), "version 2"},
        {"32 bits a channel", flatPsd(3, 32, 3, {}, {}, 1, 1), "32 bits"},
        {"Lab colour", flatPsd(9, 8, 3, {}, {{1}, {2}, {3}}, 1, 1), "colour mode (9)"},
        {"indexed palette too short", flatPsd(2, 8, 1, std::vector<uint8_t>(700), {{0}}, 1, 1), "palette is damaged"},
        {"fewer channels than RGB needs", flatPsd(3, 8, 2, {}, {{1}, {2}}, 1, 1), "fewer channels"},
        {"huge size", flatPsd(3, 8, 3, {}, {}, 300000, 300000), "larger than"},
        {"pixels missing", flatPsd(3, 8, 3, {}, {{1}, {2}}, 1, 1), "truncated"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(row.bytes);
        EXPECT_FALSE(read.ok);
        // Some rows are wrong in two ways, and the text fixes which reason wins. The 300000 x
        // 300000 file has no samples either, yet must be refused for its size, so that check has
        // to come before the pixels are read.
        EXPECT_NE(read.error.find(row.says), std::string::npos) << read.error;
        EXPECT_TRUE(read.picture.rgba.empty());
    }
}

// ---- layer masks and ZIP-coded channels

TEST(PsdLayers, LayerMasksComeBackWithTheirPlaceAndDefault) {
    PictureDescription picture = layered();
    LayerDescription& shadow = picture.layers[1];
    shadow.hasMask = true;
    // The mask has its own place in picture coordinates, not relative to the layer: the layer
    // starts at (-5, -3), the mask at (-2, 1). The negative left also shows that signed positions
    // survive.
    shadow.mask.left = -2;
    shadow.mask.top = 1;
    shadow.mask.width = 5;
    shadow.mask.height = 3;
    shadow.mask.outside = 0;
    shadow.mask.disabled = true;
    // 15 values for 5 x 3 pixels. Steps of 17 run from 0 to 238, so each mask pixel is different
    // and a shifted or swapped row would show.
    for (uint32_t i = 0; i < 15; ++i) shadow.mask.gray.push_back(uint8_t(i * 17));
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "PackBits");
        WriteOptions options;
        options.psdUncompressed = raw;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WritePicture(picture, FileType::PSD, bytes, options).ok);
        const ReadResult read = Read(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), picture.layers.size());
        const LayerDescription& back = read.picture.layers[1];
        ASSERT_TRUE(back.hasMask);
        EXPECT_EQ(back.mask.left, -2);
        EXPECT_EQ(back.mask.top, 1);
        EXPECT_EQ(back.mask.width, 5u);
        EXPECT_EQ(back.mask.height, 3u);
        EXPECT_EQ(back.mask.outside, 0);
        EXPECT_TRUE(back.mask.disabled);
        EXPECT_EQ(back.mask.gray, shadow.mask.gray);
        EXPECT_EQ(back.rgba, shadow.rgba) << "the layer's own pixels are untouched by its mask";
        EXPECT_FALSE(read.picture.layers[0].hasMask);
    }
}

// Differences along each row, as ZIP-coded channels with prediction store them.
std::vector<uint8_t> predicted(const std::vector<uint8_t>& samples, uint32_t width, unsigned bytes) {
    std::vector<uint8_t> out = samples;
    // The row length in bytes is also the step of the loop, so the width must be at least 1. With
    // 0 the step would be 0, and width - 1 would wrap to a huge value.
    const size_t row = size_t(width) * bytes;
    for (size_t start = 0; start < out.size(); start += row)
        for (size_t x = width - 1; x >= 1; --x) {
            if (bytes == 1) {
                // The differences are taken from `samples`, never from `out`, so bytes already
                // replaced cannot disturb later ones. The row 10, 20, 250 becomes 10, 10, 230.
                out[start + x] = uint8_t(samples[start + x] - samples[start + x - 1]);
                continue;
            }
            // 16-bit samples are big-endian and are subtracted as whole numbers, so a borrow
            // reaches the high byte. Differencing the bytes separately would lose it: 0x0100 -
            // 0x00FF is 0x0001, not 0x0101.
            const unsigned a = unsigned(samples[start + x * 2]) << 8 | samples[start + x * 2 + 1];
            const unsigned b = unsigned(samples[start + x * 2 - 2]) << 8 | samples[start + x * 2 - 1];
            out[start + x * 2] = uint8_t(((a - b) & 0xFFFF) >> 8);
            out[start + x * 2 + 1] = uint8_t(a - b);
        }
    return out;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

// An RGB PSD of one layer covering the w x h picture whose three channels
// carry the given coded data (compression word first), then a raw picture.
std::vector<uint8_t> psdWithChannels(unsigned depth, uint32_t w, uint32_t h, const std::vector<std::vector<uint8_t>>& channels) {
    Bytes layer;
    // One layer, then its rectangle as top, left, bottom, right. With the top left at 0, the
    // bottom and right equal h and w.
    layer.be16(1).be32(0).be32(0).be32(h).be32(w).be16(unsigned(channels.size()));
    // The ids 0, 1, 2 are red, green and blue. The length of each channel counts its two-byte
    // compression word, which `coded` has already put in front of the data.
    for (size_t c = 0; c < channels.size(); ++c) layer.be16(unsigned(c)).be32(uint32_t(channels[c].size()));
    // After the blend key come opacity 255, clipping, flags and a filler byte. The 12 is the
    // length of what follows: 4 for an empty mask, 4 for empty blending ranges, 1 for an empty
    // name and 3 to pad the name to four bytes.
    layer.text("8BIMnorm").u8(255).u8(0).u8(0).u8(0).be32(12).be32(0).be32(0).u8(0).fill(3);
    for (const auto& data : channels) layer.data.insert(layer.data.end(), data.begin(), data.end());
    // The layer data is padded to an even length. This must happen before the lengths below are
    // taken from its size.
    if (layer.data.size() % 2) layer.u8(0);
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(3).be32(h).be32(w).be16(depth).be16(3);
    b.be32(0).be32(0);
    // The outer length covers the inner length field (4), the layer data and the length of the
    // global mask (4), which is written as 0 below. The inner length covers the layer data alone.
    b.be32(uint32_t(4 + layer.data.size() + 4)).be32(uint32_t(layer.data.size()));
    b.data.insert(b.data.end(), layer.data.begin(), layer.data.end());
    b.be32(0);
    b.be16(0).fill(size_t(w) * h * 3 * (depth / 8));
    return b.data;
}

std::vector<uint8_t> coded(unsigned compression, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> data{uint8_t(compression >> 8), uint8_t(compression)};
    data.insert(data.end(), payload.begin(), payload.end());
    return data;
}

TEST(PsdLayers, ZipCodedChannelsWithAndWithoutPredictionRead) {
    const uint32_t w = 3, h = 2;
    const std::vector<uint8_t> red{10, 20, 250, 0, 5, 200}, green{1, 2, 3, 4, 5, 6}, blue{255, 0, 255, 0, 255, 0};
    // 16-bit samples of v · 257, which read back as v.
    std::vector<uint8_t> red16;
    for (uint8_t v : red) red16.insert(red16.end(), {v, v});
    // The cases mix codings between the channels of one layer, since each channel has its own
    // compression word. The blue channel with compression 1 is PackBits: two row lengths of 4,
    // then for each row a 2, meaning three literal bytes follow, and the bytes themselves.
    const struct {
        const char* label;
        unsigned depth;
        std::vector<std::vector<uint8_t>> channels;
    } cases[] = {
        {"ZIP", 8, {coded(2, deflated(red)), coded(2, deflated(green)), coded(2, deflated(blue))}},
        {"ZIP with prediction", 8,
         {coded(3, deflated(predicted(red, w, 1))), coded(3, deflated(predicted(green, w, 1))),
          coded(1, {0, 4, 0, 4, 2, 255, 0, 255, 2, 0, 255, 0})}},
        {"16-bit ZIP with prediction", 16,
         {coded(3, deflated(predicted(red16, w, 2))), coded(0, std::vector<uint8_t>(12, 0)),
          coded(2, deflated(std::vector<uint8_t>(12, 0)))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ReadResult read = Read(psdWithChannels(c.depth, w, h, c.channels));
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        const std::vector<uint8_t>& rgba = read.picture.layers[0].rgba;
        ASSERT_EQ(rgba.size(), size_t(w * h * 4));
        for (size_t i = 0; i < w * h; ++i) {
            EXPECT_EQ(rgba[i * 4], red[i]) << i;
            // In the 16-bit case green and blue are all zeros, there only to complete the layer,
            // so just red is compared with the samples above.
            if (c.depth == 8) {
                EXPECT_EQ(rgba[i * 4 + 1], green[i]) << i;
                EXPECT_EQ(rgba[i * 4 + 2], blue[i]) << i;
            }
        }
    }
}

// A layer whose ZIP-coded channel is damaged does not open; the merged
// picture does, alone, with the reason.
TEST(PsdLayers, DamagedZipChannelsLeaveTheMergedPicture) {
    const uint32_t w = 3, h = 2;
    const std::vector<uint8_t> plane(6, 7);
    std::vector<uint8_t> cut = deflated(plane);
    // Half the stream keeps a valid zlib start but loses its end, so the damage shows only while
    // unpacking, unlike the garbage below, which is no zlib stream from its first bytes.
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> garbage(20, 0x55);
    const struct {
        const char* label;
        std::vector<uint8_t> data;
    } cases[] = {
        {"cut short", coded(2, cut)},
        {"not zlib data", coded(2, garbage)},
        {"more bytes than the channel holds", coded(2, deflated(std::vector<uint8_t>(7, 7)))},
        {"fewer bytes than the channel holds", coded(3, deflated(std::vector<uint8_t>(5, 7)))},
        {"an unknown compression", coded(4, deflated(plane))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the first channel is bad. One such channel is enough to drop the whole layer, even
        // though the other two would unpack.
        const ReadResult read = Read(psdWithChannels(8, w, h, {c.data, coded(2, deflated(plane)), coded(2, deflated(plane))}));
        // The read itself succeeds: damage inside a layer is reported as a note and not as an
        // error, because the merged picture is stored separately and raw.
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.layers.empty());
        EXPECT_TRUE(read.picture.mergedPictureOnly);
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_TRUE(read.picture.notes[0].find("damaged ZIP") != std::string::npos ||
                    read.picture.notes[0].find("compression (4)") != std::string::npos)
            << read.picture.notes[0];
    }
}

} // namespace

namespace {

// An indexed-colour PSD with one layer record (index and alpha channels,
// raw), as other programs write palette pictures: palette entry 1 is
// (200, 100, 50), entry 2 is (10, 20, 30).
std::vector<uint8_t> indexedPsdWithALayer(const std::vector<uint8_t>& indices, const std::vector<uint8_t>& alpha) {
    const uint32_t w = uint32_t(indices.size()), h = 1;
    std::vector<uint8_t> palette(768, 0);
    // The palette holds three runs of 256, so the colour of entry 1 is spread over bytes 1, 257
    // and 513.
    palette[1] = 200, palette[256 + 1] = 100, palette[512 + 1] = 50;
    palette[2] = 10, palette[256 + 2] = 20, palette[512 + 2] = 30;
    Bytes layer;
    layer.be16(1).be32(0).be32(0).be32(h).be32(w).be16(2);
    // Channel 0 holds the palette indices, and id 0xFFFF, which is -1 as a signed number, is the
    // transparency. Both lengths are taken from the number of indices, so `alpha` must have as
    // many entries.
    layer.be16(0).be32(uint32_t(2 + w)).be16(0xFFFF).be32(uint32_t(2 + w));
    layer.text("8BIMnorm").u8(255).u8(0).u8(0).u8(0).be32(12).be32(0).be32(0).u8(0).fill(3);
    layer.be16(0).text(std::string(indices.begin(), indices.end()));
    layer.be16(0).text(std::string(alpha.begin(), alpha.end()));
    if (layer.data.size() % 2) layer.u8(0);
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(2).be32(h).be32(w).be16(8).be16(2);
    b.be32(768).text(std::string(palette.begin(), palette.end()));
    b.be32(0);
    b.be32(uint32_t(4 + layer.data.size() + 4)).be32(uint32_t(layer.data.size()));
    b.data.insert(b.data.end(), layer.data.begin(), layer.data.end());
    b.be32(0);
    // One compression word covers the whole merged picture, while in the layer above each channel
    // has its own.
    b.be16(0).text(std::string(indices.begin(), indices.end())).text(std::string(alpha.begin(), alpha.end()));
    return b.data;
}

TEST(PsdLayers, IndexedLayersTakeTheirColoursFromThePalette) {
    const ReadResult read = Read(indexedPsdWithALayer({1, 2, 0}, {255, 128, 0}));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.picture.layers.size(), 1u);
    const std::vector<uint8_t>& rgba = read.picture.layers[0].rgba;
    // Alpha is kept beside the palette colour and not multiplied into it: entry 2 at alpha 128 is
    // still (10, 20, 30). The last pixel uses entry 0, which is black in this palette, with alpha
    // 0.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{200, 100, 50, 255, 10, 20, 30, 128, 0, 0, 0, 0}));
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{200, 100, 50, 255}));
}

} // namespace
