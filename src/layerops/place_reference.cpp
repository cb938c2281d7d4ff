// Placing an image as a reference layer, and the "place" script line.
#include "layerops/place_reference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fileio/file_types.h"
#include "fileio/open_dispatch.h"
#include "fileio/riff_document.h"
#include "formats/foreign_files.h"
#include "layerops/layer_operation.h"
#include "layerops/reference_layers.h"
#include "layerops/transform_line_fields.h"
#include "layers/duplicate_layers.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_masks.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/replay_paths.h"
#include "script/token_descriptor.h"
#include "tools/tool_numbers.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

namespace S = Script;

// Reads an image file into a detached layer and makes that layer the source of a new reference
// layer on the main canvas. read_place_source makes the source, flattening a native document or
// decoding a foreign picture; do_place takes it over, links the reference into the canvas in one
// undo step and can record the place line. A played line runs the same two calls and then records
// itself. PlaceOutline holds position and size while they are being chosen and hands them on as a
// ref_trans. In the source's pixel words the top byte is transparency, 0 for opaque.
constexpr short kPlaceUndo = 179;
constexpr short kPlaceAdjusterTool = 2;

// The values of a place line: the transform and, in the token before it,
// the retain and pyramid words; the path (script-encoded) last in the token
// and first in the text.
struct PlaceLine : Picture::ref_trans {
    int16_t retain_mask = 0;
    int16_t pyramid = 0;
    std::string path;
};

