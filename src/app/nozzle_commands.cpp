// The nozzle commands and the program's image hose. A nozzle is held as the
// bytes of its native document file (which the library stores) and, decoded,
// as the engine's current nozzle with the grid its note gives: loading one
// reads the chosen file (bounded; a note of no grid is given one in the Load
// Nozzle dialog, which the file keeps), making one from a group lays the
// group's layers out in a new document, checking one out writes it to a temporary
// file and opens that as a new document, and the nozzle name, scale and grid
// option reach the controls through their update categories.
#include "app/nozzle_commands.h"
#include "app/shell_parts.h"

#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/paper_commands.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/nozzle_note.h"
#include "commands/command_table.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/content_services.h"
#include "content/types/nozzle_hose.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "fileio/dialog_locations.h"
#include "fileio/file_types.h"
#include "fileio/riff_document.h"
#include "platform/core/main_thread.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "fileio/frame_stack_file.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "utility/fixed.h"
#include "resample/resize_image.h"
#include "resources/alerts.h"
#include "script/nozzle_tokens.h"
#include "script/session.h"
#include "utility/file_type_table.h"
#include "utility/fileutils.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

using Content::NozzleLibrary;
using Content::NozzlePicture;

constexpr short kNozzleNameCategory = 237;
constexpr short kNozzleScaleCategory = 238;
constexpr short kNozzleGridCategory = 235;
// Stop alerts of a script's load: no file chosen, and a document that is no nozzle.
constexpr short kNoNozzleChosenAlert = 333, kNotANozzleAlert = 334;
// The hose's grid check box (a palette function) and the script parameter
// it records.
using Zantiq::Orvella::Commands::ItemNames::command_number;
constexpr short kToggleUseBrushGrid = command_number("Toggle Nozzle Use Brush Grid"),
                kUseBrushGridParameter = 55;
// Stop alert of Make Nozzle From Group: a group among the group's members.
constexpr short kGroupInNozzleGroupAlert = 352;
// The native document's four-character code.
constexpr uint32_t kNativeDocumentType = Utility::FileTypeCodeOf(FileIO::kNativeFileType);
// A nozzle name is shorter than this.
constexpr std::size_t kNozzleNameLimit = 32;

