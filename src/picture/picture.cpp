// Pictures, layers, plug-in layers, shapes and text objects: construction,
// the holder count of Dispose, the ordered tear-down of their planes and
// owned state, making a layer private, committing a layer as a plain copy,
// and the text dump of a picture's planes.
#include "picture/picture.h"
#include "picture/undo.h"

#include <fstream>

#include "picture/canvas.h"
#include "picture/display_scratch.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/mip_levels.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

// Builds and tears down the objects of a document and swaps a layer for a plain copy of itself.
// Destructors run from the derived class to the base, so a layer or plug-in layer gives up its own
// state before the picture part drops its planes. Dispose decides whether a holder's release ends
// the object, and the picture destructor clears the two globals below so that neither points to a
// deleted picture.
picture* main_drawing_picture = nullptr;
picture* clone_source = nullptr;

// The destructor tests frisket_queue with emptyqueue, so the list heads must be valid even for a
// picture that never gets a selection.
picture::picture() {
    initqueue(&frisket_queue);
    initqueue(&user_masks);
}

// An index outside 0 to 4 answers null.
picture_database* picture::plane(int index) {
    picture_database* planes[kPlanes] = {&pixel_db, &water_db, &depth_db, &wet_db, &marker_db};
    return index >= 0 && index < kPlanes ? planes[index] : nullptr;
}

picture::~picture() {
    if (main_drawing_picture == this) main_drawing_picture = nullptr;
    // A lost clone source falls back to the library's current pattern, unless that pattern is the
    // picture being destroyed.
    if (clone_source == this) {
        clone_source = nullptr;
        IMediaState& media = Registered<IMediaState>::get();
        if (picture* pattern = media.GetCurrentPatternFromLibrary())
            if (pattern != this) media.set_clone_to_pattern(pattern);
    }
    delete mip;
    mip = nullptr;
    // The planes go now, even when undo entries still share them: their
    // handles then read an empty plane.
    for (picture_database* db : {&water_db, &wet_db, &marker_db, &depth_db, &pixel_db})
        db->dispose();
    Registered<IMasks>::get().dispose_mask_params(this);
    if (!emptyqueue(&frisket_queue))
        Registered<ISelections>::get().free_frisket_queue(&frisket_queue);
    if (digital_wet) Registered<IMediaState>::get().delete_digital_wet(digital_wet);
    digital_wet = nullptr;
    // Dispose emptied the planes for every sharer; release now gives up this picture's own
    // handles.
    for (picture_database* db : {&marker_db, &wet_db, &depth_db, &water_db, &pixel_db})
        db->release();
}

void picture::Dispose() {
    // Counts of 0 and 1 both delete, so a new picture goes at its first Dispose, while one with a
    // count of 3 goes at its third.
    if (use_count <= 1)
        delete this;
    else
        --use_count;
}

void picture::dump_to_text_file(const std::string& path, const std::string& title, bool append,
                                bool flag) {
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    // A file that cannot be opened is skipped silently; the caller gets no sign of it.
    if (!out) return;
    out << title << '\n';
    struct Tagged {
        picture_database* db;
        const char* tag;
    };
    const Tagged planes[] = {{&pixel_db, "pd"}, {&wet_db, "fd"}, {&water_db, "wd"},
                             {&depth_db, "dd"}, {&marker_db, "td"}};
    for (const Tagged& p : planes) {
        // A disposed plane reads as absent: its database is gone.
        if (!p.db->valid()) continue;
        out << p.tag << '\n' << tile_store::as_text(p.db->get(), width, height, flag) << '\n';
    }
}

// The mask check reads reference_source, so it has to come before that source is disposed of and
// possibly deleted.
layer::~layer() {
    // A reference layer only borrows its source's layer mask.
    if (borrows_source_mask()) mask = nullptr;
    if (is_floating && is_reference && reference_source) {
        picture* source = reference_source;
        reference_source = nullptr;
        source->Dispose();
    }
}

// Two null masks do not count as borrowing, although they would compare equal.
bool layer::borrows_source_mask() const {
    return is_reference && reference_source != nullptr && mask != nullptr &&
           mask == reference_source->mask;
}

void layer::setPrivate() {
    is_private = true;
    Registered<ILayersModel>::get().RunPrivateChanged(this);
}

bool layer::Commit() {
    ILayersModel& layers = Registered<ILayersModel>::get();
    // A copy of the bounds, since its address is handed out below and it is still needed to redraw
    // the area after the swap.
    Rect area = bounds;
    cruiser* copy = layers.duplicate_cruiser(this, &area);
    // The copy is made before anything is changed, so a failure here leaves the document as it
    // was.
    if (copy == nullptr) {
        stop_alert(11);
        return false;
    }
    canvas* doc = canvas::GetCanvasMainBuffer();
    selected = false;
    // Remembered while the layer is still linked, as the copy has to take over its place: A,
    // layer, C becomes A, copy, C.
    Utility::queue* before = link.prev;
    layers.RecordLayerDeleted(doc, this);
    layers.removeFromLayerView(this);
    layers.DisposeWrapperForCruiser(this);
    layers.RecordLayerInserted(doc, copy);
    if (before) {
        Utility::remqueue(&link);
        // Cleared so that the removed layer no longer points into the list.
        link.next = link.prev = nullptr;
        insqueue(before, &copy->link);
    }
    layers.RunCreateRawLayer(doc, copy);
    Registered<IDocumentWindows>::get().inval_back(doc, nullptr, &area);
    layers.set_floating_picture(doc, copy, false, false);
    Registered<IMasks>::get().mask_list_reset();
    layers.redo_flo_list();
    layers.update_menus();
    return true;
}

cruiser_plugin::~cruiser_plugin() {
    if (plugin_instance) {
        // The first flag tells whether it is a lens, the second whether either bit is set: 0x80
        // alone passes false and true, 0x4 passes true and true, 0x8 passes false twice.
        Registered<IMediaState>::get().release_plugin(
            plugin_instance, (plugin_flags & kPluginLens) != 0,
            (plugin_flags & (kPluginLens | kPluginHoldsUse)) != 0);
        plugin_instance = nullptr;
    }
    dispose_cruiser(plugin_object);
    plugin_object = nullptr;
    if (plugin_data) DisposeHandle(plugin_data);
    if (plugin_params) DisposeHandle(plugin_params);
    plugin_data = plugin_params = nullptr;
    // The base destructors still run after this and now see a plain image, not a plug-in whose
    // state is gone.
    kind = kCruiserImage;
}

shape::shape() {
    kind = kCruiserShape;
    initqueue(&children);
}

shape::~shape() {
    if (points) DisposeHandle(points);
    points = nullptr;
    while (!emptyqueue(&children)) {
        Utility::queue* first = children.next;
        // Unlinked before deletion, so the loop advances and never reads a freed link. A child
        // that is itself a shape deletes its own children the same way.
        remqueue(first);
        delete cruiser::FromLink(first);
    }
}

text_cruiser::text_cruiser() { kind = kCruiserText; }

text_cruiser::~text_cruiser() {
    // The text object is owned here and goes back through the media state, which deletes it.
    if (text) Registered<IMediaState>::get().delete_text(text);
    text = nullptr;
}

int picture_init() {
    // The tile store gives up the oldest undo level when it runs short.
    install_undo_memory_callback();
    return 1;
}

void deinitializeDisplayCode() { display_scratch::release_all(); }

} // namespace Zantiq::Orvella::Picture
