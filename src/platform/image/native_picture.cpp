// Native pictures over the drawing stand-in's images: loading, folders of
// sizes, raw bitmaps, comparison, effect variants, overlays and encoding.
#include "platform/image/native_picture.h"

#include "platform/classic/memory.h"
#include "platform/file/file_iterator.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/image/quartz_utilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Frees the copy a data provider was reading; tolerates null.
void releaseBuffer(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

} // namespace

// Releases a thumbnail copy made with the classic memory manager.
void myCGDataProviderReleaseDataCallback(void*, const void* data, size_t) {
    // The bytes came from NewPtr in LoadThumbnail, so they go back through DisposePtr and not
    // through free.
    if (data) DisposePtr(static_cast<Ptr>(const_cast<void*>(data)));
}

namespace Zantiq::Orvella::Platform {

namespace {

// Tells createRawBitmapData whether bytes 0 and 2 of each pixel must be exchanged after drawing.
bool PictureDeclaresBigEndian(CGImageRef image) {
    const CGBitmapInfo info = CGImageGetBitmapInfo(image);
    return (info & 0x4000) && !(info & 0x2000);
}

// Decodes the provider's bytes in the given order of codecs.
CGImageRef Decode(CGDataProviderRef provider, bool jpegFirst) {
    auto png = [&] { return CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault); };
    auto jpeg = [&] { return CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault); };
    CGImageRef image = jpegFirst ? jpeg() : png();
    // The order decides only which codec gets the first try; null means that neither accepted the
    // bytes.
    if (!image) image = jpegFirst ? png() : jpeg();
    return image;
}

// An image of raw pixels over the provider: width x height, rows of
// rowPixels x 4 bytes, device RGB.
CGImageRef RawImage(CGDataProviderRef provider, int width, int height, int rowPixels, CGBitmapInfo alphaInfo) {
    // A negative row length would turn into a huge size_t. Width and height need no test here,
    // because both callers come only with values of at least 1.
    if (rowPixels < 0) return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Widening before the multiplication keeps the row length from overflowing an int; 100 pixels
    // make rows of 400 bytes.
    CGImageRef image = CGImageCreate((size_t)width, (size_t)height, 8, 32, (size_t)rowPixels * 4, space, alphaInfo,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    return image;
}

// A new picture holding a copy of the image (released here), or null.
NativePicture* Adopt(CGImageRef image) {
    // Passing null through lets callers hand over a decoder's or crop's result unchecked.
    if (!image) return nullptr;
    // The constructor takes its own copy, so the reference handed in is released whether or not
    // that copy succeeded.
    NativePicture* picture = new NativePicture(image);
    CGImageRelease(image);
    if (!picture->Valid()) {
        delete picture;
        return nullptr;
    }
    return picture;
}

// A picture of the file at the path: PNG, then JPEG.
NativePicture* LoadFile(const TKvoStringUTF8& path) {
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.GetUTF8());
    if (!provider) return nullptr;
    CGImageRef image = Decode(provider, false);
    CGDataProviderRelease(provider);
    return Adopt(image);
}

// A variant picture: a copy of the effect's image, empty when it gave none.
NativePicture* Variant(CGImageRef effect) {
    // Unlike Adopt this does not answer null for a missing effect image: the caller gets a picture
    // whose Valid() is false and must delete it too.
    NativePicture* picture = new NativePicture(effect);
    CGImageRelease(effect);
    return picture;
}

} // namespace

NativePicture* NativePicture::Load(const unsigned char* bytes, int count, int width, int height, int rowPixels,
                                   bool hasAlpha, bool invertedAlpha, bool alphaLast) {
    if (!bytes || count <= 0) return nullptr;
    // The copy is padded to whole 4-byte groups so that every group can be reordered.
    const size_t padded = ((size_t)count + 3) / 4 * 4;
    // Zeroed memory gives the padding a fixed value: 10 bytes are padded to 12 and the last two
    // are 0.
    unsigned char* copy = static_cast<unsigned char*>(std::calloc(padded, 1));
    if (!copy) return nullptr;
    std::memcpy(copy, bytes, (size_t)count);
    CGImageRef image = nullptr;
    if (width < 1 || height < 1) {
        // From here the provider owns the copy, and releaseBuffer frees it once the last user of
        // the provider is gone, so no path below frees it directly.
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, (size_t)count, releaseBuffer);
        image = Decode(provider, true);
        CGDataProviderRelease(provider);
        return Adopt(image);
    }
    CGBitmapInfo alphaInfo;
    if (alphaLast) {
        // In this order the bytes are used as they come, and invertedAlpha has no effect.
        alphaInfo = hasAlpha ? kCGImageAlphaLast : kCGImageAlphaNoneSkipLast;
    } else {
        alphaInfo = hasAlpha ? kCGImageAlphaFirst : kCGImageAlphaNoneSkipFirst;
        // Host words alpha << 24 | red << 16 | green << 8 | blue to bytes alpha, red, green, blue.
        for (size_t i = 0; i < padded; i += 4) {
            // On a little-endian host the word 0x80112233 lies in memory as 33 22 11 80, and the
            // two swaps make it 80 11 22 33.
            std::swap(copy[i], copy[i + 3]);
            std::swap(copy[i + 1], copy[i + 2]);
            // Has to follow the swaps, which bring alpha to the front of the group: 0x80 becomes
            // 0x7F.
            if (invertedAlpha) copy[i] = (unsigned char)(255 - copy[i]);
        }
    }
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, (size_t)count, releaseBuffer);
    image = RawImage(provider, width, height, rowPixels, alphaInfo);
    CGDataProviderRelease(provider);
    return Adopt(image);
}

