/*
 * Copies a document's composite, block by block, into a new opaque picture, which either opens in
 * its own window or is embedded in another document and then thrown away. Most menu commands and
 * script handlers meet in clone_copy, which switches the global clone source and its points before
 * it makes the copy. quick_clone applies the preference options afterwards, because they act on
 * the document that is current by then. clone_into_opened works the other way round: the current
 * document becomes the source and a file is opened as the new document.
 */
#include "autopaint/clone_documents.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "autopaint/clone_points.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_options.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/documents.h"
#include "document/edit_commands.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_sources.h"
#include "picture/color_engine.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "prefs/prefs_dialog_host.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/replay_paths.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "tools/cloner_tool.h"
#include "tools/tool_numbers.h"
#include "wet/impasto_commands.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::AutoPaint {

namespace {

constexpr short kNoPictureAlert = 73;
constexpr short kNameLabel = 93, kClearLabel = 507, kTracingLabel = 508, kSwitchLabel = 509, kColourLabel = 15;

// The switches of one quick_clone line, each 0 or 1. RecordQuickClone fills them from the option
// bits.
struct QuickCloneLine {
    int16_t clear_image = 0, tracing_paper = 0, switch_brush = 0, clone_color = 0;
};

// The four switches share this shape and differ only in keyword, member and label.
Script::TokenField<QuickCloneLine> Option(const char* name, int16_t QuickCloneLine::*member, short label) {
    return {name, member, {0, 1}, Script::kAnyValue, "%d", Script::ShortValue(label, 0, 1)};
}

// Serves both for writing in RecordQuickClone and for reading in proc_quick_clone. The
// close-source and show-panel options have no field, so a recorded line does not carry them.
const Script::TokenDescriptor<QuickCloneLine> kQuickCloneLine{
    kQuickCloneToken,
    "quick_clone",
    {Option("clear_image", &QuickCloneLine::clear_image, kClearLabel),
     Option("tracing_paper", &QuickCloneLine::tracing_paper, kTracingLabel),
     Option("switch_brush", &QuickCloneLine::switch_brush, kSwitchLabel),
     Option("clone_color", &QuickCloneLine::clone_color, kColourLabel)}};

// One block of the composite, read row by row.
bool CompositeBlock(Picture::canvas* source, int top, int left, int rows, int columns, uint32_t* out) {
    // With a layers model the rows come from its composite, otherwise straight from the tiles.
    // Rows are packed columns pixels apart, so the caller must step through the buffer by the same
    // width.
    Layers::LayersModel* model = Layers::installed_model();
    for (int i = 0; i < rows; ++i) {
        uint32_t* row = out + size_t(i) * size_t(columns);
        const bool ok = model != nullptr
                            ? model->pb_get_composited(source, top + i, left, columns, row)
                            : tile_store::get_row(source->pixel_db.get(), top + i, left, columns, row);
        // The first row that fails ends the block and leaves the rest of out unwritten, so the
        // caller must drop the result.
        if (!ok) return false;
    }
    return true;
}

// Size and name are absent because make_picture has already taken them. The frisket is set rather
// than copied: the clone starts with it hidden even when the source shows one.
void CopyAttributes(const Picture::canvas& from, Picture::canvas& to) {
    to.paper_color = from.paper_color;
    to.resolution = from.resolution;
    to.resolution_units = from.resolution_units;
    to.width_units = from.width_units;
    to.height_units = from.height_units;
    to.zoom = from.zoom;
    to.scroll_scale = from.scroll_scale;
    to.doc_header1 = from.doc_header1;
    to.doc_header2 = 7;
    to.doc_flag = from.doc_flag;
    to.frisket_shown = false;
    // The clone is in the source's colour profile, managed as it is.
    if (from.cm_document && to.cm_document) to.cm_document->copyProfileSettings(*from.cm_document);
}


// Comparing with zero turns each bit into 0 or 1, the range the fields accept. Options 0x4A, for
// example, give clear_image 1, tracing_paper 1, switch_brush 0 and clone_color 1, where the bare
// bit for clearing would have been 64.
void RecordQuickClone(uint8_t options) {
    Script::PutToken(kQuickCloneLine, nullptr,
                     QuickCloneLine{int16_t((options & kQuickCloneClear) != 0),
                                    int16_t((options & kQuickCloneTracingPaper) != 0),
                                    int16_t((options & kQuickCloneSwitchBrush) != 0),
                                    int16_t((options & kQuickCloneColor) != 0)});
}

void RecordCloneOpen(const Picture::canvas* opened) {
    std::string name = opened ? std::string(opened->name.GetUTF8()) : std::string();
    // 255 bytes is also the longest path that kCloneOpenLine accepts when the line is read back.
    if (name.size() > 255) name.resize(255);
    rec_c_string(kCloneOpenToken, name);
}

// The options of a made clone: tracing paper on, the cloner tool, else
// clone colour on.
void ApplyOptions(bool tracing, bool switch_brush, bool colour) {
    // These calls are toggles, so the present state is tested first; otherwise an option already
    // on would be turned off. When both switch_brush and colour are set, the tool switch wins and
    // clone colour is left alone.
    if (tracing && !Document::is_tracing_paper_on()) (void)Document::toggle_tracing_paper(false, false);
    if (switch_brush)
        (void)Tools::set_tool(Tools::kClonerToolNumber);
    else if (colour && Brush::ChosenBrush::get().definition().clone_sample == 0)
        toggle_use_clone_color();
}

// With apply and record off, quick_clone makes the bare copy and writes no line, so the plain
// clone token is recorded here instead.
void CMDClone(const CMDParams&) {
    quick_clone(false, false, false, false, false, false, nullptr, nullptr);
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) rec_token(kCloneToken);
}

