#include "app/file_scripts.h"

#include "app/frame_stack_commands.h"
#include "app/headless_documents.h"
#include "app/startup.h"
#include "databinding/binding_services.h"
#include "databinding/data_source_names.h"
#include "databinding/typed_data_source.h"
#include "fileio/file_types.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/replay_paths.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <cstdio>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;
using Use = Script::ReplayPathPolicy::Use;

enum : uint16_t {
    kNewToken = kNewFileScriptLine.token,
    kOpenToken = kOpenScriptLine.token,
    kCloseToken = kCloseScriptLine.token,
    kNewDocumentToken = kNewFileOrvella3ScriptLine.token,
    kSaveToken = kSaveScriptLine.token,
    kSaveAsToken = kSaveAsScriptLine.token,
    kSaveAsEpsToken = kSaveAsEpsScriptLine.token,
    kRevertToken = kRevertScriptLine.token,
    kStartDocumentToken = kStartDocumentScriptLine.token,
};
// The EPS options of what the EPS writer does: its picture data is hex.
constexpr short kEpsHexData = 1;
constexpr short kSaveMaskFlag = 1;
// The save_as flags from bit 2 on: the image maps written beside the picture.
constexpr int kImageMapShift = 2;
constexpr unsigned kImageMapKinds = Zantiq::Orvella::Formats::kNcsaMap | Zantiq::Orvella::Formats::kCernMap |
                                    Zantiq::Orvella::Formats::kClientSideMap;
// The save_as flag of a picture written without its layers.
constexpr int kFlattenedFlag = 1 << 5;
constexpr short kMostConvertPaths = 2;