NativePicture* NativePicture::LoadThumbnail(const unsigned char* bytes, int count, int width, int height,
                                            int rowPixels) {
    if (!bytes || count <= 0) return nullptr;
    // This copy belongs to the classic memory manager, so its provider gets the matching callback
    // and not releaseBuffer.
    Ptr copy = NewPtr(count);
    if (!copy) return nullptr;
    std::memcpy(copy, bytes, (size_t)count);
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, copy, (size_t)count, myCGDataProviderReleaseDataCallback);
    // Raw thumbnail bytes are neither reordered nor read for alpha, unlike in Load.
    CGImageRef image = (width < 1 || height < 1) ? Decode(provider, true)
                                                 : RawImage(provider, width, height, rowPixels, kCGImageAlphaNoneSkipLast);
    CGDataProviderRelease(provider);
    return Adopt(image);
}

NativePicture* NativePicture::Load(const TKvoStringUTF8& path, int size, bool byWidth) {
    // For a single file size and byWidth play no part, and the picture has no references, so a
    // later SetResolution cannot switch it.
    if (!path.IsDirectory()) return LoadFile(path);
    NativePicture* picture = new NativePicture();
    int32_t widest = 0;
    FileIterator entries(path);
    for (TKvoStringUTF8 entry = entries.First(); entries.More(); entry = entries.Next()) {
        if (entry.IsEmpty() || entry.IsDirectory()) continue;
        // Each file is decoded only to learn its size and then dropped; the reference keeps the
        // path for loading it again.
        NativePicture* loaded = LoadFile(entry);
        if (!loaded) continue;
        picture->mReferences.push_back(PictureReference{loaded->getWidth(), loaded->getHeight(), entry});
        widest = std::max(widest, (int32_t)loaded->getWidth());
        delete loaded;
    }
    // SetResolution takes the first reference that fits, so ascending width makes that the
    // narrowest; a stable sort keeps the folder's order among equal widths.
    std::stable_sort(picture->mReferences.begin(), picture->mReferences.end());
    // A size below 1 is replaced by the greatest width found.
    picture->SetResolution(size >= 1 ? size : widest, byWidth);
    // Also reached when no reference meets the requested size: widths 16, 32 and 128 with size 200
    // by width give null.
    if (!picture->Valid()) {
        delete picture;
        return nullptr;
    }
    return picture;
}

NativePicture* NativePicture::Crop(const NativePicture* source, int width, int height) {
    if (!source || !source->mImage) return nullptr;
    // Half of the excess is cut from each side: 40 out of 100 starts at 30. Where the source is
    // not larger, the part starts at 0 and is limited to what the source has.
    const int x = source->getWidth() > width ? (int16_t)((source->getWidth() - width) / 2) : 0;
    const int y = source->getHeight() > height ? (int16_t)((source->getHeight() - height) / 2) : 0;
    return Adopt(CGImageCreateWithImageInRect(source->mImage, CGRectMake(x, y, width, height)));
}

NativePicture* NativePicture::Crop(const NativePicture* source, int top, int left, int width, int height) {
    if (!source || !source->mImage) return nullptr;
    // The parameters come as top, left, but the rectangle wants x first, so left goes before top.
    return Adopt(CGImageCreateWithImageInRect(source->mImage, CGRectMake((int16_t)left, (int16_t)top, width, height)));
}

void NativePicture::DisposeNativeBitmap(CGImage*& image) {
    CGImageRelease(image);
    // With the reference nulled a second call does nothing, because releasing null is allowed.
    image = nullptr;
}

NativePicture::NativePicture() = default;

NativePicture::NativePicture(const NativePicture* other) {
    if (other) TakeCopy(other->mImage);
}

