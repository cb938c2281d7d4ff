// The defaults of the neighbour interfaces that need the picture classes.
#include "picture/clone_reference_neighbour.h"
#include "picture/clone_source_neighbour.h"
#include "picture/document_parts_neighbour.h"
#include "picture/guide_tools_neighbour.h"
#include "picture/layers_neighbour.h"

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo_mosaic.h"
#include "rip/combine_methods.h"
#include "rip/orvella_rip.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

void IDocumentParts::destroy_crop_info(canvas* c) {
    if (c == nullptr) return;
    // Clearing the pointer after the delete makes a second call harmless, since deleting null does
    // nothing.
    delete c->crop;
    c->crop = nullptr;
}

void IDocumentParts::free_mosaic(canvas* c) {
    if (c != nullptr) Registered<IMosaicEffect>::get().free_canvas_mosaic(c);
}

namespace {

// The registered front of the document parts' chain; null while the headless
// default answers.
IDocumentParts* DocumentPartsFront() {
    return Registered<IDocumentParts>::isRegistered() ? &Registered<IDocumentParts>::get()
                                                      : nullptr;
}

} // namespace

bool InDocumentPartsChain(const IDocumentParts& parts) {
    return in_chain(DocumentPartsFront(), &parts, &ForwardingDocumentParts::before);
}

void JoinDocumentParts(ForwardingDocumentParts& parts) {
    join_chain(parts, &ForwardingDocumentParts::before);
}

void LeaveDocumentParts(ForwardingDocumentParts& parts) {
    IDocumentParts* p = DocumentPartsFront();
    // The front has no decorator above it to relink, so the registration itself moves down to the
    // next part. parts.before has to be read before it is cleared.
    if (p == &parts) {
        Registered<IDocumentParts>::set(parts.before);
        parts.before = nullptr;
        return;
    }
    // The walk ends at the first part that is not a forwarding one, or at null. If the given part
    // was not met by then, nothing changes.
    while (auto* forwarding = dynamic_cast<ForwardingDocumentParts*>(p)) {
        if (forwarding->before == &parts) {
            // With a chain A, B, C, removing B makes A hand on to C and leaves B with no link into
            // the chain.
            forwarding->before = parts.before;
            parts.before = nullptr;
            return;
        }
        p = forwarding->before;
    }
}

bool ILayersModel::pb_get_composited(canvas* c, int row, int column, int count,
                                     unsigned int* dst) {
    // Canvas pixels equal the composited image only while the canvas has no layers, so a single
    // child makes the call fail.
    if (c == nullptr || !c->pixel_db.valid() || !emptyqueue(&c->children)) return false;
    // The whole span must lie inside the canvas: at width 100, column 90 with count 10 is accepted
    // and count 11 is refused. A count of 0 passes.
    if (row < 0 || row >= c->height || column < 0 || count < 0 || column + count > c->width)
        return false;
    return tile_store::get_row(c->pixel_db.get(), row, column, count, dst);
}

bool ILayersModel::pb_get_composited_below_floater(canvas* c, cruiser*, int row, int column,
                                                   int count, unsigned int* dst) {
    // The layer argument is not consulted: with no layers in the list, what lies below is the
    // canvas itself.
    if (c == nullptr || !c->pixel_db.valid() || !emptyqueue(&c->children)) return false;
    if (row < 0 || row >= c->height || column < 0 || count < 0 || column + count > c->width)
        return false;
    return tile_store::get_row(c->pixel_db.get(), row, column, count, dst);
}

bool ILayersModel::pb_get_layer_rendered(canvas*, picture* p, int row, int column, int count,
                                         unsigned int* dst) {
    // Unlike the composited readers, this one does not check row and column against the picture's
    // size; they go to get_row_extended as given.
    if (p == nullptr || !p->pixel_db.valid() || count < 0) return false;
    return tile_store::get_row_extended(p->pixel_db.get(), row, column, count, dst);
}

void ILayersModel::float_combine_setup(cruiser* item, bool, bool) {
    // The cast yields null for a null item as well as for one that is not a layer; both are then
    // set up fully opaque with the normal method.
    auto* l = dynamic_cast<layer*>(item);
    const unsigned short opacity = l ? l->opacity : 0xFFFF;
    const short method = l ? l->composite_method : short(Umbral::MergeModes::alg_normal);
    RIP::IRIP::float_combine_setup(opacity, false, method, true, false, false, false, false, false);
}

bool IGuideTools::perspective_guides_visible(const canvas& c) {
    return c.perspective_guides.enabled;
}

canvas* ICloneReferenceWindows::new_canvas(short width, short height, float resolution,
                                           uint32_t paper, const TKvoStringUTF8& name) {
    // make_picture takes the height first, while this method takes the width first. Both are
    // shorts, so swapping them would still compile.
    canvas* made = make_picture(height, width, name, paper, false, true);
    if (made == nullptr) return nullptr;
    made->resolution = resolution;
    made->paper_color = paper;
    made->name = name;
    made->setFullPathPOSIX(name);
    return made;
}

void ICloneReferenceWindows::CloneUsingCanvas(canvas* source, canvas* into) {
    // A null target stands for the active canvas; when there is none either, nothing is embedded.
    if (into == nullptr) into = canvas::GetCanvasMainBuffer();
    if (into != nullptr) EmbedCloneSourceFromCanvas(*into, source);
}

} // namespace Zantiq::Orvella::Picture
