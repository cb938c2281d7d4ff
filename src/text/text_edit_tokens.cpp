// The script lines of typing into a text layer: a typed character, a delete,
// cut or clear of a selection (declared once as descriptors), and a paste of
// text with its padded block; each recorded by the placement's typing and
// replayed onto the current text layer through the registered typing.
#include <cstring>
#include <string>
#include <vector>

#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "text/text_controls.h"
#include "text/text_tokens.h"

namespace Zantiq::Orvella::Text {

namespace {

namespace Script = Zantiq::Orvella::Script;

// Turns edits of a text layer into script tokens and tokens back into edits. The rec_ functions
// store a selection's start and end, plus a character or pasted bytes where the edit has them; the
// proc_ functions answer a request to parse a line into a token, print it, list it or replay it.
// Character, delete, cut and clear have a fixed form and go through HandleToken with a descriptor.
// Paste varies in length, so it reads its own token, and PutPaste writes it for both recording and
// parsing. Replays meet in ReplayEdit, which selects the range before it calls the registered
// typing.
constexpr short kTextCharToken = kTextCharScriptLine.token,
                kTextDeleteToken = kTextDeleteScriptLine.token,
                kTextCutToken = kTextCutScriptLine.token,
                kTextPasteToken = kTextPasteScriptLine.token,
                kTextClearToken = kTextClearScriptLine.token;
constexpr short kUnavailableAlert = 464;
constexpr int kMostPosition = 1024;
constexpr size_t kMostPastedBytes = 2047;

// The values the lines share. Only text_char fills character; the other lines leave it 0.
struct EditRange {
    int16_t start = 0, end = 0;
    int32_t character = 0;
};

constexpr Script::FieldRange kPositions{0.0, double(kMostPosition)};

// Both the descriptors and the hand-written paste parser take start and end from here, so the
// lines keep the same words and the same declared limits of 0 to 1024.
std::vector<Script::TokenField<EditRange>> RangeFields() {
    return {{"start", &EditRange::start, kPositions, Script::kAnyValue, "%d", Script::ShortValue(83, 0, kMostPosition)},
            {"end", &EditRange::end, kPositions, Script::kAnyValue, "%d", Script::ShortValue(85, 0, kMostPosition)}};
}

Script::TokenDescriptor<EditRange> RangeLine(short token, const char* keyword) {
    Script::TokenDescriptor<EditRange> d{token, keyword, RangeFields()};
    // Nothing in these tokens varies in size, so the stored length has to match exactly.
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const Script::TokenDescriptor<EditRange>& TextCharLine() {
    static const Script::TokenDescriptor<EditRange> d = [] {
        Script::TokenDescriptor<EditRange> line = RangeLine(kTextCharToken, "text_char");
        // The character follows start and end in the token and in the printed line. Unlike them it
        // is declared without a script-list value.
        line.fields.push_back({"ch", &EditRange::character, {0.0, 65535.0}, Script::kAnyValue, "%d"});
        return line;
    }();
    return d;
}
const Script::TokenDescriptor<EditRange> kTextDeleteLine = RangeLine(kTextDeleteToken, "text_delete");
const Script::TokenDescriptor<EditRange> kTextCutLine = RangeLine(kTextCutToken, "text_cut");
const Script::TokenDescriptor<EditRange> kTextClearLine = RangeLine(kTextClearToken, "text_clear");

// The typing cannot replay the line: the user is told and the script stops.
bool TypingUnavailable(const char* keyword) { return stop_text_line(keyword, kUnavailableAlert); }

// Selects the range of the current text layer and runs `edit` on it.
template <class Edit> bool ReplayEdit(const char* keyword, const EditRange& r, Edit&& edit) {
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr) return stop_without_text_layer(keyword);
    ITextTyping& typing = TextTyping::get();
    // The selection has to be set first, because the edit works on whatever is selected. When it
    // is refused the edit does not run, and either failure stops the script with the same alert.
    if (!typing.SetSelection(layer, r.start, r.end) || !edit(typing, layer)) return TypingUnavailable(keyword);
    return true;
}

void RecordRange(const Script::TokenDescriptor<EditRange>& d, int16_t start, int16_t end, int32_t character = 0) {
    EditRange r;
    r.start = start;
    r.end = end;
    r.character = character;
    // The null channel means the token goes to the running recordings, not into one session being
    // built by a parse.
    Script::PutToken(d, nullptr, r);
}

// The paste block: the bytes, a zero, and one more zero when that count is odd.
size_t PasteBlockSize(size_t n) { return n - n % 2 + 2; }

void PutPaste(session_channel* channel, int16_t start, int16_t end, const std::string& bytes) {
    // The block has an even size and ends in at least one zero: 3 bytes of text take a block of 4,
    // 4 bytes take 6 and an empty text takes 2.
    const size_t block = PasteBlockSize(bytes.size());
    // The 14 is the 8-byte header plus three 2-byte values: start, end and byte count. A 3-byte
    // text thus gives a length of 18.
    const token_header header{uint16_t(kTextPasteToken), 0, uint32_t(14 + block)};
    token_put_to(channel, &header, 8, 6);
    // The count leaves out the padding. The reader works the block size out from it again, so
    // these values must be written in the order proc_text_paste reads them.
    const int16_t n = int16_t(bytes.size());
    token_put_to(channel, &start, 2, 1);
    token_put_to(channel, &end, 2, 1);
    token_put_to(channel, &n, 2, 1);
    std::string padded = bytes;
    padded.resize(block, '\0');
    token_put_to(channel, padded.data(), short(block), 0);
}

} // namespace

void rec_text_char(int16_t start, int16_t end, int32_t character) {
    RecordRange(TextCharLine(), start, end, character);
}
void rec_text_delete(int16_t start, int16_t end) { RecordRange(kTextDeleteLine, start, end); }
void rec_text_cut(int16_t start, int16_t end) { RecordRange(kTextCutLine, start, end); }
void rec_text_clear(int16_t start, int16_t end) { RecordRange(kTextClearLine, start, end); }

void rec_text_paste(int16_t start, int16_t end, const TKvoStringUTF8& text) {
    std::string bytes = text.GetUTF8();
    // The limit counts bytes, not characters. It is the one the reader checks: 2047 bytes make a
    // block of 2048, while a longer count would be refused on replay.
    if (bytes.size() > kMostPastedBytes) bytes.resize(kMostPastedBytes);
    PutPaste(nullptr, start, end, bytes);
}

bool proc_text_char(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        TextCharLine(),
        [](const EditRange& r) {
            return ReplayEdit("text_char", r, [&](ITextTyping& t, Picture::text_cruiser* layer) {
                // The field is wider than a text unit; its declared range of 0 to 65535 is what
                // fits the 16 bits passed on.
                return t.InsertCharacter(layer, uint16_t(r.character & 0xFFFF));
            });
        },
        request, channel, header, text);
}