// A text as a length-prefixed string padded to an even length; empty when
// it is longer than a length byte counts.
std::vector<char> storedText(const std::string& text) {
    if (text.size() > 255) return {};
    std::vector<char> bytes(1 + text.size() + ((text.size() + 1) % 2), '\0');
    bytes[0] = char(uint8_t(text.size()));
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

void putHeader(token_put_proc put, session_channel* c, uint16_t token, uint16_t flags, uint32_t length) {
    const token_header h{token, flags, length};
    put(c, reinterpret_cast<const char*>(&h), 8, 6);
}
void putBare(token_put_proc put, session_channel* c, uint16_t token) {
    putHeader(put, c, token, 0, 8);
}

// ---- new documents ----

// "new width W height H resolution R width_unit U height_unit U
// resolution_unit V paper_color red R green G blue B"; "new_3" begins with
// the document's name and adds "movie M frames F". The token keeps the
// width's unit for the height's too (the line's height unit is read and not
// kept) and the name last, which fills the token.
struct NewLine {
    int16_t width = 0, height = 0;
    double resolution = 0;
    int16_t sizeUnit = 0, heightUnit = 0, resolutionUnit = 0;
    uint32_t paper = 0;
    int16_t movie = 0, frames = 0;
    std::string name;
};

void keepWidthUnit(NewLine& l) { l.heightUnit = l.sizeUnit; }

Script::TokenDescriptor<NewLine> newDocumentLine(bool withMovie) {
    using Script::kAnyValue;
    const double least = withMovie ? 0 : 1;
    const auto unit = [&](const char* name, int16_t NewLine::*member, double most, short label, short listMost) {
        return Script::TokenField<NewLine>{name,    member, {least, withMovie ? 32767 : most}, kAnyValue, "%d",
                                           Script::ShortValue(label, 1, listMost)};
    };
    Script::TokenField<NewLine> heightUnit = unit("height_unit", &NewLine::heightUnit, 7, 554, 6);
    heightUnit.written_from = 3; // the width's unit
    Script::TokenField<NewLine> paper{"red green blue", &NewLine::paper, kAnyValue, kAnyValue, "%d", Script::Pixel(90)};
    paper.group = "paper_color";
    std::vector<Script::TokenField<NewLine>> fields{
        {"width", &NewLine::width, {least, 32767}, kAnyValue, "%d", Script::ShortValue(87, 1, 32767)},
        {"height", &NewLine::height, {least, 32767}, kAnyValue, "%d", Script::ShortValue(88, 1, 32767)},
        {"resolution", &NewLine::resolution, {1.0, 10000.0}, kAnyValue, "%10.5f", Script::DoubleValue(89, 1.0, 10000.0)},
        unit("width_unit", &NewLine::sizeUnit, 7, 553, 6),
        heightUnit,
        unit("resolution_unit", &NewLine::resolutionUnit, 2, 555, 2),
        paper};
    if (withMovie) {
        Script::TokenField<NewLine> movie{"movie", &NewLine::movie, {0, 1}, kAnyValue, "%d", Script::CheckBox(91)};
        movie.written_as_truth = true;
        Script::TokenField<NewLine> name{"", &NewLine::name, {0, 255}, kAnyValue, "%d", Script::PascalString(93)};
        name.refuses_outside = true;
        name.lists_rest = true;
        fields.push_back(movie);
        fields.push_back({"frames", &NewLine::frames, {0, 32767}, kAnyValue, "%d", Script::ShortValue(92, 1, 0)});
        fields.push_back(name);
    }
    Script::TokenDescriptor<NewLine> d{short(withMovie ? kNewDocumentToken : kNewToken), withMovie ? "new_3" : "new",
                                       std::move(fields)};
    if (withMovie) d.text_order = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    d.values_fill = withMovie;
    d.lists_ahead = true;
    d.recorded = keepWidthUnit;
    return d;
}
const Script::TokenDescriptor<NewLine> kNewLine = newDocumentLine(false);
const Script::TokenDescriptor<NewLine> kNewDocumentLine = newDocumentLine(true);

NewDocumentSettings settingsOf(const NewLine& l) {
    NewDocumentSettings s;
    s.width = l.width;
    s.height = l.height;
    s.resolution = l.resolution;
    s.sizeUnit = l.sizeUnit;
    s.resolutionUnit = l.resolutionUnit;
    s.paper = l.paper & 0x00FFFFFFu;
    s.movie = l.movie != 0;
    s.frames = l.frames;
    s.name = l.name;
    return s;
}

NewLine lineOf(const NewDocumentSettings& s) {
    // A name too long to record is recorded empty.
    return NewLine{s.width,         s.height,           s.resolution, s.sizeUnit, s.sizeUnit, s.resolutionUnit,
                   s.paper & 0x00FFFFFFu, int16_t(s.movie ? 1 : 0), s.frames, s.name.size() > 255 ? "" : s.name};
}

void setPaperSource(uint32_t paper) {
    auto* source = dynamic_cast<DataBinding::TypedDataSource<unsigned int>*>(
        DataBinding::BindingServices()->findDataSource(DataBinding::DataSourceNames::kCurrentPaperColor, false));
    if (source != nullptr && source->getValue() != paper) source->setValue(paper, nullptr);
}

bool replayNewDocument(const NewDocumentSettings& recorded) {
    if (recorded.movie) {
        const bool made = ReplayNewMovie(recorded);
        setPaperSource(recorded.paper);
        return made;
    }
    // The document is made on the line's paper, which also becomes the
    // paper of the documents made next.
    const bool ok = TheFileCommands().makeNewDocument(recorded) != nullptr;
    setPaperSource(recorded.paper);
    return ok;
}

bool playNewDocument(const NewLine& l) { return replayNewDocument(settingsOf(l)); }

bool proc_new_file(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(kNewLine, playNewDocument, request, c, h, text, alternate);
}
bool proc_new_file_orvella3(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(kNewDocumentLine, playNewDocument, request, c, h, text, alternate);
}

// ---- the document a recording starts on ----

// "start_document width W height H resolution R resolution_unit U
// paper_color red R green G blue B": the size, resolution and paper of the
// document a recording started on. A value outside its range (a side of 0, a
// resolution below 1, a unit past 2, a colour value past 255) is refused, the
// line and the field named: a document of another size would not be the one
// the recording started on.
struct StartLine {
    int16_t width = 0, height = 0;
    double resolution = 0;
    int16_t resolutionUnit = 0;
    uint32_t paper = 0;
};

const Script::TokenDescriptor<StartLine> kStartLine = [] {
    Script::TokenField<StartLine> paper{"red green blue", &StartLine::paper, Script::kAnyValue, Script::kAnyValue,
                                        "%d", Script::Pixel(90)};
    paper.group = "paper_color";
    Script::TokenDescriptor<StartLine> d{
        kStartDocumentToken,
        "start_document",
        {{"width", &StartLine::width, {1, kNewDocumentMostSide}, {1, kNewDocumentMostSide}, "%d",
          Script::ShortValue(87, 1, kNewDocumentMostSide)},
         {"height", &StartLine::height, {1, kNewDocumentMostSide}, {1, kNewDocumentMostSide}, "%d",
          Script::ShortValue(88, 1, kNewDocumentMostSide)},
         {"resolution", &StartLine::resolution, {1.0, 10000.0}, {1.0, 10000.0}, "%10.5f",
          Script::DoubleValue(89, 1.0, 10000.0)},
         {"resolution_unit", &StartLine::resolutionUnit, {0, 2}, {0, 2}, "%d", Script::ShortValue(555, 0, 2)},
         paper}};
    for (Script::TokenField<StartLine>& f : d.fields) f.refuses_outside = true;
    return d;
}();

// A document nothing was done to yet: no file, no change, no step, no layer.
bool untouched(Picture::canvas* document) {
    return DocumentFilePath(document).empty() && !document->changes && HistoryLength(document) == 0 &&
           countqueue(&document->children) == 0;
}

// Replayed on a document nothing was done to (the one the program starts
// with), or on none, the recording gets the document it started on: that
// one's resolution when the size and paper are the same, else a new
// document as the line says. A document with work or a file in front is
// painted on as it is found.
bool playStartDocument(const StartLine& l) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document != nullptr && !untouched(document)) return true;
    const uint32_t paper = l.paper & 0x00FFFFFFu;
    if (document != nullptr && document->width == l.width && document->height == l.height &&
        (document->paper_color & 0x00FFFFFFu) == paper) {
        document->resolution = float(l.resolution);
        document->resolution_units = l.resolutionUnit;
        return true;
    }
    NewDocumentSettings settings = TheFileCommands().newSettings();
    settings.width = l.width;
    settings.height = l.height;
    settings.resolution = l.resolution;
    settings.sizeUnit = 1; // pixels
    settings.resolutionUnit = l.resolutionUnit;
    settings.paper = paper;
    settings.movie = false;
    settings.name.clear();
    return replayNewDocument(settings);
}

