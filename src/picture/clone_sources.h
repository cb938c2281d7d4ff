// Clone-source images a document carries inside itself: each has a unique
// name and its own pixels; the current one, centred on the paper colour in a
// document-sized clone picture, is what cloning brushes copy from. Instead
// of an image the pattern library's current pattern can be the clone source.
// The stored preference record and the embedded images read back from a
// document file are outside input: a damaged one is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/database_handle.h"
#include "picture/picture_forward.h"
#include "platform/image/image_forward.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Picture {

// One embedded image.
class CloneSourceImage {
public:
    // With an owner, makes sure it has a clone picture and gives the image a
    // database of its size filled with opaque black, owned by that picture.
    CloneSourceImage(canvas* owner, short height, short width, const TKvoStringUTF8& name);
    ~CloneSourceImage();
    CloneSourceImage(const CloneSourceImage&) = delete;
    CloneSourceImage& operator=(const CloneSourceImage&) = delete;

    TKvoStringUTF8 name;
    int16_t height;
    int16_t width;
    picture_database pixels;
    Zantiq::Orvella::Platform::ImageBuffer* icon = nullptr;    // 128-pixel thumbnail
    Zantiq::Orvella::Platform::ImageBuffer* preview = nullptr; // 256-pixel preview
    canvas* owner;
};

// The document's images in the order added; it owns them.
class CloneSourceList {
public:
    CloneSourceList() = default;
    ~CloneSourceList() { clear(); }
    CloneSourceList(const CloneSourceList&) = delete;
    CloneSourceList& operator=(const CloneSourceList&) = delete;

    void push_back(CloneSourceImage* image) { items.push_back(image); }
    // Takes the image out of the list without deleting it.
    void take(CloneSourceImage* image);
    // Deletes every image.
    void clear();
    bool empty() const { return items.empty(); }
    size_t size() const { return items.size(); }
    CloneSourceImage* operator[](size_t i) const { return items[i]; }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::vector<CloneSourceImage*> items;
};

struct CloneSourcePrefs {
    bool image_source = false;    // the current image (true) or the current pattern
    bool tracing_paper = false;
    float tracing_weight = 0.5f;  // the panel's opacity is 1 - weight
    TKvoStringUTF8 current_name;
};

// The three stored fields; the stored form is 6 bytes: image source, tracing
// paper, then the weight as a big-endian 32-bit float.
struct RIFF_Clone_Source_Prefs {
    uint8_t image_source;
    uint8_t tracing_paper;
    float tracing_weight;
};
constexpr size_t kCloneSourcePrefsBytes = 6;
// Bit of the clone picture's flags.
constexpr uint32_t kClonePictureFlag = 0x4000;

// What reading a stored clone-source record came to.
enum class clone_record_status {
    ok,
    wrong_length,   // not the record's length, or pixels that don't fill the image
    out_of_range,   // a weight that is not a number within 0 to 1
    bad_size,       // an image side below 1 or beyond a document's
    bad_name,       // an empty name, or one that is not UTF-8 text
    duplicate_name, // the document already has an image of that name
    no_memory,      // the image's pixels could not be stored
};
const char* clone_record_status_text(clone_record_status status);

// Reads the stored preference record into the canvas; anything but ok leaves
// the canvas as it was.
clone_record_status read_clone_source_prefs(canvas& c, const uint8_t* bytes, size_t length);
void write_clone_source_prefs(canvas& c, std::vector<uint8_t>& out);
// Adds one embedded image read back from a file: its UTF-8 name and its
// height x width pixels as big-endian 32-bit words, row by row. The image
// joins the end of the list; anything but ok adds nothing.
clone_record_status read_clone_source_image(canvas& c, const uint8_t* name, size_t name_length,
                                            int height, int width, const uint8_t* pixels,
                                            size_t pixels_length);

// Copies an H x W image centred onto an h x w target whose other pixels get
// `paper`: a smaller image sits at (target - image) / 2, a larger one gives
// its middle part from (image - target) / 2. False when a row could not be
// read or written.
bool copy_centred(Zantiq::Orvella::RIP::IPictureDatabase* image, int H, int W, Zantiq::Orvella::RIP::IPictureDatabase* target, int h, int w,
                  uint32_t paper);

// A name for a new image made from `base`: the base itself when free, else
// the first free of "base 002" to "base 999", counting on from the number a
// base ending in " 001" to " 999" already carries (the base when all are
// taken); at most 64 characters, a longer one keeping its first 31 and last
// 30 around "...".
TKvoStringUTF8 create_clone_filename(canvas& c, const TKvoStringUTF8& base);

// ---- the document's clone-source operations
void SetupCloneSourcing(canvas& c);
void EmbedCloneSourceFromCanvas(canvas& c, canvas* source);
void EmbedCloneSourceFromSelf(canvas& c, bool rename, bool clear);
int16_t SetCurrentCloneSource(canvas& c);
int16_t RenameCurrentCloneSource(canvas& c, const TKvoStringUTF8& new_name);
void SwitchCloneSource(canvas& c, bool use_image);
void RemoveCurrentCloneSource(canvas& c, bool ask);
void CloneSourceImageRemove(canvas& c, const TKvoStringUTF8& name);
CloneSourceImage* CloneSourceImageFind(canvas& c);
CloneSourceImage* CloneSourceImageFind(canvas& c, const TKvoStringUTF8& name);
void DisposeCloneSourceList(canvas& c);
void LoadCloneSourceList(canvas& c);
void UpdateEmbeddedCloneSource(canvas& c);
// New thumbnails (owned by the caller) of the clone picture or of a canvas;
// null when it can't be had.
Zantiq::Orvella::Platform::ImageBuffer* MakeEmbeddedCloneSourceIcon(canvas& c);
Zantiq::Orvella::Platform::ImageBuffer* MakeEmbeddedCloneSourceIcon(canvas& c, canvas* of);
Zantiq::Orvella::Platform::ImageBuffer* MakeEmbeddedCloneSourcePreview(canvas& c);
Zantiq::Orvella::Platform::ImageBuffer* MakeEmbeddedCloneSourcePreview(canvas& c, canvas* of);
void SaveCloneSourcePrefs(canvas& c, RIFF_Clone_Source_Prefs* record);
void RestoreCloneSourcePrefs(canvas& c, const RIFF_Clone_Source_Prefs* record);

} // namespace Zantiq::Orvella::Picture