// Fields stand in token order, and the numbers used further down refer to it: 0 is retain_mask, 1
// pyramid, 2 to 13 the transform and 14 the path. A field added or moved means renumbering them.
S::TokenDescriptor<PlaceLine> PlaceDescriptor() {
    using L = PlaceLine;
    // A path block holds at most 255 characters; a longer one is refused,
    // never cut to another file's name.
    S::TokenField<L> path{"", &L::path, {1, 255}, {1, 255}};
    path.refuses_outside = true;
    path.list = S::PascalString(93);
    S::TokenDescriptor<L> d{kPlaceToken,
                            "place",
                            {S::TokenField<L>{"retain_mask", &L::retain_mask, {0, 1}},
                             S::TokenField<L>{"pyramid", &L::pyramid, {-32768, 32767}}}};
    for (const S::TokenField<L>& number : TransformNumberFields<L>()) d.fields.push_back(number);
    d.fields.push_back(path);
    d.fields[6].continued = "place2";
    d.fields[10].continued = "place3";
    d.text_order = {14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    d.length_check = S::LengthCheck::kAtLeast;
    d.values_fill = true;
    return d;
}
const auto kPlaceLine = PlaceDescriptor();

int32_t PlaceTrunc(double v) {
    // A NaN differs from itself; clamp would let it through to the cast, so it becomes 0 here.
    if (!(v == v)) return 0;
    return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The database of an image's first channel, or null when it has none.
RIP::IPictureDatabase* FirstChannel(Picture::canvas* image) {
    if (image->user_masks.next == nullptr || emptyqueue(&image->user_masks)) return nullptr;
    Picture::IChannels& channels = Registered<Picture::IChannels>::get();
    Picture::picture_database* db =
        channels.mask_database(channels.user_mask_from_link(image->user_masks.next));
    return db != nullptr && db->valid() ? db->get() : nullptr;
}

// The image's one image layer, when that is all it shows over its hidden
// own picture; it then keeps its own transparency.
Picture::layer* LoneLayerOverHidden(Picture::canvas* image) {
    if ((image->flags & Picture::kCruiserHidden) == 0 || emptyqueue(&image->children) ||
        image->children.next->next != &image->children)
        return nullptr;
    auto* only = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(image->children.next));
    return only != nullptr && only->kind == Picture::kCruiserImage && only->pixel_db.valid() ? only : nullptr;
}

// The image flattened into a layer made from it: each word the colour the
// image shows, its mask byte the transparency a placement that retains it
// keeps (the first channel, selected parts showing; else a lone layer's own
// over a hidden picture; else opaque).
Picture::layer* FlattenPlacedImage(Picture::canvas* image) {
    Picture::layer* into = Layers::create_layer_from_canvas(image);
    if (into == nullptr) return nullptr;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    const size_t width = size_t(std::max<int>(image->width, 1));
    std::vector<unsigned int> row(width);
    std::vector<uint8_t> channel(width);
    RIP::IPictureDatabase* first = FirstChannel(image);
    Picture::layer* lone = first == nullptr ? LoneLayerOverHidden(image) : nullptr;
    const bool composite = !emptyqueue(&image->children) || image->depth_db.valid();
    if (composite) model.composite_start();
    bool ok = true;
    for (int y = 0; ok && y < image->height; ++y) {
        // Rows run in document coordinates, so the layer's offset is taken off: with lone->v at
        // 10, document row 12 is its row 2. The lone layer's words keep their top bytes, which the
        // loop below leaves alone.
        ok = lone != nullptr
                 ? tile_store::get_row_extended(lone->pixel_db.get(), y - lone->v, -lone->h,
                                                image->width, row.data())
             : composite ? model.pb_get_composited(image, y, 0, image->width, row.data())
                         : tile_store::get_row(image->pixel_db.get(), y, 0, image->width,
                                               row.data());
        if (ok && first != nullptr)
            ok = first->pb_get_mask_packed(short(y), 0, short(image->width), channel.data(),
                                           false) == RIP::PixelStatus::done;
        for (int x = 0; ok && lone == nullptr && x < image->width; ++x) {
            // A channel byte counts the opposite way to the top byte: 255 becomes transparency 0,
            // and 0 becomes 255.
            const uint32_t transparency = first != nullptr ? 255u - channel[size_t(x)] : 0u;
            row[size_t(x)] = (row[size_t(x)] & 0x00FFFFFFu) | transparency << 24;
        }
        ok = ok && tile_store::put_row(into->pixel_db.get(), y - into->v, -into->h, image->width,
                                       row.data());
    }
    if (!ok) {
        dispose_cruiser(into);
        return nullptr;
    }
    // The composite already shows the image's impasto: the source keeps no
    // depth of its own.
    into->depth_db.dispose();
    return into;
}

// Every pixel of the source made opaque (a placement that keeps no
// transparency).
bool MakeOpaque(Picture::layer* source) {
    const Rect& b = source->bounds;
    const int width = b.right - b.left;
    if (width <= 0) return true;
    std::vector<unsigned int> row(static_cast<size_t>(width));
    for (int y = b.top; y < b.bottom; ++y) {
        if (!tile_store::get_row(source->pixel_db.get(), y - source->v, b.left - source->h, width,
                                 row.data()))
            return false;
        // Clears the top byte and keeps the 24 colour bits.
        for (unsigned int& v : row)
            v &= 0x00FFFFFFu;
        if (!tile_store::put_row(source->pixel_db.get(), y - source->v, b.left - source->h, width,
                                 row.data()))
            return false;
    }
    return true;
}

std::string PlacedName(const Picture::layer* source) {
    std::string name = source->name.GetUTF8() != nullptr ? source->name.GetUTF8() : "";
    // Cut by characters, not bytes, so that no character is split.
    size_t characters = 0;
    // A UTF-8 byte of the form 10xxxxxx continues a character, so just the first bytes are
    // counted. The cut falls where character 33 would start: a name of 40 two-byte letters is
    // resized to 64 bytes, and one of 32 characters is left whole.
    for (size_t i = 0; i < name.size(); ++i) {
        if ((uint8_t(name[i]) & 0xC0) == 0x80) continue;
        if (characters == kPlacedNameLimit) {
            name.resize(i);
            break;
        }
        ++characters;
    }
    return name;
}

// A native document flattened into a layer of its size.
Picture::layer* SourceOfDocument(Picture::canvas* image) {
    // The document is disposed of below whether or not the flattening worked, so a caller must not
    // use the image afterwards.
    Picture::layer* source = FlattenPlacedImage(image);
    FileIO::dispose_document(image);
    return source;
}

// A foreign picture read straight into a layer of its size, its own
// transparency in the mask bytes (0 opaque).
// The placed picture's colours into the target document's profile, as
// colour management decides (asking when `interactive`); false when the
// place is to be abandoned.
bool PlacedColour(Picture::layer* source, uint32_t width, uint32_t height, const std::vector<uint8_t>& icc,
                  const std::string& path, bool interactive, std::string& error) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Picture::ICMTransform* convert = nullptr;
    if (!Registered<Picture::IDocumentParts>::get().placing_picture_colour(
            Picture::canvas::GetCanvasMainBuffer(), icc.empty() ? nullptr : icc.data(),
            (unsigned long)icc.size(), std::wstring(TKvoStringUTF8(name.c_str())), interactive,
            &convert)) {
        error = "its colour profile question was cancelled";
        return false;
    }
    if (convert == nullptr) return true;
    std::vector<unsigned int> row(width);
    bool ok = true;
    for (uint32_t y = 0; ok && y < height; ++y) {
        ok = tile_store::get_row(source->pixel_db.get(), int(y), 0, int(width), row.data());
        if (!ok) break;
        convert->applyRows(row.data(), size_t(width) * 4, width, 1);
        ok = tile_store::put_rows(source->pixel_db.get(), int(y), 0, 1, int(width), row.data());
    }
    convert->release();
    if (!ok) error = "there is not enough memory";
    return ok;
}