// The clear option is not passed on, because quick_clone reads it from the preferences itself. The
// panel option is handled here, because quick_clone has no parameter for it.
void CMDQuickClone(const CMDParams&) {
    const uint8_t o = quick_clone_options();
    quick_clone(o & kQuickCloneTracingPaper, o & kQuickCloneSwitchBrush, o & kQuickCloneColor,
                o & kQuickCloneCloseSource, true, true, nullptr, nullptr);
    ICloneDocumentShell& shell = CloneDocumentShell::get();
    if ((o & kQuickCloneShowPanel) && !shell.clone_source_panel_shown()) shell.show_clone_source_panel();
}

void CMDCloneOpen(const CMDParams&) { (void)clone_into_opened(nullptr); }

// Unlike Quick Clone, this neither closes the source nor shows the panel, whatever the preferences
// say.
void CMDAutoPaintingQuickClone(const CMDParams&) {
    const uint8_t o = quick_clone_options();
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    // A failed copy leaves before the options are applied or a line is recorded, so the document
    // that is still current keeps its settings.
    if (clone_copy(nullptr, nullptr, (o & kQuickCloneClear) != 0) == nullptr) return;
    ApplyOptions(o & kQuickCloneTracingPaper, o & kQuickCloneSwitchBrush, o & kQuickCloneColor);
    RecordQuickClone(o);
}

} // namespace

// Without a record the result is 0, which reads as every option off.
uint8_t quick_clone_options() {
    const unsigned char* record = PrefsDialog::PrefsRecord();
    return record ? record[PrefsDialog::PrefsField::clone_flags] : 0;
}

Picture::canvas* make_clone_copy(Picture::canvas* S, int block) {
    // A missing or empty document is turned away without an alert; the failures further down do
    // raise one.
    if (S == nullptr || S->height < 1 || S->width < 1) return nullptr;
    Picture::canvas* copy = Picture::make_picture(S->height, S->width, S->name, S->paper_color, true, true);
    if (copy == nullptr) {
        (void)stop_alert(kNoPictureAlert);
        return nullptr;
    }
    CopyAttributes(*S, *copy);
    // The block shrinks until it can be had.
    int t = std::clamp(block, 1, 240);
    std::unique_ptr<uint32_t[]> buffer;
    // Halves the side until the allocation succeeds: 240, 120, 60, 30, 15, 7, 3, 1. A failure at 1
    // ends the loop with an empty buffer.
    for (;;) {
        buffer.reset(new (std::nothrow) uint32_t[size_t(t) * size_t(t)]);
        if (buffer || t == 1) break;
        t /= 2;
    }
    if (!buffer) {
        (void)stop_alert(kOutOfMemoryAlert);
        // The picture already exists at this point and is held by a plain pointer, so each failing
        // exit has to dispose of it.
        Picture::dispose_picture(copy);
        return nullptr;
    }
    // Runs once, before the first composite row is read.
    if (Layers::LayersModel* model = Layers::installed_model()) model->composite_start();
    for (int r = 0; r < S->height; r += t) {
        // The last block is cut to what remains: a height of 500 with blocks of 240 gives 240, 240
        // and 20 rows. Columns are cut in the same way.
        const int n = std::min(t, S->height - r);
        for (int c = 0; c < S->width; c += t) {
            const int m = std::min(t, S->width - c);
            bool ok = CompositeBlock(S, r, c, n, m, buffer.get());
            for (int i = 0; ok && i < n; ++i) {
                uint32_t* row = buffer.get() + size_t(i) * size_t(m);
                // Only the top byte changes, so 0x80123456 becomes 0xff123456. The colour stays as
                // it was read and is not blended with the paper here.
                for (int k = 0; k < m; ++k) row[k] |= 0xff000000u;
                // Rows lie m pixels apart, matching how CompositeBlock packed them, also in a
                // narrow last block.
                ok = tile_store::put_row(copy->pixel_db.get(), r + i, c, m, row);
            }
            if (!ok) {
                (void)stop_alert(kOutOfMemoryAlert);
                // A half-written copy is never handed out: one failed read or write discards the
                // whole picture.
                Picture::dispose_picture(copy);
                return nullptr;
            }
        }
    }
    return copy;
}

