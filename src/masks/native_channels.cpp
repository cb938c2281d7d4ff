// Channels written to and read from native documents.
#include "masks/native_channels.h"

#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::Masks {

namespace {

// The rectangle a picture's channel values cover in the document, and where
// it starts in the channel's database.
struct ChannelCover {
    int rows = 0, columns = 0;
    int row = 0, column = 0;
};

// The canvas is told apart by its dynamic type and is covered whole, starting at 0, 0. For other
// pictures the size comes from the bounds and the start is the offset of those bounds from the
// picture's own v and h. Both channels and add_channels take their cover from here, so written and
// read blocks agree on size and place.
ChannelCover channel_cover(const Picture::picture& holder) {
    ChannelCover cover;
    if (dynamic_cast<const Picture::canvas*>(&holder) != nullptr) {
        cover.rows = holder.height;
        cover.columns = holder.width;
        return cover;
    }
    // A layer's block covers its bounds (at least one pixel each way).
    Rect r = holder.bounds;
    // Only the local copy is widened, so the picture's bounds stay as they are. Bounds with top 5
    // and bottom 5 give bottom 6, hence one row.
    if (r.bottom <= r.top) r.bottom = int16_t(r.top + 1);
    if (r.right <= r.left) r.right = int16_t(r.left + 1);
    cover.rows = r.bottom - r.top;
    cover.columns = r.right - r.left;
    // Database rows count from the picture's own origin: bounds with top 30 in a picture with v 20
    // start at row 10.
    cover.row = r.top - holder.v;
    cover.column = r.left - holder.h;
    return cover;
}

// A null text pointer becomes an empty string, since building a std::string from null is
// undefined.
std::string native_channel_utf8(const TKvoStringUTF8& text) { return text.GetUTF8() ? text.GetUTF8() : ""; }

std::string quoted_channel_name(const user_mask& channel) { return "\"" + native_channel_utf8(channel.name) + "\""; }

} // namespace

NativeChannels& NativeChannels::instance() {
    static NativeChannels installed;
    return installed;
}

bool NativeChannels::channels(Picture::picture& holder, std::vector<FileIO::ChannelData>& channels, std::string& error) {
    channels.clear();
    const ChannelCover cover = channel_cover(holder);
    // The list is circular with its head inside the picture, so coming back to the head ends the
    // walk and an empty list ends it at once.
    for (Utility::queue* q = holder.user_masks.next; q != &holder.user_masks; q = q->next) {
        user_mask* channel = user_mask::FromLink(q);
        FileIO::ChannelData data;
        data.polarity = channel->represents ? 1 : 0;
        data.shown = channel->visible;
        data.opacity = channel->opacity;
        data.color = channel->color;
        data.name = native_channel_utf8(channel->name);
        data.rows = cover.rows;
        data.columns = cover.columns;
        data.values.resize(size_t(cover.rows) * size_t(cover.columns));
        // A channel without a valid database leaves this null, which the row loop below reports as
        // a read failure.
        RIP::IPictureDatabase* db = channel->database.valid() ? channel->database.get() : nullptr;
        for (int y = 0; y < cover.rows; ++y) {
            // Values are packed row after row without padding: with 10 columns, row 3 starts at
            // value 30.
            uint8_t* row = data.values.data() + size_t(y) * size_t(cover.columns);
            if (db == nullptr || db->pb_get_mask_packed(short(cover.row + y), short(cover.column),
                                                        short(cover.columns), row, false) != RIP::PixelStatus::done) {
                error = "the values of the channel " + quoted_channel_name(*channel) + " cannot be read";
                return false;
            }
        }
        channels.push_back(std::move(data));
    }
    return true;
}

bool NativeChannels::add_channels(Picture::canvas& document, Picture::picture& holder, std::vector<FileIO::ChannelData>&& channels,
                                  std::string& error) {
    if (channels.empty()) return true;
    // The channels already on the picture count towards the limit too, and the test comes before
    // anything is made.
    if (countqueue(&holder.user_masks) + int(channels.size()) > kMaxUserMasks) {
        error = "the document holds " + std::to_string(channels.size()) + " channels on one picture; at most " +
                std::to_string(kMaxUserMasks) + " are kept";
        return false;
    }
    const ChannelCover cover = channel_cover(holder);
    // Every channel is checked before the first is made, so a size mismatch in the last one still
    // leaves the picture's list untouched.
    for (const FileIO::ChannelData& data : channels) {
        // The value count must match exactly because the storing loop below computes row pointers
        // from the cover without further checks. The cover itself must lie inside the picture, as
        // it addresses database rows and columns.
        if (data.rows != cover.rows || data.columns != cover.columns ||
            data.values.size() != size_t(data.rows) * size_t(data.columns) || cover.row < 0 || cover.column < 0 ||
            cover.row + cover.rows > holder.height || cover.column + cover.columns > holder.width) {
            error = "a channel of the document does not cover its picture";
            return false;
        }
    }
    for (FileIO::ChannelData& data : channels) {
        TKvoStringUTF8 name;
        name.FromUTF8(data.name.c_str());
        user_mask* channel = new_user_mask(&document, &holder, name);
        if (channel == nullptr) {
            error = "no memory for a channel of the document";
            return false;
        }
        channel->name = name;
        channel->represents = data.polarity != 0;
        channel->visible = data.shown;
        channel->opacity = data.opacity;
        channel->color = data.color;
        RIP::IPictureDatabase* db = channel->database.get();
        for (int y = 0; y < cover.rows; ++y) {
            const uint8_t* row = data.values.data() + size_t(y) * size_t(cover.columns);
            if (db->pb_put_mask_packed(short(cover.row + y), short(cover.column), short(cover.columns), row) !=
                RIP::PixelStatus::done) {
                error = "no memory for the values of the channel " + quoted_channel_name(*channel);
                return false;
            }
        }
        // Swapping with an empty vector releases the memory, where clear() would keep the
        // capacity; the values are already stored, and later channels still need room.
        std::vector<uint8_t>().swap(data.values);
    }
    return true;
}

} // namespace Zantiq::Orvella::Masks