bool proc_start_document(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(kStartLine, playStartDocument, request, c, h, text, alternate);
}

// ---- open ----

// "orvella5_open convert_paths N "path"" (or "open "path"", without the
// answer): the token's header bit 0 says the answer is there, as it is in
// every read line's; the path fills the token.
struct OpenLine {
    bool answered = false;
    int16_t convertPaths = 0;
    std::string encoded;
};

void answerOpen(OpenLine& l) { l.answered = true; }

const Script::TokenDescriptor<OpenLine> kOpenLine = [] {
    Script::TokenField<OpenLine> answer{"convert_paths", &OpenLine::convertPaths, {0, kMostConvertPaths},
                                        {0, kMostConvertPaths}, "%d", Script::RadioButtons(435, 3)};
    answer.flagged = true;
    Script::TokenField<OpenLine> path{"", &OpenLine::encoded, {0, 255}, Script::kAnyValue, "%d",
                                      Script::PascalString(93)};
    path.refuses_outside = true;
    // Written with the answer always.
    Script::TokenDescriptor<OpenLine> d{kOpenToken, "orvella5_open", {answer, path}};
    d.alternate_keyword = "orvella5_open";
    d.alternate = &OpenLine::answered;
    d.recorded = answerOpen;
    d.values_fill = true;
    d.lists_checked = true;
    d.lists_texts_read = true;
    return d;
}();

bool replayOpen(const OpenLine& l) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) return false;
    const std::string path = replayed_script_path(l.encoded, Use::Read);
    if (path.empty()) return false;
    // The line's answer about paths is applied unasked ("open" lines keep them).
    ConvertPathsReply() = l.answered ? l.convertPaths : int16_t(kKeepPaths);
    return TheFileCommands().openPath(path, PathsQuestion::Reuse);
}