// Reads a whole file of at most `most` bytes; false when it cannot be read
// or is larger.
bool ReadBounded(const std::string& path, std::size_t most, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || std::size_t(size) > most) return false;
    bytes.resize(std::size_t(size));
    in.seekg(0);
    return bool(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The nozzle's picture size read from its document; false when the bytes
// are no readable document (the nozzle keeps no size).
bool MeasureNozzle(NozzlePicture& nozzle) {
    std::istringstream stream(std::string(nozzle.bytes.begin(), nozzle.bytes.end()), std::ios::binary);
    const FileIO::RiffReadResult read =
        FileIO::open_RIFF(stream, long(nozzle.bytes.size()), TKvoStringUTF8(), FileIO::RiffReadOptions{});
    if (!read.document) return false;
    nozzle.width = read.document->width;
    nozzle.height = read.document->height;
    FileIO::dispose_document(read.document);
    return true;
}

// The nozzle's document decoded from its bytes with the grid its note
// gives. When the note gives none, a library nozzle takes the library's grid
// as one rank of every cell. Null when the bytes are no document or no grid
// fits.
Picture::canvas* DecodeNozzle(const NozzlePicture& nozzle, Brush::NozzleGrid& grid) {
    std::istringstream stream(std::string(nozzle.bytes.begin(), nozzle.bytes.end()), std::ios::binary);
    const FileIO::RiffReadResult read =
        FileIO::open_RIFF(stream, long(nozzle.bytes.size()), TKvoStringUTF8(), FileIO::RiffReadOptions{});
    Picture::canvas* document = read.document;
    if (!document) return nullptr;
    const std::string note = document->note.IsEmpty() ? std::string() : std::string(document->note.GetUTF8());
    if (ReadNozzleNote(note, document->width, document->height, grid)) return document;
    Brush::NozzleGrid fallback;
    if (!nozzle.outsideLibrary && nozzle.columns >= 1 && nozzle.rows >= 1 &&
        int64_t(nozzle.columns) * nozzle.rows <= Brush::kMostRankItems) {
        fallback.columns = int16_t(nozzle.columns);
        fallback.rows = int16_t(nozzle.rows);
        fallback.item_width = int16_t(document->width / fallback.columns);
        fallback.item_height = int16_t(document->height / fallback.rows);
        fallback.rank_items[0] = int16_t(fallback.columns * fallback.rows);
        if (fallback.item_width >= 1 && fallback.item_height >= 1) {
            grid = fallback;
            return document;
        }
    }
    FileIO::dispose_document(document);
    return nullptr;
}

// The Load Nozzle dialog: the item size and the ranks of a nozzle picture
// of `width` x `height` whose note gives no grid, asked again until they
// fit (an item size that divides the picture, 1 to 3 ranks of 1 to 1000
// items each, a grid of enough cells); false when cancelled.
bool AskNozzleGrid(int width, int height, Brush::NozzleGrid& grid) {
    using Count = DataBinding::DataSource<unsigned int>;
    Count itemWidth{"structured_clone_item_width", unsigned(width), false};
    Count itemHeight{"structured_clone_item_height", unsigned(height), false};
    Count rank{"structured_clone_index_rank", 1u, false};
    Count ranks[3] = {{"structured_clone_rank_1_items", 1u, false},
                      {"structured_clone_rank_2_items", 1u, false},
                      {"structured_clone_rank_3_items", 1u, false}};
    constexpr unsigned kMostDialogItems = 1000;
    while (Content::LibraryDialogs().runDialog(L"Load Nozzle") == 1) {
        const unsigned w = itemWidth.getValue(), h = itemHeight.getValue(), r = rank.getValue();
        if (w < 1 || h < 1 || w > unsigned(width) || h > unsigned(height) || width % int(w) != 0 ||
            height % int(h) != 0 || r < 1 || r > 3)
            continue;
        bool counted = true;
        for (const Count& n : ranks) counted = counted && n.getValue() >= 1 && n.getValue() <= kMostDialogItems;
        if (!counted) continue;
        Brush::NozzleGrid asked;
        asked.item_width = int16_t(w);
        asked.item_height = int16_t(h);
        asked.columns = int16_t(width / int(w));
        asked.rows = int16_t(height / int(h));
        asked.index_rank = int16_t(r);
        for (unsigned k = 0; k < 3; ++k) asked.rank_items[k] = int16_t(ranks[k].getValue());
        // Only the ranks in use address cells.
        if (int64_t(asked.columns) * asked.rows < asked.addressed()) continue;
        grid = asked;
        return true;
    }
    return false;
}

// A nozzle file whose note gives no grid: the grid asked in the Load Nozzle
// dialog becomes its note, written back into the file (said when that
// fails) and into the nozzle's bytes. False when cancelled or unreadable.
bool GiveNozzleAGrid(const std::string& path, NozzlePicture& nozzle) {
    std::istringstream stream(std::string(nozzle.bytes.begin(), nozzle.bytes.end()), std::ios::binary);
    const FileIO::RiffReadResult read =
        FileIO::open_RIFF(stream, long(nozzle.bytes.size()), TKvoStringUTF8(), FileIO::RiffReadOptions{});
    Picture::canvas* document = read.document;
    if (!document) return false;
    Brush::NozzleGrid grid;
    const bool asked = AskNozzleGrid(document->width, document->height, grid);
    std::ostringstream written(std::ios::binary);
    std::string error;
    if (asked) {
        document->note.FromUTF8(NozzleNoteText(grid).c_str());
        if (!FileIO::write_RIFF(written, document, {}, error)) {
            FileIO::dispose_document(document);
            Registered<IShellReporter>::get().report("the nozzle's grid could not be kept: " +
                                                     error);
            return false;
        }
    }
    FileIO::dispose_document(document);
    if (!asked) return false;
    const std::string bytes = written.str();
    nozzle.bytes.assign(bytes.begin(), bytes.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
        Registered<IShellReporter>::get().report("the nozzle's grid could not be written into " +
                                                 path);
    return true;
}

// The grid of a nozzle made from `members` layers: the greatest divisor of
// n not above isqrt(n) rows, n / rows columns, n growing from `members`
// until the grid is no more than about three times as wide as it is high.
void NozzleGridOfMembers(int members, int& rows, int& columns) {
    const auto divisor = [](int n) {
        int d = std::max(1, int(Utility::isqrt(n)));
        while (d > 1 && n % d != 0) --d;
        return d;
    };
    int n = members, d = divisor(n);
    while (n / (d * d) >= 3) d = divisor(++n);
    rows = d;
    columns = n / d;
}

// Writes the grid of a made nozzle, `members` cells of w by h in one rank,
// into its document's note and marks the document changed and to be drawn.
void DescribeNozzleGrid(Picture::canvas* nozzle, int w, int h, int members) {
    Brush::NozzleGrid grid;
    grid.item_width = int16_t(w);
    grid.item_height = int16_t(h);
    grid.rank_items[0] = int16_t(members);
    nozzle->note.FromUTF8(NozzleNoteText(grid).c_str());
    nozzle->changes = true;
    nozzle->Invalidate();
}

// Make Nozzle From Group: the image layers of `group`, from its last member
// to its first, each centred in a cell as large as the largest of them, in
// a new document of clear pixels whose note describes the grid (counting
// every member). A group among the members is refused with its alert; a
// group of no image layers makes nothing.
void NozzleFromGroup(Picture::cruiser_group& group) {
    std::vector<Picture::layer*> images;
    int members = 0;
    for (Utility::queue* q = group.children.next; q != &group.children; q = q->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(q);
        if (member->kind == Picture::kCruiserGroup) {
            (void)stop_alert(kGroupInNozzleGroupAlert);
            return;
        }
        ++members;
        if (auto* image = dynamic_cast<Picture::layer*>(member); image != nullptr && member->kind == Picture::kCruiserImage)
            images.push_back(image);
    }
    if (images.empty()) return;
    int w = 0, h = 0;
    for (Picture::layer* image : images) {
        recompute_mask_bounds(image, false);
        w = std::max(w, image->bounds.right - image->bounds.left);
        h = std::max(h, image->bounds.bottom - image->bounds.top);
    }
    int rows = 0, columns = 0;
    NozzleGridOfMembers(members, rows, columns);
    if (w < 1 || h < 1 || int64_t(columns) * w > Picture::kMaxDocumentSide || int64_t(rows) * h > Picture::kMaxDocumentSide) {
        Registered<IShellReporter>::get().report(
            "no nozzle was made: its items would not fit in a document");
        return;
    }
    Picture::canvas* source = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas* nozzle = NewHeadlessDocument(short(columns * w), short(rows * h), std::string(), 0x00FFFFFFu);
    if (nozzle == nullptr) return;
    std::vector<unsigned int> row(size_t(columns) * size_t(w), 0xFF000000u);
    bool written = true;
    for (int y = 0; y < nozzle->height && written; ++y)
        written = tile_store::put_row(nozzle->pixel_db.get(), y, 0, nozzle->width, row.data());
    int m = 0;
    for (Utility::queue* q = group.children.prev; q != &group.children && written; q = q->prev) {
        auto* image = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(q));
        if (image == nullptr || image->kind != Picture::kCruiserImage) continue;
        const Rect b = image->bounds;
        const int bw = b.right - b.left, bh = b.bottom - b.top, cell = m++;
        if (bh <= 0 || bw <= 0) continue;
        const int top = (cell / columns) * h + (h - bh) / 2, left = (cell % columns) * w + (w - bw) / 2;
        for (int j = 0; j < bh && written; ++j)
            written = tile_store::get_row(image->pixel_db.get(), b.top - image->v + j, b.left - image->h, bw,
                                          row.data()) &&
                      tile_store::put_row(nozzle->pixel_db.get(), top + j, left, bw, row.data());
    }
    if (!written) {
        CloseHeadlessDocument(nozzle);
        if (source != nullptr) Picture::canvas::SetCanvasMainBuffer(source);
        (void)stop_alert(kOutOfMemoryAlert);
        return;
    }
    DescribeNozzleGrid(nozzle, w, h, members);
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    Registered<Picture::ILayersModel>::get().update_menus();
}

// Make Nozzle From Movie: every frame of the movie in front, in order, one
// cell each of a grid as for a group, in a new document whose note
// describes the grid. The movie is not changed (its frame in front is saved
// first, so the nozzle shows what is painted).
bool NozzleFromMovie(multiframe_file& file) {
    if (!FileIO::save_current_frame(&file)) return false;
    const int n = file.header.frame_count, w = file.header.width, h = file.header.height;
    int rows = 0, columns = 0;
    NozzleGridOfMembers(n, rows, columns);
    if (n < 1 || int64_t(columns) * w > Picture::kMaxDocumentSide || int64_t(rows) * h > Picture::kMaxDocumentSide) {
        Registered<IShellReporter>::get().report(
            "no nozzle was made: the movie's frames would not fit in a document");
        return true;
    }
    Picture::canvas* nozzle = NewHeadlessDocument(short(columns * w), short(rows * h), std::string(), 0x00FFFFFFu);
    if (nozzle == nullptr) return true;
    std::vector<unsigned int> row(size_t(columns) * size_t(w), 0xFF000000u);
    bool written = true;
    for (int y = 0; y < nozzle->height && written; ++y)
        written = tile_store::put_row(nozzle->pixel_db.get(), y, 0, nozzle->width, row.data());
    const size_t stride = file.row_bytes();
    for (int o = 0; o < n && written; ++o)
        written = FileIO::read_frame_bands(&file, o, [&](int first, int rows, uint8_t* stored) {
            for (int r = first; r < first + rows; ++r) {
                FileIO::decode_frame_row(file.header.storage, file.big_endian(), stored + size_t(r - first) * stride,
                                         row.data(), w);
                if (!tile_store::put_row(nozzle->pixel_db.get(), (o / columns) * h + r, (o % columns) * w, w, row.data()))
                    return false;
            }
            return true;
        });
    if (!written) {
        CloseHeadlessDocument(nozzle);
        (void)stop_alert(kOutOfMemoryAlert);
        return true;
    }
    DescribeNozzleGrid(nozzle, w, h, n);
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    Registered<Picture::ILayersModel>::get().update_menus();
    return true;
}

void DisposeNozzleDocument(Picture::picture* document) { FileIO::dispose_document(static_cast<Picture::canvas*>(document)); }

// The file name without its extension: the nozzle's name.
std::wstring NozzleNameOf(const std::wstring& fileName) {
    const std::size_t dot = fileName.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

// A nozzle file read (bounded) from `path`; false when it is no native
// document or too large.
bool ReadNozzleFile(const std::wstring& path, const std::wstring& fileName, NozzlePicture& nozzle) {
    const std::string utf8 = w_to_utf8(path);
    nozzle = NozzlePicture{};
    if (KindOfFile(utf8) != FileKind::Document || !ReadBounded(utf8, Content::kMostNozzleBytes, nozzle.bytes))
        return false;
    nozzle.name = NozzleNameOf(fileName);
    nozzle.fileName = fileName;
    nozzle.outsideLibrary = true;
    return true;
}

// The hose of the current brush's engine, which stamps the nozzle.
Brush::ImageHoseStore& currentHose() { return Brush::ActiveBrushOwner::get().engine().hose; }

class ProgramNozzleHose : public Content::INozzleHose {
public:
    // A nozzle whose document and grid cannot be had stays held (the library
    // keeps its bytes) but the engine has no nozzle to stamp.
    void setCurrent(NozzlePicture nozzle) override {
        const std::wstring name = nozzle.name;
        Brush::NozzleGrid grid;
        Picture::canvas* document = DecodeNozzle(nozzle, grid);
        INozzleHose::setCurrent(std::move(nozzle));
        if (!document || !currentHose().install(document, grid, &DisposeNozzleDocument)) {
            currentHose().release();
            update_text_dispatcher(kNozzleNameCategory, TKvoStringUTF8(std::wstring()), true);
            return;
        }
        update_text_dispatcher(kNozzleNameCategory, TKvoStringUTF8(name), false);
    }
    void release() override {
        INozzleHose::release();
        currentHose().release();
        update_text_dispatcher(kNozzleNameCategory, TKvoStringUTF8(std::wstring()), true);
    }
    bool open() override {
        ChosenFile chosen;
        if (!ChooseToOpen("Open Nozzle Dialog|Title", int(FileIO::DialogLocation::ImageHose), false,
                          {kNativeDocumentType}, chosen)) {
            release();
            return false;
        }
        NozzlePicture nozzle;
        const std::wstring path = chosen.folder + chosen.name;
        if (!ReadNozzleFile(path, chosen.name, nozzle)) {
            (void)AskUser(TableText("Open Nozzle Dialog|NotANozzle"), 1);
            release();
            return false;
        }
        // A note that gives no grid is asked for one, which the file keeps.
        Brush::NozzleGrid grid;
        if (Picture::canvas* described = DecodeNozzle(nozzle, grid)) {
            FileIO::dispose_document(described);
        } else if (!GiveNozzleAGrid(w_to_utf8(path), nozzle)) {
            release();
            return false;
        }
        return makeCurrent(std::move(nozzle), w_to_utf8(chosen.name),
                           [] { (void)AskUser(TableText("Open Nozzle Dialog|NotANozzle"), 1); });
    }
    bool loadNamed(const std::wstring& fileName) override {
        release();
        if (!Brush::PlainNozzleFileName(w_to_utf8(fileName))) return false;
        std::wstring folder = FileIO::FileLocation(FileIO::DialogLocation::ImageHose)->get();
        if (!folder.empty() && folder.back() != L'/') folder += L'/';
        NozzlePicture nozzle;
        std::wstring chosenName = fileName;
        bool read = !folder.empty() && ReadNozzleFile(folder + fileName, fileName, nozzle);
        while (!read) {
            ChosenFile chosen;
            if (!ChooseToOpen("Open Nozzle Dialog|Prompt", int(FileIO::DialogLocation::ImageHose), false,
                              {kNativeDocumentType}, chosen)) {
                (void)stop_alert(kNoNozzleChosenAlert);
                return false;
            }
            chosenName = chosen.name;
            read = ReadNozzleFile(chosen.folder + chosen.name, chosen.name, nozzle);
        }
        return makeCurrent(std::move(nozzle), w_to_utf8(chosenName), [] { (void)stop_alert(kNotANozzleAlert); });
    }
    bool makeFromMovie() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c != nullptr && c->frame_stack != nullptr && NozzleFromMovie(*c->frame_stack);
    }
    // The current layer as a group of the items.
    bool makeFromGroup() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        Picture::cruiser* current = c != nullptr ? c->selected_cruiser : nullptr;
        auto* group = dynamic_cast<Picture::cruiser_group*>(current);
        if (group == nullptr || current->kind != Picture::kCruiserGroup) return false;
        NozzleFromGroup(*group);
        return true;
    }
    bool useBrushGrid() const override { return currentHose().use_brush_grid(); }
    void setUseBrushGrid(bool on) override {
        currentHose().set_use_brush_grid(on);
        update_bool_dispatcher(kNozzleGridCategory, on, true);
    }
    // The nozzle's document opened from a temporary copy of its file, then
    // resized by the check-out scale; a scale the document cannot take is
    // told and the document stays at its own size.
    bool checkOut(const NozzlePicture& nozzle, int32_t scale) override {
        const std::string folder = Utility::GetTempFolderPath();
        if (folder.empty() || nozzle.bytes.empty()) return false;
        const std::string path = folder + "Orvella Nozzle " + w_to_utf8(nozzle.name) +
                                 Utility::FileTypeOfNumber(FileIO::kNativeFileType)->extension;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            if (!out.write(reinterpret_cast<const char*>(nozzle.bytes.data()), std::streamsize(nozzle.bytes.size())))
                return false;
        }
        const bool opened = OpenNativeDocument(path);
        (void)Utility::DeleteFile(TKvoStringUTF8(path), false);
        if (!opened) return false;
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (scale == 65536 || !document) return true;
        const double factor = double(scale) / 65536.0;
        const char* reason = nullptr;
        if (!Resample::resize_fits(document, factor, &reason) || !resize_image(document, factor, true)) {
            Registered<IShellReporter>::get().report(
                std::string("the nozzle was checked out at its own size: ") +
                (reason ? reason : "it could not be resized"));
            return true;
        }
        return true;
    }
    // The Nozzle Scale dialog: the scale to apply, from 1/100 to 100.
    bool scaleDialog() override {
        DataBinding::DataSource<float> shown{"nozzle-cur-scale-float", scale(), false};
        DataBinding::DataSource<float> wanted{"nozzle-new-scale-float", 1.0f, false};
        while (Content::LibraryDialogs().runDialog(L"Nozzle Scale") == 1) {
            const float v = wanted.getValue();
            if (!std::isfinite(v) || v < 0.01f || v > 100.0f) continue;
            setScale(v);
            return true;
        }
        return false;
    }
    void setScale(float scale) override {
        INozzleHose::setScale(scale);
        update_fixed_dispatcher(kNozzleScaleCategory, int(std::lround(double(scale) * 65536.0)), false);
    }