// Works through two callbacks that share source, width and height: makeRoom creates the layer once
// the size is known, and takeRows fills it band by band. The layer belongs to this function until
// it is returned, so the failing paths dispose of it.
Picture::layer* SourceOfPicture(const std::string& path, std::string& error, bool interactive) {
    Picture::layer* source = nullptr;
    uint32_t width = 0, height = 0;
    Formats::ReadLimits limits;
    limits.maxSide = Picture::kMaxDocumentSide;
    limits.makeRoom = [&](uint64_t w, uint64_t h, uint64_t) {
        // A second request for room is refused, since it would replace the layer already made.
        if (source != nullptr || w < 1 || h < 1 || w > uint64_t(Picture::kMaxDocumentSide) ||
            h > uint64_t(Picture::kMaxDocumentSide))
            return false;
        source = Picture::make_picture_scrap(short(h), short(w), 0xFF000000u, false);
        width = uint32_t(w), height = uint32_t(h);
        return source != nullptr;
    };
    std::vector<unsigned int> words;
    limits.takeRows = [&](uint32_t top, uint32_t rows, uint32_t w, const uint8_t* rgba) {
        // Bands must have the full width and lie inside the picture. Comparing rows with height -
        // top, once top is checked, avoids a sum that could wrap: at height 100, 20 rows from 90
        // are refused because 20 > 10.
        if (source == nullptr || w != width || top > height || rows > height - top) return false;
        words.resize(size_t(rows) * width);
        // The colour shown over white paper; the file's alpha is the
        // transparency a placement that retains it keeps.
        for (unsigned int& word : words) {
            // Adding 127 before the division by 255 rounds to the nearest. Black at alpha 128
            // gives (0 + 255 * 127 + 127) / 255 = 127 for each colour and transparency 255 - 128 =
            // 127, so the word is 0x7F7F7F7F. Red is shifted in first and ends in the highest
            // colour byte.
            const unsigned a = rgba[3];
            uint32_t colour = 0;
            for (int k = 0; k < 3; ++k)
                colour = colour << 8 | (rgba[k] * a + 255 * (255 - a) + 127) / 255;
            word = uint32_t(255 - a) << 24 | colour;
            rgba += 4;
        }
        return tile_store::put_rows(source->pixel_db.get(), int(top), 0, int(rows), int(width),
                                    words.data());
    };
    const Formats::ReadResult read = Formats::ReadPictureFile(path, limits);
    if (!read.ok) {
        error = read.error.empty() ? "it is no picture this program reads" : read.error;
        if (source != nullptr) dispose_cruiser(source);
        return nullptr;
    }
    if (source == nullptr) return nullptr;
    if (!PlacedColour(source, width, height, read.picture.iccProfile, path, interactive, error)) {
        dispose_cruiser(source);
        return nullptr;
    }
    source->kind = Picture::kCruiserImage;
    source->is_floating = true;
    source->bounds = Rect{0, 0, int16_t(height), int16_t(width)};
    return source;
}

} // namespace