bool proc_open(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(kOpenLine, replayOpen, request, c, h, text, alternate);
}

// ---- save as, save as EPS ----

// "save_as "path" type T flags F" (and the EPS line's "flags2 E spot_type
// S"): the path as a script stores it, then the numbers. The token ends
// where its path and numbers do.
struct SaveAsFields {
    std::string encoded;
    int16_t type = 0, flags = 0, epsFlags = 0, spotType = 0;
};

Script::TokenDescriptor<SaveAsFields> SaveAsLine(bool eps) {
    const Script::FieldRange number{-32767, 32767};
    Script::TokenField<SaveAsFields> path{"", &SaveAsFields::encoded, {0, 255}, Script::kAnyValue, "%d",
                                          Script::PascalString(93)};
    path.refuses_outside = true;
    std::vector<Script::TokenField<SaveAsFields>> fields{
        path,
        {"type", &SaveAsFields::type, number, Script::kAnyValue, "%d", Script::ShortValue(eps ? 94 : 545, 1, eps ? 0 : 10)},
        {"flags", &SaveAsFields::flags, number, Script::kAnyValue, "%d", Script::ShortValue(95, 1, 0)}};
    if (eps) {
        fields.push_back({"flags2", &SaveAsFields::epsFlags, number, Script::kAnyValue, "%d", Script::ShortValue(343, 1, 0)});
        fields.push_back(
            {"spot_type", &SaveAsFields::spotType, number, Script::kAnyValue, "%d", Script::ShortValue(344, 1, 0)});
    }
    Script::TokenDescriptor<SaveAsFields> d{short(eps ? kSaveAsEpsToken : kSaveAsToken), eps ? "save_as_eps" : "save_as",
                                            std::move(fields)};
    d.values_fill = true;
    d.lists_read = true;
    return d;
}
const Script::TokenDescriptor<SaveAsFields> kSaveAsLine = SaveAsLine(false);
const Script::TokenDescriptor<SaveAsFields> kSaveAsEpsLine = SaveAsLine(true);

bool replaySaveAs(const SaveAsFields& f) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return true;
    // A save the confinement refuses has been said; it is skipped and the
    // rest of the script plays, as a save that writes plays on.
    const std::string path = replayed_script_path(f.encoded, Use::Write);
    if (path.empty()) return true;
    // The maps the line names go beside this picture only.
    FileCommands& files = TheFileCommands();
    const unsigned before = files.imageMaps();
    files.setImageMaps((unsigned(uint16_t(f.flags)) >> kImageMapShift) & kImageMapKinds);
    const bool saved = files.saveTo(document, path, (uint16_t(f.flags) & kFlattenedFlag) != 0);
    files.setImageMaps(before);
    return saved;
}

bool proc_save_as(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(kSaveAsLine, replaySaveAs, request, c, h, text, alternate);
}
bool proc_save_as_eps(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(kSaveAsEpsLine, replaySaveAs, request, c, h, text, alternate);
}

// ---- save, revert, close: tokens without fields ----

bool bareHandler(short request, session_channel* c, token_header* h, char** text, uint16_t token,
                 const char* keyword, bool (*perform)()) {
    auto line = Script::BareLine(short(token), keyword);
    // A save line ends at its keyword; anything after it is not read.
    line.rest_unread = token == kSaveToken;
    return Script::HandleBareToken(line, perform, request, c, h, text);
}

// A played save writes the document's own file, which the replay policy
// must allow like any path of a script; a document without a file is saved
// as, through the save panel.
bool replaySave() {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return true;
    const std::string own = DocumentFilePath(document);
    if (own.empty()) return TheFileCommands().saveAs(document);
    // Refused (and said), the save is skipped as a save_as line's is.
    const std::string path = Script::ReplayPaths().Resolve(own, Use::Write);
    if (path.empty()) return true;
    // A movie writes its frame into its own frame stack file.
    if (document->frame_stack != nullptr ? !SaveMovieFrames(document) : !SaveDocumentPicture(document, path))
        return false;
    RecordSave();
    return true;
}