private:
    // A nozzle read from a file becomes current when its note gives a grid
    // that fits, and its load is recorded; otherwise `refuse` tells the user
    // and nothing is current.
    template <class Refuse>
    bool makeCurrent(NozzlePicture nozzle, const std::string& fileName, Refuse refuse) {
        Brush::NozzleGrid grid;
        Picture::canvas* document = DecodeNozzle(nozzle, grid);
        if (!document) {
            refuse();
            release();
            return false;
        }
        const std::wstring name = nozzle.name;
        INozzleHose::setCurrent(std::move(nozzle));
        if (!currentHose().install(document, grid, &DisposeNozzleDocument)) {
            release();
            return false;
        }
        update_text_dispatcher(kNozzleNameCategory, TKvoStringUTF8(name), false);
        rec_nozzle_load(fileName);
        return true;
    }
};

// ---- the commands

void CMDLoadNozzle(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    (void)Content::NozzleHose().open();
}

void CMDMakeNozzleFromGroup(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!Content::NozzleHose().makeFromGroup())
        Registered<IShellReporter>::get().report(
            "no nozzle was made: the current layer is no group of layers");
}

void CMDMakeNozzleFromMovie(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!Content::NozzleHose().makeFromMovie())
        Registered<IShellReporter>::get().report(
            "no nozzle was made: the document in front is no movie");
}