// A file of no recognised type goes to the picture reader too, which gives its own reason. The
// interactive flag reaches that branch alone; opening a native document does not receive it.
Picture::layer* read_place_source(const std::string& path, std::string& error, bool interactive) {
    std::string ignored;
    const FileIO::FileType* type = FileIO::file_type_of(path, ignored);
    Picture::layer* source = nullptr;
    if (type != nullptr && type->number == FileIO::kNativeFileType) {
        FileIO::OpenOutcome opened =
            FileIO::open_and_read_buffer(path, FileIO::OpenRequest{true, true, false, nullptr});
        if (opened.document == nullptr) {
            error = opened.error.empty() ? "the document cannot be read" : opened.error;
            return nullptr;
        }
        source = SourceOfDocument(opened.document);
        if (source == nullptr) error = "there is not enough memory";
    } else {
        source = SourceOfPicture(path, error, interactive);
    }
    if (source == nullptr) return nullptr;
    const size_t slash = path.find_last_of('/');
    source->name =
        TKvoStringUTF8((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    source->opacity = 0xFFFF;
    source->composite_method = 0;
    return source;
}

// The reason has to be a clause without a full stop, since it is set between a colon and the
// closing stop, as in "could not be placed: there is not enough memory."
void tell_unplaced(const std::string& path, const std::string& why) {
    ::error(("The file " + path + " could not be placed: " + why + ".").c_str());
}

namespace {

bool PlayPlace(const PlaceLine& line) {
    // A played path is confined to the folders the user chose (refused and
    // said otherwise); a file that is not there or cannot be read fails the
    // line, and nothing is recorded.
    const std::string path = replayed_script_path(line.path, S::ReplayPathPolicy::Use::Read);
    if (path.empty()) return false;
    std::string why;
    Picture::layer* source = read_place_source(path, why);
    if (source == nullptr) {
        tell_unplaced(path, why);
        return false;
    }
    const Picture::ref_trans& t = line;
    // do_place takes over the source even when it fails, so nothing is disposed of here. It is
    // told not to record, because the line is recorded below with the transform as it was played.
    if (do_place(t, source, line.retain_mask != 0, path, false) == nullptr) return false;
    rec_place(path, t, line.retain_mask != 0);
    return true;
}

} // namespace

// The matrix holds scales alone; its xy and yx parts stay 0. A 200 x 100 image at size 100 x 50
// centred on (300, 200) gets the corner (250, 175) in 16.16, forwards_xx = 100 / 200 * 65536 =
// 32768 and backwards_xx = 131072. The corner must lie within -32768 to 32767 for the product to
// fit 32 bits.
Picture::ref_trans placement_transform(int width, int height, double centre_x, double centre_y,
                              double size_w, double size_h) {
    Picture::ref_trans t{};
    t.dest_x = PlaceTrunc(centre_x - size_w * 0.5) * 65536;
    t.dest_y = PlaceTrunc(centre_y - 0.5 * size_h) * 65536;
    if (width > 0)
        t.forwards_xx =
            PlaceTrunc(std::trunc(size_w) * 65536.0 / (double(width) * 65536.0) * 65536.0);
    if (height > 0)
        t.forwards_yy =
            PlaceTrunc(std::trunc(size_h) * 65536.0 / (double(height) * 65536.0) * 65536.0);
    // A size below one pixel is cut to 0 and gives a scale of 0, which has no inverse; the
    // backward part then stays 0 instead of dividing by it.
    if (t.forwards_xx != 0) t.backwards_xx = PlaceTrunc(65536.0 / t.forwards_xx * 65536.0);
    if (t.forwards_yy != 0) t.backwards_yy = PlaceTrunc(65536.0 / t.forwards_yy * 65536.0);
    return t;
}

// Image sides are raised to at least 1 because dragTo divides by them. Adding 0.5 before the cut
// rounds the 16.16 scale to the nearest: 0.45 gives 29491.2 and is kept as 29491.
PlaceOutline::PlaceOutline(int imageWidth, int imageHeight, int docWidth, int docHeight)
    : mImageWidth(std::max(imageWidth, 1)), mImageHeight(std::max(imageHeight, 1)) {
    double scale = 1;
    first_placement_size(mImageWidth, mImageHeight, docWidth, docHeight, mWidth, mHeight, scale);
    mCentreX = docWidth / 2.0;
    mCentreY = docHeight / 2.0;
    mHorizontal = mVertical = PlaceTrunc(scale * 65536.0 + 0.5);
}

Rect PlaceOutline::documentRect() const {
    // Left and top are cut the same way as in placement_transform, so outline and transform agree
    // on the corner. The far sides are measured from the cut corner: centre 100 and width 25 run
    // from 87 to 112.
    const int left = PlaceTrunc(mCentreX - mWidth * 0.5), top = PlaceTrunc(mCentreY - 0.5 * mHeight);
    const int right = PlaceTrunc(left + mWidth), bottom = PlaceTrunc(top + mHeight);
    auto side = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return Rect{side(top), side(left), side(bottom), side(right)};
}

void PlaceOutline::moveTo(double x, double y) {
    mCentreX = x;
    mCentreY = y;
}

// The size comes from the image's own sides, not from the present outline, so repeated calls do
// not add up: 32768 on an image 400 wide gives 200.
void PlaceOutline::setScales(int32_t horizontal, int32_t vertical) {
    mHorizontal = horizontal;
    mVertical = vertical;
    mWidth = horizontal / 65536.0 * mImageWidth;
    mHeight = vertical / 65536.0 * mImageHeight;
}

void PlaceOutline::press(int windowX, int windowY) {
    mPressed = true;
    mDragged = false;
    mPressX = windowX;
    mPressY = windowY;
}

bool PlaceOutline::dragTo(int windowX, int windowY, bool keepAspect, double docPerWindowPixel) {
    if (!mPressed) return false;
    // Distances run from the press point and not from the last move, so moving back makes the
    // outline smaller again.
    const double dx = std::fabs(double(windowX) - mPressX), dy = std::fabs(double(windowY) - mPressY);
    if (!mDragged) {
        // A move of (6, 8) is exactly 10 and still no drag. Once the limit has been passed it is
        // not tested again, so a pointer returning close to the press point keeps sizing.
        if (std::sqrt(dx * dx + dy * dy) <= 10.0) return false;
        mDragged = true;
    }
    // The + 1 leaves one window pixel even at distance 0. An image 100 wide with dx 50 gets sx =
    // 101 / 100 = 1.01, and at 2 document pixels per window pixel a width of 202. With keepAspect,
    // dx 50 against dy 20 gives both axes 1.01; equal distances go by the height.
    double sx = (2 * dx + 1) / mImageWidth, sy = (2 * dy + 1) / mImageHeight;
    if (keepAspect) sx = sy = (2 * std::max(dx, dy) + 1) / (dx > dy ? mImageWidth : mImageHeight);
    sx *= docPerWindowPixel;
    sy *= docPerWindowPixel;
    mWidth = mImageWidth * sx;
    mHeight = mImageHeight * sy;
    mHorizontal = PlaceTrunc(sx * 65536.0 + 0.5);
    mVertical = PlaceTrunc(sy * 65536.0 + 0.5);
    return true;
}

bool PlaceOutline::release() {
    // Worked out before the flags are cleared; a release without a press is no click.
    const bool click = mPressed && !mDragged;
    mPressed = mDragged = false;
    return click;
}

Picture::ref_trans PlaceOutline::transform() const {
    return placement_transform(mImageWidth, mImageHeight, mCentreX, mCentreY, mWidth, mHeight);
}

void first_placement_size(int width, int height, int doc_width, int doc_height, double& size_w,
                          double& size_h, double& scale) {
    size_w = width;
    size_h = height;
    scale = 1.0;
    if (doc_width <= 0 || doc_height <= 0 || (width <= doc_width && height <= doc_height)) return;
    // A 2000 x 1000 image on a 1000 x 1000 document has ratios 2 and 1, so the scale is 0.9 / 2 =
    // 0.45 and the size 900 x 450.
    scale = 0.9 / std::max(double(width) / doc_width, double(height) / doc_height);
    size_w = width * scale;
    size_h = height * scale;
}

Picture::layer* do_place(const Picture::ref_trans& t, Picture::layer* source, bool retain, const std::string& path,
                bool record) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (source == nullptr) return nullptr;
    // The pixels are made opaque before the reference is created from them. On failure some rows
    // may already be changed, so the source is disposed of rather than given back.
    if (!retain && !MakeOpaque(source)) {
        dispose_cruiser(source);
        if (c != nullptr) stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    // Without a canvas there is nothing to place on: the source is still disposed of, but no
    // memory alert is shown.
    Picture::layer* ref = c != nullptr ? create_reference(source, t, retain) : nullptr;
    if (ref == nullptr) {
        dispose_cruiser(source);
        if (c != nullptr) stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    // The reference is the source's one holder from here on.
    if (!init_operations_undo(kPlaceUndo, c)) {
        dispose_cruiser(ref);
        return nullptr;
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    if (c->selected_cruiser != nullptr && GetCruiserType(c->selected_cruiser) == 9)
        Registered<Picture::ISelections>::get().drop_all(c, false, false);
    ref->name = TKvoStringUTF8(PlacedName(source).c_str());
    ref->mask_protect = true;
    // children.prev is the last link, so the reference goes in at the end of the queue, which is
    // the top of the layers. It is linked before add_undo_insert records it.
    insqueue(c->children.prev, &ref->link);
    ref->in_group = false;
    add_undo_insert(ref, nullptr, c);
    Picture::done_with_undo();
    ref->composite_method = 0;
    ref->depth_method = 0;
    ref->opacity = 0xFFFF;
    ref->feathered = false;
    ref->feather = 0;
    model.RunCreateRawLayer(c, ref);
    ref->selected = true;
    model.set_floating_picture(c, ref, true, false);
    c->floating_flag2 = true;
    c->floating_flag1 = false;
    Rect area = ref->bounds;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &area);
    c->changes = true;
    // Records the transform the layer holds, not the one that was asked for.
    if (record) rec_place(path, ref->reference_transform, retain);
    (void)Tools::set_tool(kPlaceAdjusterTool);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    return ref;
}

void rec_place(const std::string& path, const Picture::ref_trans& t, bool retain) {
    const std::string encoded = pathname_to_script_encoded_path(path);
    // A path that cannot be encoded, or is longer than the 255 the descriptor accepts, leaves no
    // line at all rather than one that playback would refuse.
    if (encoded.empty() || encoded.size() > 255) return;
    PlaceLine line;
    line.retain_mask = int16_t(retain ? 1 : 0);
    // Assigns through the base, so the transform is copied and the line's own members stay as they
    // are.
    static_cast<Picture::ref_trans&>(line) = t;
    line.path = encoded;
    S::PutToken(kPlaceLine, nullptr, line);
}

bool proc_place(short request, session_channel* channel, token_header* header, char** text, bool) {
    return S::HandleToken(kPlaceLine, &PlayPlace, request, channel, header, text);
}

void attach_place_handlers() {
    attach_script_handler("proc_place", proc_place);
}

} // namespace Zantiq::Orvella::LayerOps
