// The base of every object that floats on a document: a cruiser is an element
// of its parent's list with a kind, flags, a position and bounds; a cruiser
// group also carries a list of child cruisers. Pictures, layers, shapes and
// text objects are built on these; the layers model owns their behaviour.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "utility/queues.h"

struct layer_mask;

namespace Zantiq::Orvella::Picture {

// Kinds of cruiser.
enum : int16_t {
    kCruiserImage = 0,
    kCruiserGroup = 1,
    kCruiserShape = 2,
    kCruiserPlugin = 3,
    kCruiserWaterColor = 4,
    kCruiserLiquidInk = 5,
    kCruiserText = 6,
};

// Bits of the cruiser flags word.
enum : uint32_t {
    kCruiserHasFill = 0x2,
    kCruiserHasStroke = 0x4,
    kCruiserHidden = 0x40,
    kCruiserTempRaster = 0x100,      // takes part in the temporary rasterisation of vectors
    kCruiserImageMap = 0x400,        // an area of the document's web image map
    kCruiserCloneSourceImage = 0x4000,
    kCruiserCompanion = 0x8000,
    kCruiserPrivate = 0x10000,
    kCruiserLocked = 0x40000,
};

// A list link that knows the cruiser it belongs to.
struct cruiser_link : Zantiq::Orvella::Utility::queue {
    base_cruiser* item;
};

// Told of every object of this family as it is destroyed, so that what other
// areas keep by its address (thumbnail caches) goes with it. The default
// does nothing.
class ICruiserLifetime {
public:
    virtual ~ICruiserLifetime() = default;
    virtual void destroyed(const base_cruiser*) {}
};

class base_cruiser {
public:
    base_cruiser();
    virtual ~base_cruiser();
    base_cruiser(const base_cruiser&) = delete;
    base_cruiser& operator=(const base_cruiser&) = delete;

    virtual bool isPrivateLayer() const { return false; }

    // The cruiser whose link this is.
    static base_cruiser* FromLink(Zantiq::Orvella::Utility::queue* link) {
        return static_cast<cruiser_link*>(link)->item;
    }

    cruiser_link link; // place in the parent's list
};

class picture;

class cruiser : public base_cruiser {
public:
    // The uid is the decimal text of the object's address.
    cruiser();
    // Gives back a layer mask still held (a picture gives back its own first).
    ~cruiser() override;
    // Deletes the object (the older layer ends objects through this).
    virtual void Dispose() { delete this; }
    virtual bool GetFloatingOrSelected() const { return selected; }

    static cruiser* FromLink(Zantiq::Orvella::Utility::queue* link) {
        return static_cast<cruiser*>(base_cruiser::FromLink(link));
    }

    int16_t kind = kCruiserImage;
    bool selected = false;
    bool document_canvas = false; // set on document canvases, clear on scratch pictures
    bool in_group = false;
    bool is_open = false;         // a group is expanded in the layer list
    uint32_t flags = 0;
    int16_t h = 0, v = 0;         // canvas position of pixel (0, 0) of the planes
    Rect bounds = {0, 0, 0, 0};   // canvas coordinates
    TKvoStringUTF8 name;
    layer_mask* mask = nullptr;   // the layer mask, owned by the masks code
    TKvoStringUTF8 note;          // the user's note on the layer
    void AddNote(const TKvoStringUTF8& text) { note = text; }

    // Written by every walk of the layer tree: 1 for a member of the canvas's
    // own list, one more per enclosing group or picture.
    int16_t depth = 0;
    TKvoStringUTF8 uid;           // tells live objects apart; never empty
    bool view_mask = false;       // the layer mask is shown for this item
    bool view_mask_only = false;
    bool view_mask_overlay = false;
    // The layer-mask cache picture (owned by the layers model) and whether it
    // must be rebuilt before use.
    bool cache_dirty = false;
    picture* lm_cache = nullptr;
};

class cruiser_group : public cruiser {
public:
    cruiser_group();
    Zantiq::Orvella::Utility::queue children; // child cruisers, linked through their link
};

// Appends `item` to the end of `list`.
void append_cruiser(Zantiq::Orvella::Utility::queue* list, cruiser* item);
// Disposes of a cruiser through its Dispose; null is ignored.
void dispose_cruiser(cruiser* item);

} // namespace Zantiq::Orvella::Picture
