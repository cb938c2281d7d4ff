// Layer masks written to and read from native documents: the mask's full
// rectangle, its outside value, its two flags and its values row by row.
#include "masks/layer_mask.h"
#include "masks/native_channels.h"

#include "picture/canvas.h"
#include "picture/picture.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::Masks {

namespace {

// Quotes the layer's name for the error messages; a null text gives an empty pair of quotes.
std::string item_name(const Picture::cruiser& item) {
    const char* text = item.name.GetUTF8();
    return "\"" + std::string(text != nullptr ? text : "") + "\"";
}

} // namespace

// All checks on the mask come before data is touched. Once they pass, the settings are filled in
// first and the values after them, so a failed row read returns false with data partly filled.
bool NativeChannels::get_layer_mask(Picture::cruiser& item, FileIO::LayerMaskData& data, std::string& error) {
    const layer_mask* m = item.mask;
    if (m == nullptr) {
        error = "the layer " + item_name(item) + " has no layer mask";
        return false;
    }
    const Rect full = m->GetFullRect();
    const int rows = full.bottom - full.top, columns = full.right - full.left;
    RIP::IPictureDatabase* db = m->database.valid() ? m->database.get() : nullptr;
    // An empty rectangle is refused before its sides are turned into size_t for the buffer, where
    // a negative side would become huge.
    if (rows < 1 || columns < 1 || db == nullptr) {
        error = "the layer mask of " + item_name(item) + " has no values";
        return false;
    }
    data.full = full;
    data.fill = m->outside_value;
    data.flag1 = m->position_flag != 0;
    data.flag2 = m->enabled;
    data.values.assign(size_t(rows) * size_t(columns), 0);
    // Rows and columns count from the rectangle's own corner, not from its coordinates: for a
    // rectangle with top 40, database row 0 holds the values of row 40.
    for (int y = 0; y < rows; ++y)
        if (db->pb_get_mask_packed(short(y), 0, short(columns), data.values.data() + size_t(y) * size_t(columns),
                                   false) != RIP::PixelStatus::done) {
            error = "the values of the layer mask of " + item_name(item) + " cannot be read";
            return false;
        }
    return true;
}

bool NativeChannels::attach_layer_mask(Picture::canvas& document, Picture::cruiser& item, FileIO::LayerMaskData&& data,
                                       std::string& error) {
    if (item.mask != nullptr) {
        error = "the layer " + item_name(item) + " has two layer masks";
        return false;
    }
    const int rows = data.rows(), columns = data.columns();
    // The exact count keeps the row pointers below inside the buffer: 3 rows of 4 columns need 12
    // values, and the last row starts at value 8.
    if (rows < 1 || columns < 1 || data.values.size() != size_t(rows) * size_t(columns)) {
        error = "a layer mask's values do not fill its rectangle";
        return false;
    }
    // The stored rectangle is the mask's own: nothing is added to it.
    if (!initialize_layer_mask(&document, &item, data.full, data.full, data.fill)) {
        error = "the layer mask of " + item_name(item) + " cannot be made (memory is short)";
        return false;
    }
    // The mask made by initialize_layer_mask hangs on the item, so it is fetched from there, and
    // only after that call has succeeded.
    layer_mask* m = item.mask;
    m->position_flag = data.flag1 ? 1 : 0;
    m->enabled = data.flag2;
    RIP::IPictureDatabase* db = m->database.get();
    for (int y = 0; y < rows; ++y)
        if (db->pb_put_mask_packed(short(y), 0, short(columns), data.values.data() + size_t(y) * size_t(columns)) !=
            RIP::PixelStatus::done) {
            // The mask is already attached at this point, so it is disposed of before returning;
            // otherwise the item would keep a half-filled mask and a second attempt would be
            // refused as a duplicate. The name in the message comes from the item, not the mask.
            dispose_layer_mask(&item);
            error = "the layer mask of " + item_name(item) + " cannot be stored (memory is short)";
            return false;
        }
    // This comes after the last row is stored, since the loop above writes through the database
    // pointer taken before it.
    keep_small_mask_as_patches(m);
    return true;
}

} // namespace Zantiq::Orvella::Masks
