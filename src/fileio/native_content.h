// What the native format asks of the areas that own the content it carries
// beyond pixels: vector shapes, text layers, plug-in layers, liquid-ink
// layers, layer masks and channels, and wet paint. Each is one small interface in a registered
// slot; the owning area registers its own at start-up.
//
// The headless defaults keep what they can as it was read: shapes, text
// layers, plug-in layers and liquid-ink layers are made as kept_* objects
// holding their decoded records, so a document opened and saved again loses
// nothing.
// Layer masks, channels and path selections have no object to live in
// without their area: the defaults refuse them with the reason, on opening
// and on saving.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileio/native_records.h"
#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::FileIO {

// A shape kept as the record it was read from.
class kept_shape : public Picture::shape {
public:
    ShapeRecord record;
};

// A text layer kept as the records it was read from.
class kept_text : public Picture::text_cruiser {
public:
    TextRecord record;
};

// A plug-in layer kept with its record; its own pixels are its planes and
// its carried picture its plugin_object.
class kept_plugin : public Picture::cruiser_plugin {
public:
    PluginRecord record;
};

// A liquid-ink layer kept with the parameter block it was read with (the
// headless default; the program registers the wet-media area's own layer).
class kept_liquid_ink : public Picture::layer {
public:
    LiquidInkRecord record;
    bool has_record = false;
};

class INativeShapes {
public:
    virtual ~INativeShapes() = default;
    // The record of a shape (its sub-shapes inside it); false with the reason.
    virtual bool shape_record(Picture::cruiser& item, ShapeRecord& record, std::string& error);
    // A new shape (owned by the caller) from a record; null with the reason.
    virtual Picture::cruiser* make_shape(Picture::canvas& document, ShapeRecord&& record, std::string& error);
};

// The text area registers its own: a text layer's record and the UTF-8
// copy of its text.
class INativeText {
public:
    virtual ~INativeText() = default;
    virtual bool text_record(Picture::cruiser& item, TextRecord& record, std::string& error);
    // A new text layer (owned by the caller) whose top left is (top, left).
    // Null with the reason in `error` when the document cannot be read on;
    // null with the reason in `left_out` (and `error` empty) when only this
    // layer's records cannot be read: the reader leaves the layer out, says
    // why, and reads the rest of the document.
    virtual Picture::cruiser* make_text(Picture::canvas& document, TextRecord&& record, int16_t top, int16_t left,
                               std::string& error, std::string& left_out);
};

// Plug-in hosting registers its own: plug-in layers stored through their
// save object, read into layers of their registered kinds.
class INativePlugins {
public:
    virtual ~INativePlugins() = default;
    virtual bool plugin_record(Picture::cruiser_plugin& item, PluginRecord& record, std::string& error);
    // A new, empty plug-in layer (owned by the caller), or null.
    virtual Picture::cruiser_plugin* make_plugin(Picture::canvas& document);
    // Gives a plug-in layer its record; false when its plug-in is missing
    // (the layer then becomes an image layer of its own pixels).
    virtual bool load_plugin(Picture::cruiser_plugin& item, PluginRecord&& record);
    // The same, with what the reader warns of in `note` when the layer is
    // kept without its plug-in (true: it stays a plug-in layer).
    virtual bool load_plugin_noted(Picture::cruiser_plugin& item, PluginRecord&& record, std::string& /*note*/) {
        return load_plugin(item, std::move(record));
    }
};

class INativeLiquidInk {
public:
    virtual ~INativeLiquidInk() = default;
    // A new, empty liquid-ink layer over `r` (owned by the caller), or null.
    // A layer that comes with its planes keeps them and is read into them;
    // the reader gives one without planes its own.
    virtual Picture::layer* make_liquid_ink(Picture::canvas& document, const Rect& r);
    // The parameter block of a liquid-ink layer; false when it has none to store.
    virtual bool liquid_ink_record(Picture::layer& item, LiquidInkRecord& record);
    // Gives a liquid-ink layer the parameter block read with it.
    virtual void set_liquid_ink_record(Picture::layer& item, LiquidInkRecord&& record);
};

class INativeMasks {
public:
    virtual ~INativeMasks() = default;
    // The layer mask of an item that has one; false with the reason.
    virtual bool get_layer_mask(Picture::cruiser& item, LayerMaskData& mask, std::string& error);
    virtual bool attach_layer_mask(Picture::canvas& document, Picture::cruiser& item, LayerMaskData&& mask, std::string& error);
    // The channels of a picture (the canvas or a layer), in list order.
    virtual bool channels(Picture::picture& holder, std::vector<ChannelData>& channels, std::string& error);
    virtual bool add_channels(Picture::canvas& document, Picture::picture& holder, std::vector<ChannelData>&& channels,
                              std::string& error);
};

