// What the brush libraries need of areas that stand above them or do not
// exist yet: the brush control panels' variant previews, the selected area
// of the front document as a category icon, and the brush search index.
// Each has a headless default that does none of the neighbour's work; the
// neighbour registers its own.
#pragma once

#include "platform/core/registered.h"
#include "platform/image/image_forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

// The variant preview pictures of the brush control panels, which register
// them. Headless no preview is drawn: nothing is written and the saves
// answer false.
class IVariantPreviewWriter {
public:
    virtual ~IVariantPreviewWriter() = default;
    // The current dab as the variant's ".nib" in the user's tree.
    virtual bool saveDabPreview(const std::wstring& /*library*/, const std::wstring& /*category*/,
                                const std::wstring& /*variant*/) {
        return false;
    }
    // A sample stroke of the current brush as the variant's ".stk".
    virtual bool saveStrokePreview(const std::wstring& /*category*/, const std::wstring& /*variant*/) {
        return false;
    }
    // The same picture written to `path` (a variant's ".stk" made outside
    // the user's tree: the pictures the program ships).
    virtual bool writeStrokePreview(const std::wstring& /*path*/) { return false; }
    // Redraws the selector's preview of the current brush.
    virtual void updateCurrentPreview(bool /*force*/) {}
    // Reads a variant's ".stk" or ".nib" preview file into the picture;
    // headless none is read.
    virtual bool readPreview(const std::wstring& /*path*/, Platform::ImageBuffer& /*image*/) { return false; }
};

// The selected area of the front document. Headless there is no document.
class ICategoryIconSource {
public:
    virtual ~ICategoryIconSource() = default;
    // When a selection bounds the area an effect would apply to: its
    // bounding rectangle of the composited picture resampled to side x side
    // pixels (a mask byte and 24-bit RGB each, rows top to bottom), true.
    // False without a document or without such a selection.
    virtual bool selectedArea(int /*side*/, std::vector<uint32_t>& /*pixels*/) { return false; }
};

// The brush search index: the search metadata files, which the brush search
// registers. Headless there is no index: nothing is written, and as nothing
// is needed nothing fails.
class IBrushSearchIndex {
public:
    virtual ~IBrushSearchIndex() = default;
    // The search metadata of a variant file, written to output (empty: the
    // variant file's path with ".txt").
    virtual bool writeVariantMetadata(const std::wstring& /*variantFile*/, const std::wstring& /*output*/) {
        return true;
    }
    // The metadata of a variant of the open library as the user has it: its
    // cached copy's, else its base file's into the user's "c_" file.
    virtual bool writeCachedVariantMetadata(const std::wstring& /*category*/, const std::wstring& /*variant*/) {
        return true;
    }
    // The metadata of every variant of the open installed library.
    virtual void writeInstalledLibraryMetadata() {}
};

inline IVariantPreviewWriter& PreviewWriter() { return Registered<IVariantPreviewWriter>::get(); }
inline ICategoryIconSource& IconSource() { return Registered<ICategoryIconSource>::get(); }
inline IBrushSearchIndex& SearchIndex() { return Registered<IBrushSearchIndex>::get(); }

} // namespace Zantiq::Orvella::BrushLib
