// A wrapped bitmap image for the program's icons and previews: loaded from
// encoded or raw pixels, from a file or from a folder of the same picture at
// several sizes; with a raw bitmap for pixel access, pixel-wise comparison,
// glowing, disabled and tinted variants, overlays, and JPEG or PNG encoding.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <string>
#include <vector>

struct CGContext;
struct CGImage;

namespace Zantiq::Orvella::Platform {

class NativePicture {
public:
    // One picture of a folder; references order by width alone.
    struct PictureReference {
        int32_t width = 0;
        int32_t height = 0;
        TKvoStringUTF8 path;

        bool operator<(const PictureReference& other) const { return width < other.width; }
    };

    // Encoded bytes (width or height below 1: JPEG, then PNG) or raw pixels of
    // width x height with rows of rowPixels words; null on any failure.
    static NativePicture* Load(const unsigned char* bytes, int count, int width, int height, int rowPixels,
                               bool hasAlpha, bool invertedAlpha, bool alphaLast);
    // As Load, the raw pixels always red, green, blue and an ignored byte.
    static NativePicture* LoadThumbnail(const unsigned char* bytes, int count, int width, int height, int rowPixels);
    // A PNG or JPEG file, or a folder of sizes from which size (0: the widest)
    // is chosen by width or height; null when nothing loads.
    static NativePicture* Load(const TKvoStringUTF8& path, int size, bool byWidth);
    // The centred width x height part; null when nothing of it lies in the source.
    static NativePicture* Crop(const NativePicture* source, int width, int height);
    static NativePicture* Crop(const NativePicture* source, int top, int left, int width, int height);
    // Releases the image and sets the reference to null.
    static void DisposeNativeBitmap(CGImage*& image);

    NativePicture();
    // A copy of the other picture's image (empty for null or empty); no references.
    explicit NativePicture(const NativePicture* other);
    // A copy of the image (empty for null).
    explicit NativePicture(CGImage* image);
    virtual ~NativePicture();
    NativePicture(const NativePicture&) = delete;
    // Takes a copy of the other picture's image; references stay as they were.
    NativePicture& operator=(const NativePicture& other);

    // A new picture with copies of the references and of the image.
    NativePicture* Clone() const;
    // Forgets image, context and raw bitmap without releasing them; answers 0.
    int InitNativeBitmap();
    void DisposeNativeBitmap();

    bool Valid() const { return mImage != nullptr; }
    int getWidth() const;
    int getHeight() const;
    // The image itself (owned by the picture), or null.
    CGImage* getImage() const { return mImage; }
    const std::vector<PictureReference>& getReferences() const { return mReferences; }

    // Raw bitmap: rows of width x 4 bytes red, green, blue and an ignored byte,
    // built on first use.
    int getRawBitmapSize() const;
    unsigned char* getRawBitmap() const;
    void createRawBitmapData() const;
    // The raw word at column x, row y; 0 without an image or outside it.
    unsigned int getSinglePixel(unsigned long x, unsigned long y);
    // Different sizes or raw bytes; two empty pictures differ.
    bool operator!=(const NativePicture& other) const;
    // Switches a folder picture to the size; answers the width (byWidth) or height.
    int SetResolution(int size, bool byWidth);

    // Variants owned by the caller (empty when the effect gives nothing).
    NativePicture* getHoverGlow() const;
    NativePicture* getSelectedGlow() const;
    NativePicture* getDisabled(float alpha) const;
    // Adds the word's red (bits 16-23), green and blue to every colour.
    NativePicture* getColorized(const unsigned int& word) const;

    // Draws the overlay centred over this picture, scaled to scale x this
    // width with its proportions kept, at the opacity.
    void ApplyOverlay(const NativePicture* overlay, float scale, float opacity);
    // "image/jpeg" encodes JPEG, anything else PNG; *output is a new[] array.
    bool SaveToBuffer(const std::wstring& mimeType, unsigned char** output, unsigned long* length) const;
    bool SaveToJPG(unsigned char** output, unsigned long* length) const;

private:
    // Holds a copy of the image in its own colour space.
    void TakeCopy(CGImage* image);
    void ReleaseRaw() const;

    mutable CGContext* mContext = nullptr;
    std::vector<PictureReference> mReferences;
    CGImage* mImage = nullptr;
    mutable unsigned char* mRawBitmap = nullptr;
    mutable int32_t mRawSize = -1;
};

} // namespace Zantiq::Orvella::Platform