// Path selections of a picture (the canvas or a layer), packed by the
// selections area in its own stored form.
class INativePaths {
public:
    virtual ~INativePaths() = default;
    // The packed path selections of a picture: empty when it has none;
    // false with the reason when it has some that cannot be packed.
    virtual bool pack_paths(Picture::picture& holder, std::vector<uint8_t>& record, std::string& error);
    virtual bool unpack_paths(Picture::canvas& document, Picture::picture& holder, const std::vector<uint8_t>& record,
                              std::string& error);
};

class INativeWet {
public:
    virtual ~INativeWet() = default;
    // Whether a picture's wet plane holds no paint that is still wet.
    virtual bool all_dry(Picture::picture&) { return false; }
    // The picture was given a wet plane read from a file.
    virtual void wet_plane_read(Picture::picture&) {}
    // A new, dry watercolour layer over `r` with its own planes (owned by
    // the caller; read into as they are), or null: the reader then makes an
    // image layer of the watercolour kind.
    virtual Picture::layer* make_water_color(Picture::canvas&, const Rect&) { return nullptr; }
    // Every plane of a pixel layer has been read: a watercolour layer takes
    // its wet state from its water.
    virtual void planes_read(Picture::layer&) {}
};

// The document settings records other areas own: paper texture ("FSPG"),
// mosaic tiles ("MOSA"), ruler preferences ("RULR"), guides ("GUID"),
// impasto lighting ("EIMP", 702 bytes), auto-painting settings ("APST",
// 11872 bytes), the colour profile ("PRFL") and the JPEG preview ("TJPG",
// written only). Records travel in the owning area's own layout in this
// machine's order; the fields the format stores big-endian are turned here.
// The perspective guides ("3PPG") and the symmetry settings ("SPIO") travel
// in the file's form, which their owners read and write; without an owner
// they are read and written raw.
// Without the owning area nothing is written, and a record met on opening
// is left out with a warning that says so.
class INativeDocumentRecords {
public:
    virtual ~INativeDocumentRecords() = default;
    // The record of a type for a document; false: none to write.
    virtual bool pack(Picture::canvas&, uint32_t /*type*/, std::vector<uint8_t>& /*record*/) { return false; }
    // Restores a record; false when nothing in the program keeps it.
    virtual bool unpack(Picture::canvas&, uint32_t /*type*/, const std::vector<uint8_t>& /*record*/) { return false; }
    // The same, telling in note what of the record was mended or why it was
    // refused (the reader passes the note on as a warning).
    virtual bool unpack_noted(Picture::canvas& c, uint32_t type, const std::vector<uint8_t>& record, std::string& /*note*/) {
        return unpack(c, type, record);
    }
};

// An owner of some record types that hands every other type on to the owner
// registered before it, or to none.
class ChainedNativeDocumentRecords : public INativeDocumentRecords {
public:
    INativeDocumentRecords* before = nullptr;

protected:
    INativeDocumentRecords& next() { return before != nullptr ? *before : mNone; }

private:
    INativeDocumentRecords mNone;
};

// The owner of one record type: its records go to packRecord and
// unpackRecord, every other type to the owner registered before. A record
// restored without a note is restored as with one that nobody reads.
class OneTypeNativeDocumentRecords : public ChainedNativeDocumentRecords {
public:
    explicit OneTypeNativeDocumentRecords(uint32_t type) : mType(type) {}

    bool pack(Picture::canvas& c, uint32_t type, std::vector<uint8_t>& record) final {
        if (type != mType) return next().pack(c, type, record);
        return packRecord(c, record);
    }
    bool unpack(Picture::canvas& c, uint32_t type, const std::vector<uint8_t>& record) final {
        std::string note;
        return unpack_noted(c, type, record, note);
    }
    bool unpack_noted(Picture::canvas& c, uint32_t type, const std::vector<uint8_t>& record, std::string& note) final {
        if (type != mType) return next().unpack_noted(c, type, record, note);
        return unpackRecord(c, record, note);
    }

protected:
    // The owned record of a document; false: none to write.
    virtual bool packRecord(Picture::canvas& c, std::vector<uint8_t>& record) = 0;
    // Restores the owned record, telling in note what was mended or why it
    // was refused.
    virtual bool unpackRecord(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) = 0;

private:
    uint32_t mType;
};

// Turns the multi-byte fields of an impasto lighting or auto-painting
// record between this machine's order and the file's (the same step both
// ways); false when the record has not the size of its type.
bool swap_document_record(uint32_t type, std::vector<uint8_t>& record);

} // namespace Zantiq::Orvella::FileIO
