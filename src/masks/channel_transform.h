// Flipping and rotating channels: each builds a new database holding the
// result and puts it in place of the channel's old one, so a channel that
// cannot be transformed (no memory for a database or a line, a run the store
// does not serve) keeps its values and the failure is reported.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

struct user_mask;

namespace Zantiq::Orvella::Masks {

// Where the transforms get their databases: a channel database of
// `columns` store pixels (four values each) by `rows`, made like `model`.
// Tests substitute one that refuses to show that a refusal loses nothing.
class ChannelDatabaseMaker {
public:
    virtual ~ChannelDatabaseMaker() = default;
    virtual bool make(Picture::picture_database& db, Picture::picture* owner, short columns, short rows, Picture::picture_database& model);
    static ChannelDatabaseMaker& standard();
};

// Mirrors a channel left to right (or top to bottom) over a width x height
// area starting at row 0, column 0. False, the channel unchanged, when the
// result cannot be made.
bool flip_channel(user_mask* channel, bool horizontal, int width, int height,
                  ChannelDatabaseMaker& maker = ChannelDatabaseMaker::standard());

// Rotates the content of a channel by `angle` radians with three shears.
// `area` gives the size of the content (from row 0, column 0) and receives the
// rectangle of the rotated content, centred where the old one was; `fill` is
// the value of places no source value reaches. False, the channel and `area`
// unchanged, when the sizes do not fit 16 bits or the result cannot be made.
bool rotate_channel(user_mask* channel, double angle, Rect& area, uint8_t fill,
                    ChannelDatabaseMaker& maker = ChannelDatabaseMaker::standard());

// The line shift of the rotation: `count` inputs moved by `shift` (blended
// between neighbours for a fractional shift) into `outputs` values, `fill`
// where no input lands.
void shift_channel_line(const uint8_t* in, int count, double shift, uint8_t* out, int outputs, uint8_t fill);

// Every channel of a picture's list flipped over the main canvas's size, all
// or none: on a failure no channel changes and stop alert 11 is shown.
bool flip_picture_channels(Picture::picture* holder, bool horizontal,
                           ChannelDatabaseMaker& maker = ChannelDatabaseMaker::standard());
// Every channel of a picture's list rotated over the canvas's bounds with
// fill 0, all or none, the failure shown as for the flips.
bool rotate_picture_channels(Picture::picture* holder, double angle,
                             ChannelDatabaseMaker& maker = ChannelDatabaseMaker::standard());

} // namespace Zantiq::Orvella::Masks
