// What the nozzle library needs of the image hose: the nozzle picture the
// hose stamps from (its file bytes, name and item grid), the nozzle scale,
// and the operations that load, build and check out nozzles. The default
// holds the loaded nozzle in memory; the program registers the one that
// reads and opens documents.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

class DBLibraryItem;

// A nozzle: a picture (kept as the bytes of its native file) whose items lie
// in a grid of `columns` by `rows` cells.
struct NozzlePicture {
    std::wstring name;
    std::vector<unsigned char> bytes;
    int width = 0, height = 0;
    int columns = 1, rows = 1;
    // Loaded or built outside the library (the add-to-library command's
    // condition); false for a nozzle installed from a library.
    bool outsideLibrary = false;
    // The name (no folder) of the file a load read it from; empty for a
    // library nozzle. A recording that starts with it current loads it so.
    std::wstring fileName;
};

// The largest nozzle file the library and scripts take.
constexpr std::size_t kMostNozzleBytes = 64u << 20;

class INozzleHose {
public:
    virtual ~INozzleHose() = default;

    // The hose's current nozzle; null when none is loaded.
    virtual const NozzlePicture* current() const { return mLoaded ? &mNozzle : nullptr; }
    // Makes `nozzle` the current one (installing a library nozzle, a load).
    virtual void setCurrent(NozzlePicture nozzle) {
        mNozzle = std::move(nozzle);
        mLoaded = true;
    }
    virtual void release() {
        mNozzle = NozzlePicture{};
        mLoaded = false;
    }

    // The user chooses a nozzle file, which becomes current; false when
    // cancelled or unreadable. Default: nobody to choose.
    virtual bool open() { return false; }
    // The nozzle file `fileName` (a plain name, no folder) of the remembered
    // image-hose folder, or one the user finds, becomes current: a script's
    // load. False, said to the user, when none is chosen or the document's
    // note gives no grid. Default: nobody to read files.
    virtual bool loadNamed(const std::wstring& /*fileName*/) { return false; }
    // Whether items are placed on the grid of their cells.
    virtual bool useBrushGrid() const { return mUseBrushGrid; }
    virtual void setUseBrushGrid(bool on) { mUseBrushGrid = on; }
    // A nozzle from the current document's selected layer group, opened as
    // a new document; false when there is no group. Default: none.
    virtual bool makeFromGroup() { return false; }
    // A nozzle of the frame stack's frames. Default: none.
    virtual bool makeFromMovie() { return false; }
    // The nozzle's items laid out in a new document at the 16.16 scale;
    // false when no document was made. Default: none.
    virtual bool checkOut(const NozzlePicture& /*nozzle*/, int32_t /*scale*/) { return false; }
    // The Set Nozzle Scale dialog; false when cancelled. Default: nobody to ask.
    virtual bool scaleDialog() { return false; }

    // The scale the hose stamps its items at (1 is their own size).
    virtual float scale() const { return mScale; }
    virtual void setScale(float scale) { mScale = scale; }
    // The 16.16 scale a check-out lays the items out at (65536: their size).
    int32_t checkOutScale() const { return mCheckOutScale; }
    void setCheckOutScale(int32_t scale) { mCheckOutScale = scale; }

private:
    NozzlePicture mNozzle;
    bool mLoaded = false;
    float mScale = 1.0f;
    bool mUseBrushGrid = false;
    int32_t mCheckOutScale = 65536;
};

// Where nozzle choices are recorded (the script recorder). Default: nothing.
class INozzleRecorder {
public:
    virtual ~INozzleRecorder() = default;
    virtual void recordNozzleChange(const std::wstring& /*library*/, const std::wstring& /*nozzle*/) {}
};

inline INozzleHose& NozzleHose() {
    return Registered<INozzleHose>::get();
}
inline INozzleRecorder& NozzleRecorder() {
    return Registered<INozzleRecorder>::get();
}

// The nozzle of a library item: its stored data as the file bytes, its key
// as the name; false when the item has no data or too much.
bool NozzleOfItem(DBLibraryItem& item, NozzlePicture& nozzle);
// Installs a library nozzle: it becomes the hose's current nozzle.
bool InstallNozzle(DBLibraryItem& item);
// Writes the picture's bytes as the item's data and saves the item.
bool SavePictureToNozzle(DBLibraryItem& item, const NozzlePicture& picture);
// Checks the item's nozzle out into a new document at the hose's check-out
// scale; false when the item has no nozzle or no document was made.
bool CheckOutNozzle(DBLibraryItem& item);

} // namespace Zantiq::Orvella::Content