// The caller keeps its own reference to the image and still has to release it, as Adopt and
// Variant do.
NativePicture::NativePicture(CGImage* image) { TakeCopy(image); }

NativePicture::~NativePicture() {
    DisposeNativeBitmap();
    mReferences.clear();
}

NativePicture& NativePicture::operator=(const NativePicture& other) {
    // Without this test, assigning a picture to itself would release the image before it could be
    // copied.
    if (this == &other) return *this;
    DisposeNativeBitmap();
    TakeCopy(other.mImage);
    return *this;
}

NativePicture* NativePicture::Clone() const {
    // The raw bitmap is not carried over; the clone builds its own when asked. With the references
    // copied, it can switch sizes independently.
    NativePicture* copy = new NativePicture(mImage);
    copy->mReferences = mReferences;
    return copy;
}

int NativePicture::InitNativeBitmap() {
    mImage = nullptr;
    mContext = nullptr;
    mRawBitmap = nullptr;
    mRawSize = -1;
    return 0;
}

// Can be const because the context, raw pointer and raw size are mutable: they are a cache drawn
// from mImage.
void NativePicture::ReleaseRaw() const {
    // The raw bitmap is the context's own memory and goes with it.
    CGContextRelease(mContext);
    mContext = nullptr;
    mRawBitmap = nullptr;
    mRawSize = -1;
}

void NativePicture::DisposeNativeBitmap() {
    // The raw bitmap shows the image being dropped; if it stayed, getRawBitmap would go on
    // answering the old picture's pixels.
    ReleaseRaw();
    DisposeNativeBitmap(mImage);
}

// Sets mImage without releasing an earlier one, so it is called from constructors or right after
// DisposeNativeBitmap. Null leaves the picture unchanged.
void NativePicture::TakeCopy(CGImage* image) {
    if (!image) return;
    mImage = CGImageCreateCopyWithColorSpace(image, CGImageGetColorSpace(image));
}

int NativePicture::getWidth() const { return mImage ? (int)CGImageGetWidth(mImage) : 0; }
int NativePicture::getHeight() const { return mImage ? (int)CGImageGetHeight(mImage) : 0; }

void NativePicture::createRawBitmapData() const {
    if (!mImage) return;
    // A second call reuses the context and draws the image again, overwriting changes made through
    // getRawBitmap.
    if (!mContext) {
        int size = -1;
        mContext = CreateARGBBitmapContext(mImage, size);
        mRawSize = size;
        // mRawBitmap is still null here, so the next getter call tries again.
        if (!mContext) return;
    }
    const CGRect all = CGRectMake(0, 0, (CGFloat)getWidth(), (CGFloat)getHeight());
    // Transparent parts would otherwise blend with whatever the bitmap held before.
    CGContextClearRect(mContext, all);
    CGContextDrawImage(mContext, all, mImage);
    mRawBitmap = static_cast<unsigned char*>(CGBitmapContextGetData(mContext));
    if (PictureDeclaresBigEndian(mImage)) {
        // The bound admits only whole pixels: a size of 16 visits offsets 0, 4, 8 and 12.
        for (int i = 0; i + 3 < mRawSize; i += 4) std::swap(mRawBitmap[i], mRawBitmap[i + 2]);
    }
}

int NativePicture::getRawBitmapSize() const {
    // The size is known only after the bitmap is built, so asking for it may trigger the drawing;
    // without an image the answer is -1.
    if (!mRawBitmap) createRawBitmapData();
    return mRawSize;
}

unsigned char* NativePicture::getRawBitmap() const {
    if (!mRawBitmap) createRawBitmapData();
    // The memory stays the picture's own and lasts until the image is disposed of or replaced;
    // callers must not free it.
    return mRawBitmap;
}

unsigned int NativePicture::getSinglePixel(unsigned long x, unsigned long y) {
    if (!mImage || x >= (unsigned long)getWidth() || y >= (unsigned long)getHeight()) return 0;
    const unsigned char* raw = getRawBitmap();
    if (!raw) return 0;
    unsigned int word;
    // With width 10, column 3 of row 2 starts at byte (2 * 10 + 3) * 4 = 92. Copying avoids an
    // aligned read, and the word comes out in the host's byte order.
    std::memcpy(&word, raw + (y * (unsigned long)getWidth() + x) * 4, 4);
    return word;
}

bool NativePicture::operator!=(const NativePicture& other) const {
    if (this == &other) return false;
    // Comparing sizes first saves drawing two bitmaps when they cannot match.
    if (getWidth() != other.getWidth() || getHeight() != other.getHeight()) return true;
    const unsigned char* mine = getRawBitmap();
    const unsigned char* theirs = other.getRawBitmap();
    // The sizes may be read only after both getRawBitmap calls above, which fill them in.
    if (mRawSize <= 0 || mRawSize != other.mRawSize || !mine || !theirs) return true;
    return std::memcmp(mine, theirs, (size_t)mRawSize) != 0;
}

