// Our stand-in for the image input and output services: PNG (libpng) and JPEG
// (libjpeg) decoders that turn a data provider's bytes into an image, and image
// destinations that encode one image into memory or a file. Damaged, truncated
// or oversized input gives no image, never a partly decoded one. The document
// readers' PNG and JPEG codecs (src/formats) share its rules of reading.
#pragma once

#include "platform/linux/lnx_quartz.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Largest width or height, and largest pixel count, that the decoders accept:
// the program's largest document side, whoever asks for the picture (a
// larger one is refused from its header, before any pixel is allocated).
constexpr size_t kKvoMaxDecodedSide = 16382;
constexpr size_t kKvoMaxDecodedPixels = kKvoMaxDecodedSide * kKvoMaxDecodedSide;
// Most bytes one decoded image may take unless its caller gives a smaller budget.
constexpr size_t kKvoMostDecodedBytes = kKvoMaxDecodedPixels * 4;

// Decoded images are 8-bit RGBA not premultiplied (alpha information 3) when
// the file carries transparency, else RGB and an ignored byte (5); the default
// byte order. Null when the bytes are not a complete, valid image of the kind.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef provider, const CGFloat* decode,
                                            bool shouldInterpolate, CGColorRenderingIntent intent);
CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef provider, const CGFloat* decode,
                                             bool shouldInterpolate, CGColorRenderingIntent intent);

// The provider's bytes decoded (PNG first, then JPEG) straight into the pixels an image buffer
// keeps: one block from `allocate` (released with std::free), 8-bit RGBA in the default byte
// order, colour premultiplied by alpha exactly as drawing the decoded image into a cleared
// premultiplied-last bitmap of its size gives it, alpha 255 where the file has none. False
// (nothing kept) when the bytes are neither kind of image or are damaged, or when the pixels
// would take more than `mostBytes` (refused before anything is allocated). A picture whose
// declared pixels far outweigh its file has its image data inflated, unkept, before its block
// is asked for, so that data ending early costs a scratch buffer, not the declared block.
bool KvoDecodeImagePremultiplied(CGDataProviderRef provider, void* (*allocate)(size_t), unsigned char** pixels,
                                 size_t* width, size_t* height, size_t mostBytes = kKvoMostDecodedBytes);

// The same decoding with every pixel laid over an opaque colour (0x00RRGGBB), as a picture
// with transparency opens on paper of that colour: each channel (c·a + colour·(255 − a)) / 255
// rounded to nearest, alpha 255. A fully transparent pixel is the colour, an opaque one its
// own colour.
bool KvoDecodeImageOverColor(CGDataProviderRef provider, void* (*allocate)(size_t), uint32_t color,
                             unsigned char** pixels, size_t* width, size_t* height,
                             size_t mostBytes = kKvoMostDecodedBytes);

// The width and height a PNG or JPEG image declares in its header, read
// without decoding its pixels, whatever the size; false when the bytes start
// as neither kind or the header is damaged.
bool KvoImageDeclaredSize(CGDataProviderRef provider, size_t* width, size_t* height);

// ---- Shared with the document readers' codecs (src/formats), so that a file reads alike
// through either.

struct png_struct_def;
struct jpeg_decompress_struct;

// Has libpng skip, unread, every ancillary chunk but tRNS (and pHYs with `keepResolution`):
// text, profile and other chunks no picture needs are then never inflated or kept, however
// much they would take, before the header's size is even judged.
void KvoPngSkipAncillaryChunks(png_struct_def* png, bool keepResolution);