bool HasOutsideNozzle() {
    const NozzlePicture* nozzle = Content::NozzleHose().current();
    return nozzle && nozzle->outsideLibrary && !nozzle->bytes.empty();
}

bool CMDAddNozzleToLibraryUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && HasOutsideNozzle() && NozzleLibrary::Current() != nullptr;
}

void CMDAddNozzleToLibrary(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    NozzleLibrary* library = NozzleLibrary::Current();
    if (!HasOutsideNozzle() || !library) return;
    NozzlePicture source = *Content::NozzleHose().current();
    // The item stores the picture's size, which the nozzle panel shows.
    if ((source.width <= 0 || source.height <= 0) && !MeasureNozzle(source)) {
        Registered<IShellReporter>::get().report(
            "the nozzle's picture cannot be read, so it was not added");
        return;
    }
    DataBinding::DataSource<std::wstring> name{"new-nozzle-name", source.name, false};
    while (Content::LibraryDialogs().runDialog(L"Save Nozzle") == 1) {
        const std::wstring typed = name.getValue();
        if (typed.empty()) continue;
        if (typed.size() >= kNozzleNameLimit || !UsableFileName(typed)) {
            (void)AskUser(TableText("Save-Nozzle|WarningChar"), 1);
            continue;
        }
        auto* item = dynamic_cast<Content::DBLibraryItem*>(library->GetItem(typed));
        if (item) {
            if (AskUser(TableText("Save-Nozzle|WarningReplace"), 5) == 2) return;
        } else {
            item = dynamic_cast<Content::DBLibraryItem*>(
                library->AddNewItem(typed, L"AddedItems." + library->getDefaultExt()));
        }
        if (!item || !Content::SavePictureToNozzle(*item, source))
            Registered<IShellReporter>::get().report("the nozzle " + w_to_utf8(typed) +
                                                     " could not be saved");
        return;
    }
}