int NativePicture::SetResolution(int size, bool byWidth) {
    const PictureReference* chosen = nullptr;
    for (const PictureReference& reference : mReferences) {
        // By width an exact match is enough, by height the reference must be taller: among 16, 32
        // and 64 pixel squares, size 32 picks 32 by width and 64 by height.
        if (byWidth ? reference.width >= size : reference.height > size) {
            chosen = &reference;
            break;
        }
    }
    // Nothing is reloaded when the current image already has the chosen width, and without a match
    // the current image stays.
    if (chosen && !(mImage && getWidth() == chosen->width)) {
        // The old image goes before the new file is read, so a file that no longer loads leaves
        // the picture empty and the answer 0.
        DisposeNativeBitmap();
        if (NativePicture* loaded = LoadFile(chosen->path)) {
            TakeCopy(loaded->mImage);
            delete loaded;
        }
    }
    if (!mImage) return 0;
    return byWidth ? getWidth() : getHeight();
}

// This and the next three methods leave the picture itself unchanged and return a new one without
// references.
NativePicture* NativePicture::getHoverGlow() const { return Variant(CreateHoverGlowEffect(mImage)); }

NativePicture* NativePicture::getSelectedGlow() const { return Variant(CreateSelectedGlowEffect(mImage)); }

NativePicture* NativePicture::getDisabled(float alpha) const { return Variant(CreateDisabledEffect(mImage, alpha)); }

NativePicture* NativePicture::getColorized(const unsigned int& word) const {
    // Maps each byte to 0..1 and ignores the top one: 0x00FF8000 gives red 1.0, green about 0.502
    // and blue 0.
    return Variant(CreateColorizeImage(((word >> 16) & 0xFF) / 255.0f, ((word >> 8) & 0xFF) / 255.0f,
                                       (word & 0xFF) / 255.0f, mImage));
}

void NativePicture::ApplyOverlay(const NativePicture* overlay, float scale, float opacity) {
    if (!overlay || !overlay->mImage || !mImage) return;
    const int width = getWidth(), height = getHeight();
    const float drawnWidth = width * scale;
    // For a picture 200 wide, scale 0.5 and a 40 x 20 overlay, the overlay is drawn 100 wide and
    // 100 * 20 / 40 = 50 high.
    const float drawnHeight = drawnWidth * overlay->getHeight() / overlay->getWidth();
    unsigned char* memory = nullptr;
    CGContextRef context = CreateBitmapContext(width, height, &memory);
    if (!context) return;
    // Drawn before the opacity is set, so that only the overlay is faded.
    CGContextDrawImage(context, CGRectMake(0, 0, width, height), mImage);
    CGContextSetAlpha(context, opacity);
    CGContextDrawImage(context,
                       CGRectMake((width - drawnWidth) * 0.5f, (height - drawnHeight) * 0.5f, drawnWidth, drawnHeight),
                       overlay->mImage);
    // The result must be taken while the context and its memory still exist. The memory was handed
    // out separately, so it is freed here after the context.
    CGImageRef combined = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    std::free(memory);
    // Up to this point nothing of the picture has changed, so a failure keeps it as it was.
    if (!combined) return;
    DisposeNativeBitmap();
    // The new image is taken over without a copy or a release, since the reference just created
    // passes to this picture.
    mImage = combined;
}

bool NativePicture::SaveToBuffer(const std::wstring& mimeType, unsigned char** output, unsigned long* length) const {
    if (!mImage || !output || !length) return false;
    std::vector<unsigned char> encoded;
    CGImageDestinationRef destination = CGImageDestinationCreateWithData(
        &encoded, mimeType == L"image/jpeg" ? kUTTypeJPEG : kUTTypePNG, 1, nullptr);
    if (!destination) return false;
    CGImageDestinationAddImage(destination, mImage, nullptr);
    const bool ok = CGImageDestinationFinalize(destination);
    CGImageDestinationRelease(destination);
    // Until encoding and allocation have both succeeded, *output and *length stay untouched.
    if (!ok) return false;
    // The encoded bytes live in a local vector, so they are copied into an array that the caller
    // releases with delete[].
    unsigned char* bytes = new (std::nothrow) unsigned char[encoded.size()];
    if (!bytes) return false;
    std::memcpy(bytes, encoded.data(), encoded.size());
    *output = bytes;
    *length = encoded.size();
    return true;
}

bool NativePicture::SaveToJPG(unsigned char** output, unsigned long* length) const {
    return SaveToBuffer(L"image/jpeg", output, length);
}

} // namespace Zantiq::Orvella::Platform