bool proc_text_delete(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kTextDeleteLine,
        [](const EditRange& r) {
            return ReplayEdit("text_delete", r,
                              [](ITextTyping& t, Picture::text_cruiser* layer) { return t.DeleteCharacter(layer); });
        },
        request, channel, header, text);
}

bool proc_text_cut(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kTextCutLine,
        [](const EditRange& r) {
            return ReplayEdit("text_cut", r, [](ITextTyping& t, Picture::text_cruiser* layer) { return t.Cut(layer); });
        },
        request, channel, header, text);
}

bool proc_text_clear(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kTextClearLine,
        [](const EditRange& r) {
            return ReplayEdit("text_clear", r, [](ITextTyping& t, Picture::text_cruiser* layer) { return t.Clear(layer); });
        },
        request, channel, header, text);
}

bool proc_text_paste(short request, session_channel* channel, token_header* header, char** text, bool) {
    EditRange r;
    std::string bytes;
    if (request == kRequestParse) {
        if (text == nullptr) return false;
        for (const auto& f : RangeFields())
            if (!Script::descriptor_detail::ParseField(f, text, r)) return false;
        // The token is put out only after the whole line has parsed, up to its end, so a bad line
        // leaves no partial token. Without a channel the line is only checked.
        if (!kw_next(text, "text") || !read_quoted_script_text(text, bytes) || !assure_eol(text)) return false;
        if (channel) PutPaste(channel, r.start, r.end, bytes);
        return true;
    }
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    // The shortest paste is an empty text: 8 header bytes, 6 for the three values and a block of
    // 2, which makes 16.
    if (header == nullptr || channel == nullptr || header->length < 16) return false;
    int16_t n = 0;
    // Taken before the reads below, so the list rows can point at start, end and count at offsets
    // 0, 2 and 4 from here.
    const int at = get_session_offset(channel);
    if (request == kRequestList) {
        add_sl_short(83, at, 0, kMostPosition);
        add_sl_short(85, at + 2, 0, kMostPosition);
        add_sl_short(349, at + 4, 1, kMostPosition);
    }
    if (session_get_bytes(channel, reinterpret_cast<char*>(&r.start), 2, 1) != 0 ||
        session_get_bytes(channel, reinterpret_cast<char*>(&r.end), 2, 1) != 0 ||
        session_get_bytes(channel, reinterpret_cast<char*>(&n), 2, 1) != 0)
        return false;
    // The text's length and the token's must agree before the block is read.
    if (n < 0 || size_t(n) > kMostPastedBytes || header->length != 14 + PasteBlockSize(size_t(n))) return false;
    const size_t block = PasteBlockSize(size_t(n));
    if (request == kRequestList) add_sl_pascal_string(350, get_session_offset(channel), short(block));
    bytes.resize(block);
    if (session_get_bytes(channel, bytes.data(), short(block), 0) != 0) return false;
    // The padding was needed only to read the full block; from here the string holds just the
    // recorded bytes.
    bytes.resize(size_t(n));
    if (request == kRequestList) return true;
    if (request == kRequestWrite) {
        char numbers[64];
        // The words match what the parse branch expects. Two 16-bit numbers take at most 6
        // characters each, so the text needs no more than 41 bytes with its ending zero.
        std::snprintf(numbers, sizeof numbers, "text_paste start %d end %d text ", int(r.start), int(r.end));
        script_output((numbers + quoted_script_text(bytes.c_str(), bytes.size()) + "\n").c_str());
        return true;
    }
    TKvoStringUTF8 pasted;
    pasted.FromUTF8(bytes.c_str());
    return ReplayEdit("text_paste", r,
                      [&](ITextTyping& t, Picture::text_cruiser* layer) { return t.PasteInner(layer, pasted); });
}

} // namespace Zantiq::Orvella::Text