// A PNG file's bytes handed to libpng in the order it reads them. It follows the chunks they
// cross, so that the image data handed over while one row decodes is bounded: a stream that
// goes on inflating past the picture's rows (the tail of a deflate bomb) is stopped instead
// of being inflated to the end.
class KvoPngFeed {
public:
    KvoPngFeed(const unsigned char* data, size_t size) : mData(data), mSize(size) {}
    enum class Read { Done, Ended, TooMuchImageData };
    // Copies the next `count` bytes out; nothing when the file ends first or the row's image
    // data would pass its bound.
    Read read(unsigned char* to, size_t count);
    // Called before each row is read, with the bytes of one row as stored (filter byte
    // included): the image data that row may take is bounded from then on.
    void startRow(size_t storedRowBytes);
    // Whether the file is long enough to hold `rows` stored rows of that size (deflate packs
    // at most about 1,032 bytes into one; the margin covers an interlaced picture's extra
    // filter bytes): a file too short for its header is refused before pixels are allocated.
    bool canHold(size_t storedRowBytes, uint64_t rows) const;
    // Whether the file's image data (its IDAT chunks in order) inflates to at least `bytes`:
    // inflated into a scratch buffer and dropped, and stopped once that much has come. It
    // proves the rows a header declares are there before their pixels are allocated; the
    // stream's header, checksum and the rows' filters are left to the decoding.
    bool imageDataHolds(uint64_t bytes) const;
    size_t position() const { return mPos; }
    size_t size() const { return mSize; }

private:
    // Bytes of IDAT data among the file's bytes [from, to), following chunk headers on the way.
    uint64_t imageBytes(uint64_t from, uint64_t to);
    const unsigned char* mData;
    size_t mSize;
    size_t mPos = 0;
    // The next chunk's header, and the IDAT data of the current chunk (empty for others).
    uint64_t mNextChunk = 8;
    uint64_t mImageFrom = 0, mImageTo = 0;
    uint64_t mRowImageBytes = 0;
    uint64_t mMostRowImageBytes = UINT64_MAX;
};

// The bytes libjpeg keeps for a picture coded in several scans (progressive): every
// coefficient, two bytes each and 64 a block, until the last scan; 0 for one scan. Asked
// after jpeg_read_header.
uint64_t KvoJpegScanBufferBytes(jpeg_decompress_struct* info);

// The one reading of a four-channel JPEG's samples as libjpeg decodes them (YCCK turned into
// CMYK), for the document readers' codec and the picture decoder alike: they are inverted inks,
// 255 - coverage, as Adobe writes them in the files that carry its marker and as libjpeg's own
// CMYK writer and readers (ImageMagick's among them) take them whether the marker is there or
// not. `count` pixels of them as the inks a CMYK profile converts (cyan first, 255 full ink);
// `inks` may be `samples`.
void KvoJpegSamplesToInks(const unsigned char* samples, size_t count, unsigned char* inks);
// `count` pixels of those samples turned into opaque RGBA in place by the plain conversion of
// their inks, red (255 - C)·(255 - K) / 255 of the inks, which is C·K / 255 of the samples.
// Rounded to nearest.
void KvoJpegCmykToRgba(unsigned char* pixels, size_t count);

// How a four-channel picture's inks become RGB where its reader is not told: the picture
// decoder's (clipboard, content libraries, plug-ins, previews) and the document readers' when
// their caller gives no conversion. The program registers its colour management's, which reads
// the inks as its CMYK settings say (and as a document opened from the file is read); the
// default, as the headless libraries have it, is none.
class KvoCmykConversion {
public:
    virtual ~KvoCmykConversion() = default;
    // Turns `count` pixels of inks (four bytes a pixel, cyan first, 255 full ink) into RGBA,
    // leaving the alpha bytes as they are; `rgba` may be `inks`.
    using Rows = std::function<void(const unsigned char* inks, size_t count, unsigned char* rgba)>;
    // The conversion of a picture that carries `icc` as its profile (empty: none); none when
    // the plain conversion (KvoJpegCmykToRgba) stands.
    virtual Rows rowsFor(const std::vector<uint8_t>& /*icc*/) { return {}; }
};

// Type identifiers of the encoders.
extern const char* const kUTTypePNG;
extern const char* const kUTTypeJPEG;

// A destination for one or more images of one type; the encoders' defaults
// apply (PNG: zlib's default level, Paeth filter; JPEG: libjpeg's quality 75). Colours of images with
// premultiplied alpha are written unpremultiplied; JPEG drops alpha.
struct CGImageDestination;
typedef CGImageDestination* CGImageDestinationRef;
// Encoded bytes replace the vector's contents when the destination finishes.
// Null for an unknown type, a null vector or a count of 0.
CGImageDestinationRef CGImageDestinationCreateWithData(std::vector<unsigned char>* data, const char* type,
                                                       size_t count, const void* options);
// The file at the path (UTF-8) is written only when the destination finishes.
CGImageDestinationRef CGImageDestinationCreateWithFilename(const char* path, const char* type, size_t count,
                                                           const void* options);
// Adds an image (retained) while fewer than count were added; properties are
// not read.
void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, const void* properties);
// Encodes the first image; false when there is none, encoding fails or the
// file cannot be written in full.
bool CGImageDestinationFinalize(CGImageDestinationRef destination);
void CGImageDestinationRelease(CGImageDestinationRef destination);
