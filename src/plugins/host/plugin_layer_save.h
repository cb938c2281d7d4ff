// The stored form of plug-in layers: the save object ("PGFL") that names a
// layer's kind and holds its flags, interest rectangle and the plug-in's
// pack data, made when a document is written and read back when it opens,
// and the native format's plug-in layers made by this host.
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Plugins::Host {

// A zeroed block for the layer's save object: its pack data size + 51
// bytes; null when memory runs out.
Handle pf_allocate_save_obj(Picture::cruiser_plugin* layer);
// Fills the block allocated for the layer (nothing when either is missing).
void pf_pack_save_obj(Picture::cruiser_plugin* layer, Handle block, bool plugin_layer, bool base_follows);
// Reads a save object into a fresh plug-in layer: its flags, interest
// rectangle, kind (among the registered kinds, in menu order) and pack data.
// True when the layer can be used; a block too short for its head, or whose
// pack size runs past it, is refused before anything is copied. `legacy`
// says the layer is an old dynamic text layer whose pack data the reader
// turns into text. Any of the three outs may be null. A usable layer is
// taken into the host's care for `parent` (the active document when null):
// a lens is counted, and its module is held while the layer lives.
bool pf_unpack_save_obj(Handle block, Picture::cruiser_plugin* layer, bool* plugin_layer, bool* base_follows, bool* legacy,
                        Picture::canvas* parent = nullptr);

// Whether a length-prefixed identifier names an old dynamic text layer.
bool is_legacy_text_identifier(const unsigned char* identifier);

// Where save objects are allocated; NewHandleClear unless replaced (a test
// makes the allocation fail). Returns the one it replaced.
using SaveObjectAllocator = Handle (*)(Size);
SaveObjectAllocator set_save_object_allocator(SaveObjectAllocator allocator);

// Lets native documents store and read plug-in layers through the save
// object. Once per run.
void register_plugin_layer_save();

} // namespace Zantiq::Orvella::Plugins::Host