// The check-out scale dialog: true with the hose's check-out scale set when
// the user confirmed a scale from 1 to 10,000 per cent.
bool CheckOutScaleDialog() {
    Content::INozzleHose& hose = Content::NozzleHose();
    DataBinding::DataSource<float> percent{"check-out-nozzle-float", float(hose.checkOutScale()) * 100.0f / 65536.0f,
                                           false};
    while (Content::LibraryDialogs().runDialog(L"Check Out Nozzle") == 1) {
        const float v = percent.getValue();
        if (!std::isfinite(v) || v < 1.0f || v > 10000.0f) {
            (void)AskUser(TableText("Check-Out-Nozzle|Warning"), 1);
            continue;
        }
        hose.setCheckOutScale(int32_t(double(v) / 100.0 * 65536.0 + 0.5));
        return true;
    }
    return false;
}

void CMDCheckOutNozzle(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!CheckOutScaleDialog()) return;
    NozzleLibrary* library = NozzleLibrary::Current();
    auto* nozzle = library ? dynamic_cast<Content::DBLibraryItem*>(library->GetSelected(false)) : nullptr;
    if (nozzle && !Content::CheckOutNozzle(*nozzle))
        Registered<IShellReporter>::get().report("the nozzle " + w_to_utf8(nozzle->GetKey()) +
                                                 " could not be checked out");
}

