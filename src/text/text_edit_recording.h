// The script lines of text edits, recorded as the user makes a text layer,
// types, cuts, pastes and clears; the headless default records nothing.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

class TKvoStringUTF8;

namespace Zantiq::Orvella::Text {

class CText;

class ITextEditRecorder {
public:
    virtual ~ITextEditRecorder() = default;
    // A character (13 a line break) typed over the selection start..end.
    virtual void rec_text_char(CText*, uint32_t /*start*/, uint32_t /*end*/, uint16_t /*code*/) {}
    // A delete backwards with the selection start..end.
    virtual void rec_text_delete(CText*, uint32_t /*start*/, uint32_t /*end*/) {}
    virtual void rec_text_cut(CText*, uint32_t /*start*/, uint32_t /*end*/) {}
    // Text pasted over the selection start..end as it was before the paste.
    virtual void rec_text_paste(CText*, uint32_t /*start*/, uint32_t /*end*/, const TKvoStringUTF8& /*text*/) {}
    virtual void rec_text_clear(CText*, uint32_t /*start*/, uint32_t /*end*/) {}
    // A text layer made by a click at (x, y), 16.16 picture units.
    virtual void rec_text_create(int32_t /*x*/, int32_t /*y*/) {}
};

using TextEditRecorder = Registered<ITextEditRecorder>;

} // namespace Zantiq::Orvella::Text
