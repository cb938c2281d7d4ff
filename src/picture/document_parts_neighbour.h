// The document-wide objects of other subsystems (files, colour management,
// thumbnails, auto-painting, papers, crop, mosaics) that a canvas holds but a
// neighbour makes. The headless default does nothing and answers "none"; the
// neighbour registers its own (Neighbour<I>::set).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "picture/neighbour.h"
#include "platform/strings/kvo_string.h"

class canvas;
class CThumbnails;
class OrvlFileType;
class ICMDocument;
struct autopaint_settings;
struct multiframe_file;
namespace Zantiq::Orvella::Content {
class Paper;
class FlowMap;
}

// Document-wide objects of other subsystems: files, colour management,
// thumbnails, auto-painting, papers, crop, mosaics.
class IDocumentParts {
public:
    virtual ~IDocumentParts() = default;
    virtual ICMDocument* createNewCMDocument() { return nullptr; }
    virtual void delete_cm_document(ICMDocument*) {}
    virtual autopaint_settings* CreateAutoPaintingSettings() { return nullptr; }
    virtual void delete_autopaint_settings(autopaint_settings*) {}
    virtual OrvlFileType* new_file_type() { return nullptr; }
    virtual void delete_file_type(OrvlFileType*) {}
    virtual CThumbnails* CreateThumbnailContainer() { return nullptr; }
    virtual void delete_thumbnails(CThumbnails*) {}
    virtual void thumbnails_changed(canvas*) {}
    // Drops every cached thumbnail of a document.
    virtual void empty_thumbnails(CThumbnails*) {}
    // Frees the document's crop rectangle record (a plain record).
    virtual void destroy_crop_info(canvas*);
    virtual void free_mosaic(canvas*) {}
    // Papers: a copy owned by the document, assigned from another paper.
    virtual Zantiq::Orvella::Content::Paper* copy_paper(Zantiq::Orvella::Content::Paper* into,
                                                        const Zantiq::Orvella::Content::Paper&) {
        return into;
    }
    virtual void delete_paper(Zantiq::Orvella::Content::Paper*) {}
    virtual std::wstring paper_id(const Zantiq::Orvella::Content::Paper&) { return {}; }
    virtual std::wstring flow_map_id(const Zantiq::Orvella::Content::FlowMap&) { return {}; }
    // The native format: 0 when the document was written.
    virtual int write_RIFF(std::ostream*, canvas*, bool, bool) { return -1; }
    virtual canvas* open_RIFF(std::istream&, const TKvoStringUTF8&) { return nullptr; }
    // A reduced preview document of a canvas (owned by the caller), or null.
    virtual canvas* GetCanvasPreview(short /*size*/, canvas*) { return nullptr; }
    // Sets up a frame stack's sheets for the document and opens its window.
    virtual void attach_frame_stack(multiframe_file*, canvas*) {}
    // Resets the symmetry settings and centres them on a picture.
    virtual void ResetSymmetry(canvas*, short /*height*/, short /*width*/) {}
};