void CMDSetNozzleScale(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    (void)Content::NozzleHose().scaleDialog();
}

void CMDOpenNozzleLibrary(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    ChosenFile chosen;
    if (!ChooseToOpen("Open Library Dialog|Title-Nozzle", int(FileIO::DialogLocation::Nozzles), true, {}, chosen))
        return;
    if (!UsableFileName(chosen.name)) return;
    const NozzleLibrary probe;
    const std::wstring from = chosen.folder + chosen.name + L"/";
    const std::wstring to = probe.GetDefaultWritePath() + chosen.name + L"/";
    if (from != to && !Utility::CopyFolder(TKvoStringUTF8(from), TKvoStringUTF8(to))) {
        std::wstring text = TableText("Paper Commands|CopyFailed");
        if (const std::size_t at = text.find(L"{1}"); at != std::wstring::npos) text.replace(at, 3, chosen.name);
        (void)AskUser(text, 1);
        return;
    }
    NozzleLibrary* library = NozzleLibrary::Open(chosen.name);
    if (library && library->ItemCount() > 0) (void)library->MakeCurrentAndSelectItem();
}

bool NozzleLibraryUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && NozzleLibrary::Current() != nullptr;
}

const CommandRow kNozzleCommands[] = {
    {"MenuNozzlesPal|Load_Nozzle", &CMDLoadNozzle, nullptr},
    {"MenuNozzlesPal|MakeNozzleFromGroup", &CMDMakeNozzleFromGroup, &CMDNoDocumentUpdate},
    {"MenuNozzlesPal|MakeNozzleFromMovie", &CMDMakeNozzleFromMovie, nullptr},
    {"MenuNozzlesPal|AddNozzleToLibrary", &CMDAddNozzleToLibrary, &CMDAddNozzleToLibraryUpdate},
    {"MenuNozzlesPal|Check_Out_Nozzle", &CMDCheckOutNozzle, &NozzleLibraryUpdate},
    {"MenuNozzlesPal|Set_Nozzle_Scale", &CMDSetNozzleScale, nullptr},
    {"MenuNozzlesPal|OpenLibrary", &CMDOpenNozzleLibrary, nullptr},
};

} // namespace

void AttachNozzleCommands() {
    ProgramNozzleHose& hose = TheShellParts().held<ProgramNozzleHose>();
    Registered<Content::INozzleHose>::set(&hose);
    // The hose's grid check box: the option, recorded as its parameter.
    Commands::PaletteActions::instance().attach(kToggleUseBrushGrid, [](const Commands::PaletteCall& call) {
        Content::NozzleHose().setUseBrushGrid(call.on);
        rec_short_parameter_change(kUseBrushGridParameter, call.on ? 1 : 0);
    });
    attach_commands(kNozzleCommands);
}

} // namespace Zantiq::Orvella::App