Picture::canvas* clone_copy(Picture::canvas* source, Picture::canvas* into, bool clear) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // D is the document that receives an embedded copy, S the one that is copied. Both fall back
    // to the current document, so with neither given they are the same.
    Picture::canvas* D = into ? into : Picture::canvas::GetCanvasMainBuffer();
    if (D == nullptr) return nullptr;
    Picture::CloneSourcePanel::get().disablePointToPointCloning();
    Picture::canvas* S = source ? source : Picture::canvas::GetCanvasMainBuffer();
    if (S == nullptr) return nullptr;
    // set_clone_src_cp_to_corners takes its size from this global, so the assignment must come
    // before it. The new source stays in place even when the copy below cannot be made.
    Picture::clone_source = S;
    Registered<Picture::IMediaState>::get().clone_source_changed();
    Wet::impasto_new_clone();
    set_clone_src_cp_to_corners();
    Picture::canvas* copy = make_clone_copy(S);
    if (copy == nullptr) return nullptr;
    // The choice hangs on source, not on into: a source without into is embedded in the current
    // document, while into without a source still leads to a new window.
    if (source != nullptr) {
        EmbedCloneSourceFromCanvas(*D, copy);
        // The embedded image keeps its own pixels; the clone source stays
        // the one the document now shows.
        if (Picture::clone_source == copy) Picture::clone_source = D->clone_picture;
        // The global was moved off the copy just above, because it would otherwise point at a
        // disposed picture.
        Picture::dispose_picture(copy);
        return D;
    }
    // The copy is disposed of here only when no window could be made; after success the document
    // lives on and is returned.
    if (!Document::make_edit_window(copy, nullptr, true)) {
        Picture::dispose_picture(copy);
        return nullptr;
    }
    EmbedCloneSourceFromSelf(*copy, true, clear);
    // Comes after the embedding, so that the panel is brought in line with a document that already
    // has its clone source.
    Picture::CloneSourcePanel::get().updateToBuffer(*copy);
    return copy;
}

void quick_clone(bool tracing, bool switch_brush, bool colour, bool close, bool record, bool apply, Picture::canvas* source,
                 Picture::canvas* destination) {
    const uint8_t o = quick_clone_options();
    // Clearing needs both apply and no explicit source, so plain Clone keeps its pixels whatever
    // the preference says.
    const bool clear = source == nullptr && apply && (o & kQuickCloneClear) != 0;
    // Must be read before clone_copy, which makes the new document current; read later, it would
    // name the clone and close would shut the wrong one.
    Picture::canvas* cloned = destination ? destination : Picture::canvas::GetCanvasMainBuffer();
    // Leaving here on failure also keeps the original from being closed when there is no clone to
    // replace it.
    if (clone_copy(source, destination, clear) == nullptr) return;
    if (apply) {
        ApplyOptions(tracing, switch_brush, colour);
        if (close && cloned != nullptr) {
            // Closing a document can change which one is current, so the clone is remembered first
            // and brought back afterwards.
            Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
            (void)Document::close_document(cloned, true);
            if (made != nullptr) Document::goto_buffer(made);
        }
    }
    // The recorded values are those of the preferences, not the tracing, switch_brush and colour
    // arguments.
    if (record) RecordQuickClone(o);
}

// Without a source the destination is ignored and the current document is cloned into its own
// window. With one, the copy is embedded in destination, or in the current document when that is
// null.
void CloneUsingCanvas(Picture::canvas* source, Picture::canvas* destination) {
    if (source == nullptr) {
        if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
        (void)clone_copy(nullptr, nullptr, false);
        return;
    }
    (void)clone_copy(source, destination, false);
}

