// The document-wide objects of other subsystems (files, colour management,
// thumbnails, auto-painting, papers, crop, mosaics) that a canvas holds but a
// neighbour makes. The headless default does nothing and answers "none"; the
// neighbour registers its own (Registered<I>::set).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

class CThumbnails;
class OrvlFileType;

struct autopaint_settings;
struct multiframe_file;

namespace Zantiq::Orvella::Content {
class Paper;
class FlowMap;
} // namespace Zantiq::Orvella::Content

namespace Zantiq::Orvella::Picture {

// Document-wide objects of other subsystems: files, colour management,
// thumbnails, auto-painting, papers, crop, mosaics.
class IDocumentParts {
public:
    virtual ~IDocumentParts() = default;
    // Colour management: a new document's colour state, an empty profile
    // or transform (given back with release()), and a preview converted to
    // the default RGB profile (false: left as it is).
    virtual ICMDocument* createNewCMDocument() { return nullptr; }
    virtual void delete_cm_document(ICMDocument*) {}
    virtual ICMProfile* createICMProfile() { return nullptr; }
    virtual ICMTransform* createICMTransform() { return nullptr; }
    virtual bool convert_to_default_rgb(canvas*) { return false; }
    // A picture about to be placed into `target` that carried the profile
    // `icc` (none: null or 0): false abandons the place; `convert` gets the
    // transform its pixels go through first (null: none; given back with
    // release()). Questions are asked only when `interactive`.
    virtual bool placing_picture_colour(canvas* /*target*/, const unsigned char* /*icc*/, unsigned long /*length*/,
                                        const std::wstring& /*fileName*/, bool /*interactive*/,
                                        ICMTransform** convert) {
        *convert = nullptr;
        return true;
    }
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
    // Frees the document's mosaic through the mosaic effect.
    virtual void free_mosaic(canvas*);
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
    // The current document changes: the one losing activation keeps the
    // document-wide settings in force, the one gaining it brings its own.
    virtual void document_activation(canvas* /*losing*/, canvas* /*gaining*/) {}
    // The current document is now this one (null: none is left), also when a
    // new document became current without another losing activation.
    virtual void current_document_changed(canvas* /*now*/) {}
};

// Document parts that hand every part to the ones registered before them
// (`before`, the headless default when none): a neighbour that makes some
// parts itself derives from it and overrides those only.
class ForwardingDocumentParts : public IDocumentParts {
public:
    IDocumentParts* before = nullptr;
    IDocumentParts& next() {
        static IDocumentParts none;
        return before ? *before : none;
    }

    ICMDocument* createNewCMDocument() override { return next().createNewCMDocument(); }
    void delete_cm_document(ICMDocument* d) override { next().delete_cm_document(d); }
    ICMProfile* createICMProfile() override { return next().createICMProfile(); }
    ICMTransform* createICMTransform() override { return next().createICMTransform(); }
    bool convert_to_default_rgb(canvas* c) override { return next().convert_to_default_rgb(c); }
    bool placing_picture_colour(canvas* target, const unsigned char* icc, unsigned long length,
                                const std::wstring& fileName, bool interactive, ICMTransform** convert) override {
        return next().placing_picture_colour(target, icc, length, fileName, interactive, convert);
    }
    autopaint_settings* CreateAutoPaintingSettings() override { return next().CreateAutoPaintingSettings(); }
    void delete_autopaint_settings(autopaint_settings* s) override { next().delete_autopaint_settings(s); }
    OrvlFileType* new_file_type() override { return next().new_file_type(); }
    void delete_file_type(OrvlFileType* t) override { next().delete_file_type(t); }
    CThumbnails* CreateThumbnailContainer() override { return next().CreateThumbnailContainer(); }
    void delete_thumbnails(CThumbnails* t) override { next().delete_thumbnails(t); }
    void thumbnails_changed(canvas* c) override { next().thumbnails_changed(c); }
    void empty_thumbnails(CThumbnails* t) override { next().empty_thumbnails(t); }
    void destroy_crop_info(canvas* c) override { next().destroy_crop_info(c); }
    void free_mosaic(canvas* c) override { next().free_mosaic(c); }
    Zantiq::Orvella::Content::Paper* copy_paper(Zantiq::Orvella::Content::Paper* into,
                                                const Zantiq::Orvella::Content::Paper& from) override {
        return next().copy_paper(into, from);
    }
    void delete_paper(Zantiq::Orvella::Content::Paper* p) override { next().delete_paper(p); }
    std::wstring paper_id(const Zantiq::Orvella::Content::Paper& p) override { return next().paper_id(p); }
    std::wstring flow_map_id(const Zantiq::Orvella::Content::FlowMap& f) override { return next().flow_map_id(f); }
    int write_RIFF(std::ostream* s, canvas* c, bool a, bool b) override { return next().write_RIFF(s, c, a, b); }
    canvas* open_RIFF(std::istream& s, const TKvoStringUTF8& path) override { return next().open_RIFF(s, path); }
    canvas* GetCanvasPreview(short size, canvas* c) override { return next().GetCanvasPreview(size, c); }
    void attach_frame_stack(multiframe_file* f, canvas* c) override { next().attach_frame_stack(f, c); }
    void document_activation(canvas* losing, canvas* gaining) override { next().document_activation(losing, gaining); }
    void current_document_changed(canvas* now) override { next().current_document_changed(now); }
};

// Whether the parts are in the chain of registered document parts, at its
// front or behind others that registered after them.
bool InDocumentPartsChain(const IDocumentParts& parts);
// Puts the parts at the front of the chain unless they are in it already:
// a second start of the program in the same process finds them where they
// are and links no loop.
void JoinDocumentParts(ForwardingDocumentParts& parts);
// Takes the parts out of the chain wherever they stand in it; the parts
// behind them move up. Nothing when they are not in it.
void LeaveDocumentParts(ForwardingDocumentParts& parts);

} // namespace Zantiq::Orvella::Picture
