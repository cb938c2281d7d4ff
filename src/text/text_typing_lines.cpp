// Typing joined to its script lines (see text_typing_lines.h).
#include "text/text_typing_lines.h"

#include <algorithm>
#include <cstdint>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "text/text_edit_recording.h"
#include "text/text_layer_lines.h"
#include "text/text_object.h"
#include "text/text_tokens.h"
#include "text/text_tool.h"

namespace Zantiq::Orvella::Text {

namespace {

// A selection end as the lines carry it: 16 bits, a text holding at most
// 32,767 characters.
int16_t LineEnd(uint32_t at) { return int16_t(std::min<uint32_t>(at, INT16_MAX)); }

// The text tool's edits, recorded as the typing lines.
class TypingLineRecorder final : public ITextEditRecorder {
public:
    void rec_text_char(CText*, uint32_t start, uint32_t end, uint16_t code) override {
        Text::rec_text_char(LineEnd(start), LineEnd(end), code);
    }
    void rec_text_delete(CText*, uint32_t start, uint32_t end) override {
        Text::rec_text_delete(LineEnd(start), LineEnd(end));
    }
    void rec_text_cut(CText*, uint32_t start, uint32_t end) override {
        Text::rec_text_cut(LineEnd(start), LineEnd(end));
    }
    void rec_text_paste(CText*, uint32_t start, uint32_t end, const TKvoStringUTF8& text) override {
        Text::rec_text_paste(LineEnd(start), LineEnd(end), text);
    }
    void rec_text_clear(CText*, uint32_t start, uint32_t end) override {
        Text::rec_text_clear(LineEnd(start), LineEnd(end));
    }
    void rec_text_create(int32_t x, int32_t y) override { Text::rec_text_create(x, y); }
};

// After a replayed edit, as after the user's: the layer named after its
// text, the document changed, the layer panels and menus brought up to date.
void AfterReplayedEdit(Picture::text_cruiser* t) {
    update_text_layer_name(t);
    if (t->text->ownerCanvas != nullptr) t->text->ownerCanvas->changes = true;
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    Registered<Picture::IUndoServices>::get().menu_update();
}

// A replayed typing line typed into the layer's text, recording its own
// line again as the user's edit would.
class TypingOfLines final : public ITextTyping {
public:
    bool SetSelection(Picture::text_cruiser* t, int16_t start, int16_t end) override {
        CText* text = Of(t);
        if (text == nullptr || start < 0 || end < 0) return false;
        text->SetSelection(uint32_t(start), uint32_t(end));
        return true;
    }
    bool InsertCharacter(Picture::text_cruiser* t, uint16_t character) override {
        CText* text = Of(t);
        if (text == nullptr) return false;
        text->InsertCharacter(character, true);
        AfterReplayedEdit(t);
        return true;
    }
    bool DeleteCharacter(Picture::text_cruiser* t) override {
        CText* text = Of(t);
        if (text == nullptr) return false;
        text->DeleteCharacter(true);
        AfterReplayedEdit(t);
        return true;
    }
    bool Cut(Picture::text_cruiser* t) override {
        CText* text = Of(t);
        if (text == nullptr) return false;
        text->Cut();
        AfterReplayedEdit(t);
        return true;
    }
    bool Clear(Picture::text_cruiser* t) override {
        CText* text = Of(t);
        if (text == nullptr) return false;
        text->Clear();
        AfterReplayedEdit(t);
        return true;
    }
    bool PasteInner(Picture::text_cruiser* t, const TKvoStringUTF8& pasted) override {
        CText* text = Of(t);
        if (text == nullptr) return false;
        text->PasteInner(pasted);
        AfterReplayedEdit(t);
        return true;
    }

private:
    static CText* Of(Picture::text_cruiser* t) { return t != nullptr ? t->text : nullptr; }
};

} // namespace

void install_text_typing_lines() {
    static TypingLineRecorder recorder;
    static TypingOfLines typing;
    TextEditRecorder::set(&recorder);
    TextTyping::set(&typing);
}

} // namespace Zantiq::Orvella::Text