bool clone_into_opened(const std::string* path) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // May be null when no document is open; the corner call below then forgets the points instead
    // of placing them.
    Picture::clone_source = Picture::canvas::GetCanvasMainBuffer();
    Registered<Picture::IMediaState>::get().clone_source_changed();
    Wet::impasto_new_clone();
    set_clone_src_cp_to_corners();
    clone_session().clone_movie = false;
    // Done while the old document is still current, since the open below changes that.
    if (Document::is_tracing_paper_on()) (void)Document::toggle_tracing_paper(false, false);
    // The open itself is not recorded: the clone line says it.
    const bool was = temp_suspend_broadcasting();
    const bool opened = CloneDocumentShell::get().open_document(path);
    // Resumes before the result is tested, so a failed or cancelled open does not leave
    // broadcasting suspended, and before the clone_open line is recorded.
    temp_resume_broadcasting(was);
    if (!opened) return false;
    RecordCloneOpen(Picture::canvas::GetCanvasMainBuffer());
    return true;
}

// The extension goes first, so photo.tif is named from photo. Without a document the bare base is
// the result, as there are no embedded images to name it against.
void create_clone_filename(Picture::canvas* doc, const TKvoStringUTF8& name, TKvoStringUTF8& result) {
    TKvoStringUTF8 base = name;
    base.RemoveExtension();
    if (doc == nullptr) {
        result = base;
        return;
    }
    result = Picture::create_clone_filename(*doc, base);
}

// ---- script lines

bool proc_clone(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(
        Script::BareLine(kCloneToken, "clone"),
        [] {
            // A line replayed with no document open counts as handled, but makes and records
            // nothing.
            if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return true;
            quick_clone(false, false, false, false, false, false, nullptr, nullptr);
            rec_token(kCloneToken);
            return true;
        },
        request, channel, header, text);
}

// "clone_open PATH": the file opened into a new clone. A line's empty path,
// or one longer than 255 bytes, is refused as missing.
struct CloneOpenLine {
    std::string path;
};
// Built in a lambda because the refusal settings must be on the path field before it is copied
// into the descriptor.
const Script::TokenDescriptor<CloneOpenLine> kCloneOpenLine = [] {
    Script::TokenField<CloneOpenLine> path{"", &CloneOpenLine::path, {1, 255}, Script::kAnyValue, "%d",
                                           Script::PascalString(kNameLabel)};
    path.refuses_outside = true;
    path.refusal = kErrStringMissing;
    Script::TokenDescriptor<CloneOpenLine> d{kCloneOpenToken, "clone_open", {path}};
    d.lists_read = true;
    return d;
}();

bool proc_clone_open(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kCloneOpenLine,
        [](const CloneOpenLine& line) {
            if (line.path.empty()) return false;
            // A path a script names is confined to the folders the user chose.
            const std::string path = replayed_script_path(line.path, Script::ReplayPathPolicy::Use::Read);
            // An empty result means the path was not granted, and the line fails before the clone
            // source is touched.
            if (path.empty()) return false;
            (void)clone_into_opened(&path);
            // A file that does not open still counts as handled; only an empty or refused path
            // fails the line.
            return true;
        },
        request, channel, header, text);
}

bool proc_quick_clone(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The values are read, not applied: the clone is made as "clone" makes it.
    return Script::HandleToken(
        kQuickCloneLine,
        [](const QuickCloneLine&) {
            // Calling clone_copy directly leaves out the options, the closing of the source and
            // the recording that quick_clone would add.
            if (Picture::canvas::GetCanvasMainBuffer() != nullptr) (void)clone_copy(nullptr, nullptr, false);
            return true;
        },
        request, channel, header, text);
}

void AttachCloneDocuments() {
    (void)attach_command("MenuFile|Clone", &CMDClone, &CMDCloningUpdate);
    (void)attach_command("MenuFile|Quick_Clone", &CMDQuickClone, &CMDCloningUpdate);
    (void)attach_command("MenuOther|Clone_Forwarding", &CMDCloneOpen, &CMDCloningUpdate);
    (void)attach_command("MenuUnknown|UnderpaintingQuickClone", &CMDAutoPaintingQuickClone, &CMDCloningUpdate);
    (void)attach_script_handler("proc_clone", proc_clone);
    (void)attach_script_handler("proc_clone_open", proc_clone_open);
    (void)attach_script_handler("proc_quick_clone", proc_quick_clone);
}

// Attaching null under a name takes its handler away, so these names must match those in
// AttachCloneDocuments.
void DetachCloneDocuments() {
    (void)attach_script_handler("proc_clone", nullptr);
    (void)attach_script_handler("proc_clone_open", nullptr);
    (void)attach_script_handler("proc_quick_clone", nullptr);
}

} // namespace Zantiq::Orvella::AutoPaint