bool replayRevert() {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    return document == nullptr || TheFileCommands().revert(document, true);
}

bool replayClose() {
    (void)TheFileCommands().close(true);
    return true;
}

bool proc_save(short request, session_channel* c, token_header* h, char** text, bool) {
    return bareHandler(request, c, h, text, kSaveToken, "save", &replaySave);
}
bool proc_revert(short request, session_channel* c, token_header* h, char** text, bool) {
    return bareHandler(request, c, h, text, kRevertToken, "revert", &replayRevert);
}
bool proc_close(short request, session_channel* c, token_header* h, char** text, bool) {
    return bareHandler(request, c, h, text, kCloseToken, "close", &replayClose);
}

// The path as a script stores it; empty (said) when too long to record.
std::vector<char> recordedPath(const std::string& path) {
    std::vector<char> stored = storedText(pathname_to_script_encoded_path(path));
    if (stored.empty()) FilePanels::get().tell("the path " + path + " is too long for a script: it is not recorded");
    return stored;
}

} // namespace

namespace Zantiq::Orvella::App {

void RecordNewDocument(const NewDocumentSettings& settings) {
    if (!script_sessions().broadcasting_suspended)
        Script::PutToken(kNewDocumentLine, nullptr, lineOf(settings));
}

void RecordStartDocument(session_channel* channel) {
    const Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (channel == nullptr || document == nullptr) return;
    const StartLine line{document->width, document->height, double(document->resolution),
                         document->resolution_units, document->paper_color & 0x00FFFFFFu};
    // A size or resolution the line cannot carry leaves the replay's own.
    const bool carried = line.width >= 1 && line.width <= kNewDocumentMostSide && line.height >= 1 &&
                         line.height <= kNewDocumentMostSide && line.resolution >= 1.0 &&
                         line.resolution <= 10000.0 && line.resolutionUnit >= 0 && line.resolutionUnit <= 2;
    if (carried) Script::PutToken(kStartLine, channel, line);
}

void RecordOpen(const std::string& path) {
    if (script_sessions().broadcasting_suspended) return;
    if (!recordedPath(path).empty())
        Script::PutToken(kOpenLine, nullptr,
                         OpenLine{true, ConvertPathsReply(), pathname_to_script_encoded_path(path)});
}

void RecordSave() {
    if (!script_sessions().broadcasting_suspended) putBare(token_put_broadcast, nullptr, kSaveToken);
}

void RecordSaveAs(const std::string& path, short fileType, unsigned imageMaps, bool flattened) {
    if (script_sessions().broadcasting_suspended) return;
    if (recordedPath(path).empty()) return;
    SaveAsFields fields;
    fields.encoded = pathname_to_script_encoded_path(path);
    fields.type = fileType;
    fields.flags = int16_t(kSaveMaskFlag | (imageMaps & kImageMapKinds) << kImageMapShift | (flattened ? kFlattenedFlag : 0));
    const bool eps = fileType == FileIO::kEpsFileType;
    if (eps) fields.epsFlags = kEpsHexData;
    Script::PutToken(eps ? kSaveAsEpsLine : kSaveAsLine, nullptr, fields);
}

void RecordRevert() {
    if (!script_sessions().broadcasting_suspended) putBare(token_put_broadcast, nullptr, kRevertToken);
}

void AttachFileScripts() {
    attach_script_handler("proc_new_file", &proc_new_file);
    attach_script_handler("proc_new_file_orvella3", &proc_new_file_orvella3);
    attach_script_handler("proc_start_document", &proc_start_document);
    attach_script_handler("proc_open", &proc_open);
    attach_script_handler("proc_save", &proc_save);
    attach_script_handler("proc_save_as", &proc_save_as);
    attach_script_handler("proc_save_as_eps", &proc_save_as_eps);
    attach_script_handler("proc_revert", &proc_revert);
    attach_script_handler("proc_close", &proc_close);
}

} // namespace Zantiq::Orvella::App
