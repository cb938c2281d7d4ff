// One small image of one object of a document (the whole composite, the
// canvas alone, a channel, a layer mask, a pixel, text or shape layer), each
// of its pixels the average of the document pixels it covers, so that a
// stroke shows however thin it is. The cache
// (palettes/thumbnails.h) creates, keeps and discards these objects.
#pragma once

#include "picture/picture_forward.h"
#include "platform/image/image_forward.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct user_mask;
struct layer_mask;

// The base of every thumbnail: renders its image once per size, the rows
// built in raster-store words (colour in the low 24 bits, transparency in
// the top byte) and stored fully opaque.
class CThumbnail {
public:
    CThumbnail();
    virtual ~CThumbnail();
    CThumbnail(const CThumbnail&) = delete;
    CThumbnail& operator=(const CThumbnail&) = delete;

    // The image at that size (pixels of the longer side) rendered against the
    // document (which gives the width, height and colour management); the
    // same image object on every call. Null when it cannot be rendered.
    Zantiq::Orvella::Platform::ImageBuffer* Get(short size, Zantiq::Orvella::Picture::canvas* document);
    // The image with shared ownership: whoever keeps it keeps it alive after
    // this thumbnail is deleted.
    std::shared_ptr<Zantiq::Orvella::Platform::ImageBuffer> SharedImage() const { return mImage; }
    int RenderedSize() const { return mRenderedSize; }

    // Writes the checkerboard shown behind transparent pixels into the
    // document columns of thumbnail row `row` (cells of 4 x 4 thumbnail
    // pixels, light grey at the top left); thumbnail column x covers the
    // document columns cells[x].first to cells[x].second.
    using Cells = std::vector<std::pair<int, int>>;
    virtual void SetCheckerPixels(int row, const Cells& cells, uint32_t* line);
    // Composites document row `row`, columns x0 .. x0 + count, into the line.
    virtual void CompositeLine(int row, int x0, int count, uint32_t* line) = 0;

protected:
    std::shared_ptr<Zantiq::Orvella::Platform::ImageBuffer> mImage;
    int mRenderedSize = 0;
};

// The whole composited document: the canvas and every visible layer with its
// own method, opacity and layer mask.
class CDocumentThumbnail : public CThumbnail {
public:
    explicit CDocumentThumbnail(Zantiq::Orvella::Picture::canvas* document) : mCanvas(document) {}
    void SetCheckerPixels(int, const Cells&, uint32_t*) override {}
    void CompositeLine(int row, int x0, int count, uint32_t* line) override;
    // A reduced copy of the document (owned by the caller) whose longer side
    // is `size`, carrying the document's colour profile; null when it cannot
    // be made.
    static Zantiq::Orvella::Picture::canvas* GetCanvasPreview(short size, Zantiq::Orvella::Picture::canvas* document);
    Zantiq::Orvella::Picture::canvas* Owner() const { return mCanvas; }

private:
    Zantiq::Orvella::Picture::canvas* mCanvas;
};

// A canvas shown as a layer: its own pixels with wet paint.
class CCanvasThumbnail : public CThumbnail {
public:
    explicit CCanvasThumbnail(Zantiq::Orvella::Picture::canvas* owner) : mCanvas(owner) {}
    void SetCheckerPixels(int, const Cells&, uint32_t*) override {}
    void CompositeLine(int row, int x0, int count, uint32_t* line) override;

private:
    Zantiq::Orvella::Picture::canvas* mCanvas;
};

// Mask values shown as grey (0 black, 255 white), no checkerboard.
class CMaskThumbnail : public CThumbnail {
public:
    void SetCheckerPixels(int, const Cells&, uint32_t*) override {}
};

class CUserMaskThumbnail : public CMaskThumbnail {
public:
    explicit CUserMaskThumbnail(user_mask* channel) : mMask(channel) {}
    void CompositeLine(int row, int x0, int count, uint32_t* line) override;

private:
    user_mask* mMask;
};

// A layer mask, read only inside the mask's rectangle; the rest stays black.
class CLayerMaskThumbnail : public CMaskThumbnail {
public:
    explicit CLayerMaskThumbnail(layer_mask* mask) : mMask(mask) {}
    void CompositeLine(int row, int x0, int count, uint32_t* line) override;

private:
    layer_mask* mMask;
};

// A layer over the checkerboard: the row is clipped to the layer's bounds
// and the kind composites the span at full opacity with the normal method.
class CLayerThumbnailBase : public CThumbnail {
public:
    explicit CLayerThumbnailBase(Zantiq::Orvella::Picture::cruiser* layer) : mLayer(layer) {}
    void CompositeLine(int row, int x0, int count, uint32_t* line) override;
    virtual void CombineLayerData(int row, int x0, int count, int layerRow, int layerColumn, int length,
                                  int offset, uint32_t* line) = 0;

protected:
    Zantiq::Orvella::Picture::cruiser* mLayer;
};

class CLayerThumbnail : public CLayerThumbnailBase {
public:
    using CLayerThumbnailBase::CLayerThumbnailBase;
    void CombineLayerData(int row, int x0, int count, int layerRow, int layerColumn, int length, int offset,
                          uint32_t* line) override;
};

class CTextThumbnail : public CLayerThumbnailBase {
public:
    using CLayerThumbnailBase::CLayerThumbnailBase;
    void CombineLayerData(int row, int x0, int count, int layerRow, int layerColumn, int length, int offset,
                          uint32_t* line) override;
};

class CShapeThumbnail : public CLayerThumbnailBase {
public:
    using CLayerThumbnailBase::CLayerThumbnailBase;
    void CombineLayerData(int row, int x0, int count, int layerRow, int layerColumn, int length, int offset,
                          uint32_t* line) override;
};
