// Painting the stroke preview: its canvas (a blank one or a background
// document), the sample wave and the recorded stroke, the playback through
// the program's own stroke replay with the canvas lent as the document, and
// the composited copy the panels and the preview files show.
#include "brushpanels/stroke_preview.h"

#include "brushparams/brush_parameters.h"
#include "brushparams/saved_strokes.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/media/digital_wet.h"
#include "brushdef/brush_definition.h"
#include "brushlib/current_variant.h"
#include "document/documents.h"
#include "fileio/open_dispatch.h"
#include "layers/layer_list.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "platform/classic/memory.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/resource_manager.h"
#include "rip/picture_database.h"
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "utility/kept_files.h"
#include "wet/digital_wet_commands.h"
#include "wet/liquid_ink_layer.h"
#include "wet/water_color_commands.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"
#include "wet/wet_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Zantiq::Orvella::BrushPanels {

namespace {

// The name of the blank preview canvas.
constexpr const char* kBlankCanvasName = "Stroke Preview";

bool classicDab(long dab) { return dab >= 0 && dab < 6; }
bool speckleDab(long dab) { return dab == 48 || dab == 49 || dab == 50 || dab == 52; }
bool liquidInkDab(long dab) { return (dab >= 20 && dab <= 24) || (dab >= 40 && dab <= 42); }

// The program's stroke replay state while the preview borrows it: the
// recorded stroke, the stroke driver's state, the document, the current
// resource file, and the brush fields the preview's stroke changes; every
// path out gives them back, the document first.
class BorrowedStrokeState : public BrushLib::BrushChangeScope {
public:
    BorrowedStrokeState() : mDocument(Picture::canvas::GetCanvasMainBuffer()) {
        atEnd([file = CurResFile()] { UseResFile(file); });
        atEnd([driver = std::make_shared<stroke_driver_state>(script_state().driver.state)] {
            script_state().driver.state = *driver;
        });
        atEnd([stroke = std::make_shared<recorded_stroke_state>(recorded_stroke())] { recorded_stroke() = *stroke; });
        // The preview's watercolour draws leave the document's sequence of
        // draws where it was, as a replay of the document's script finds it.
        atEnd([cursor = RandomBuffer::instance().cursor()] { RandomBuffer::instance().set_cursor(cursor); });
        atEnd([document = mDocument] {
            Picture::canvas::SetCanvasMainBuffer(document);
            // The document's own target again, chosen as a stroke chooses it.
            (void)set_drawing_buffer(Brush::ChosenBrush::get().start_stroke());
        });
    }
    Picture::canvas* document() const { return mDocument; }

private:
    Picture::canvas* mDocument;
};

// A picture plane filled with squares of two colours.
void fillCheckerboard(Picture::picture* p, Picture::picture_database& plane, uint32_t first, uint32_t second, int16_t square) {
    RIP::IPictureDatabase* db = plane.get();
    if (p == nullptr || db == nullptr || !db->IsValid() || square < 1 || p->width <= 0) return;
    std::vector<uint32_t> row(static_cast<std::size_t>(p->width));
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x)
            row[std::size_t(x)] = ((x + 1) / square) % 2 == ((y + 1) / square) % 2 ? first : second;
        if (db->pb_put(short(y), 0, short(p->width), row.data()) != RIP::PixelStatus::done) return;
    }
}

// A background's file: the user's images, else the place it has in the
// program's localised framework folder (whose file its reader finds or
// not); empty without either.
std::wstring BackgroundPath(const std::wstring& name) {
    const std::wstring relative = std::wstring(kStrokePreviewCategory) + L"/" + name;
    const std::wstring found = _AppServices()->getImagePath(relative);
    if (!found.empty()) return found;
    const std::wstring framework = _AppServices()->getLocalizedFrameworkPath();
    if (framework.empty()) return {};
    return framework + L"/Images/" + relative;
}

// The background files the previews have read: a preview paints on the file
// as it is now, and an unchanged one is not read again. A preview uses one
// background at a time; a few cover switching between brushes.
Utility::KeptFiles& BackgroundFiles() {
    static auto* const files = new Utility::KeptFiles(8);
    return *files;
}

} // namespace

bool read_stroke_resource(const uint8_t* body, std::size_t size,
                          std::vector<Utility::BrushSavePnt>& points, std::string* why) {
    points.assign(std::size_t(kStrokeResourceMostPoints), Utility::BrushSavePnt{});
    int16_t count = 0;
    std::string reason;
    if (!BrushParams::decode_stroke_record(body, size, points.data(), kStrokeResourceMostPoints, count, reason) ||
        count < 1) {
        points.clear();
        if (why) *why = reason.empty() ? "the stroke has no points" : reason;
        return false;
    }
    points.resize(std::size_t(count));
    return true;
}

std::vector<Utility::BrushSavePnt> MakeSampleStroke(int width, int height, int count) {
    count = std::max(count, 1);
    std::vector<Utility::BrushSavePnt> points(static_cast<std::size_t>(count));
    const int steps = std::max(count - 1, 1);
    float x = -0.5f * (0.8f * float(width));
    const float xStep = 0.8f * float(width) / float(steps);
    float pathAngle = -1.0471976f;
    const float pathStep = 7.330383f / float(steps);
    float pressureAngle = 0.0f;
    const float pressureStep = 3.1415927f / float(steps);
    const float amplitude = float(height) * 0.15f;
    for (int i = 0; i < count; ++i) {
        Utility::BrushSavePnt& p = points[std::size_t(i)];
        p.x = int32_t(double(x) * 65536.0 + 0.5);
        p.y = int32_t(-std::sin(double(pathAngle)) * (double(amplitude) * 65536.0) + 0.5);
        p.pressure = int32_t(std::sin(double(pressureAngle)) * 65536.0 + 0.5);
        p.tilt = 0x8000;
        p.bearing = 3277;
        p.rotation = 0;
        // The sample's clock runs a tick a point; its wheel stays at rest.
        p.time = i;
        p.wheel = 0;
        p.audio_level = -1.0f;
        x += xStep;
        pathAngle += pathStep;
        pressureAngle += pressureStep;
    }
    return points;
}

StrokePreviewPointData& StrokePreviewPointData::Instance() {
    static auto* const instance = new StrokePreviewPointData;
    return *instance;
}

void StrokePreviewPointData::InitStrokePointData(int width, int height, int count) {
    count = std::max(count, 1);
    if (int(mPoints.size()) == count) return;
    mPoints = MakeSampleStroke(width, height, count);
}

bool load_shipped_sample_stroke(const std::string& path, std::string* why) {
    ResFileRefNum file = -1;
    const ResFileRefNum before = CurResFile();
    if (OpenResourceFileAtPath(path.c_str(), fsRdPerm, &file) != noErr || file <= 0) {
        if (why) *why = "the recorded stroke's file " + path + " cannot be read";
        UseResFile(before);
        return false;
    }
    UseResFile(file);
    Handle h = Get1Resource(kStrokeResourceType, kShippedStrokeId);
    std::vector<Utility::BrushSavePnt> points;
    const bool read = h != nullptr && *h != nullptr &&
                      read_stroke_resource(reinterpret_cast<const uint8_t*>(*h), std::size_t(GetHandleSize(h)),
                                           points, why);
    if (h == nullptr && why) *why = "the file " + path + " holds no recorded stroke";
    CloseResFile(file);
    UseResFile(before);
    if (!read) return false;
    StrokePreviewPointData::Instance().TakePoints(std::move(points));
    return true;
}

StrokePreview::StrokePreview(int width, int height, float resolution, unsigned int canvasColour)
    : StrokePreview(0xFFFFFF, 0x000000, 10, width, height, resolution, canvasColour) {}

StrokePreview::StrokePreview(int checkerColourA, int checkerColourB, short checkerSize, int width, int height,
                             float resolution, unsigned int canvasColour)
    : mWidth(width), mHeight(height), mResolution(resolution), mCanvasColour(canvasColour),
      mCheckerA(checkerColourA), mCheckerB(checkerColourB), mCheckerSize(checkerSize) {
    mStartH = int16_t(width / 2);
    mStartV = int16_t(height / 2);
}

StrokePreview::~StrokePreview() { DisposeOfCanvas(); }

void StrokePreview::set_stroke(short resourceId, short resourceFile, const Point* start, bool centred, short sample) {
    mResourceId = resourceId;
    mResourceFile = resourceFile;
    if (start != nullptr) {
        mStartV = start->v;
        mStartH = start->h;
    } else {
        mStartH = int16_t(mWidth / 2);
        mStartV = int16_t(mHeight / 2);
    }
    mCentred = centred;
    mSample = sample;
}

void StrokePreview::set_stroke_start(const Point* start) {
    if (start == nullptr) return;
    mStartV = start->v;
    mStartH = start->h;
}

bool StrokePreview::load_stroke(std::vector<Utility::BrushSavePnt>& points) const {
    points.clear();
    const ResFileRefNum before = CurResFile();
    UseResFile(mResourceFile);
    Handle h = Get1Resource(kStrokeResourceType, mResourceId);
    bool read = false;
    if (h != nullptr && *h != nullptr)
        read = read_stroke_resource(reinterpret_cast<const uint8_t*>(*h), std::size_t(GetHandleSize(h)), points);
    UseResFile(before);
    return read;
}

int StrokePreview::get_stroke_number() const {
    std::vector<Utility::BrushSavePnt> points;
    return load_stroke(points) ? int(points.size()) : 0;
}

void StrokePreview::set_checkerboard(int colourA, int colourB, short size) {
    mCheckerA = colourA;
    mCheckerB = colourB;
    mCheckerSize = size;
}

void StrokePreview::set_canvas_width(int width) {
    if (width == mWidth) return;
    mWidth = width;
    DisposeOfCanvas();
}

void StrokePreview::set_canvas_height(int height) {
    if (height == mHeight) return;
    mHeight = height;
    DisposeOfCanvas();
}

void StrokePreview::set_canvas_color(unsigned int colour) {
    if (colour == mCanvasColour) return;
    mCanvasColour = colour;
    DisposeOfCanvas();
}

void StrokePreview::DisposeOfCanvas() {
    if (mCanvas == nullptr) return;
    mCanvas->changes = false;
    mCanvas->dispose_undo_redo();
    dispose_picture(mCanvas);
    mCanvas = nullptr;
}

void StrokePreview::CreateCanvas(bool fromFile, bool slowBrush) {
    DisposeOfCanvas();
    mContentPrepared = true;
    if (!fromFile) {
        mCanvas = Document::new_canvas(short(mWidth), short(mHeight), mResolution, 1, 1, mCanvasColour,
                                       kBlankCanvasName, false, true);
        return;
    }
    const std::wstring name = slowBrush ? Platform::String::Table::instance()->getString(kStrokePreviewCategory,
                                                                                         kSlowBrushKey)
                                        : GetFilenameForBdefStrokePreview();
    if (name.empty()) return;
    const std::wstring path = BackgroundPath(name);
    if (path.empty()) return;
    // A missing or unreadable background leaves the preview without a canvas.
    const std::string file = w_to_utf8(path);
    std::string bytes;
    if (!BackgroundFiles().read(file, bytes)) return;
    FileIO::OpenRequest request;
    FileIO::OpenOutcome opened = FileIO::open_bytes_as_document(file, bytes, request);
    mCanvas = opened.document;
    // The stroke paints into the layer the background carries for it: its
    // watercolour or liquid-ink layer, else its plain or gel layer.
    if (mCanvas != nullptr && mCanvas->selected_cruiser == nullptr) {
        Picture::cruiser* layer = Layers::find_layer(mCanvas, Picture::kCruiserWaterColor);
        if (layer == nullptr) layer = Layers::find_layer(mCanvas, Picture::kCruiserLiquidInk);
        if (layer == nullptr) layer = Layers::find_layer(mCanvas, Picture::kCruiserImage);
        if (layer != nullptr) mCanvas->set_selected_cruiser(layer);
    }
}

void StrokePreview::fill_background() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    const BrushDef::BrushDefinition& d = Brush::ChosenBrush::get().definition();
    Picture::cruiser* water = Layers::find_layer(c, Picture::kCruiserWaterColor);
    Picture::cruiser* ink = Layers::find_layer(c, Picture::kCruiserLiquidInk);
    const uint32_t a = uint32_t(mCheckerA), b = uint32_t(mCheckerB);
    if (!mContentPrepared && ink != nullptr) {
        auto* layer = dynamic_cast<Picture::picture*>(ink);
        if (layer != nullptr) {
            fillCheckerboard(layer, layer->pixel_db, a, b, mCheckerSize);
            fillCheckerboard(layer, layer->water_db, a, b, mCheckerSize);
            fillCheckerboard(layer, layer->depth_db, a, b, mCheckerSize);
        }
    } else if (!d.is_impasto_depth_only()) {
        const long dab = d.dab_type;
        const bool checker = dab == 6 || ((classicDab(dab) || speckleDab(dab)) && d.pen_type == 15) ||
                             (liquidInkDab(dab) && (d.liquid_ink_type == 7 || d.liquid_ink_type == 8));
        if (checker) fillCheckerboard(c, c->pixel_db, a, b, mCheckerSize);
    }
    if (!mContentPrepared && water != nullptr && ink == nullptr) {
        const long dab = d.dab_type;
        const bool methodDab = classicDab(dab) || speckleDab(dab);
        const bool keepsGround = ((methodDab || (dab >= 26 && dab <= 29) || (dab >= 44 && dab <= 46)) &&
                                  d.pen_type >= 25 && d.pen_type <= 29) ||
                                 (methodDab && d.pen_type == 30);
        if (!keepsGround) (void)Wet::load_background_into_water_color_layer(d, false);
    }
}

bool StrokePreview::SetupCanvasContentForPreview() {
    if (mContentPrepared) return true;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const BrushDef::BrushDefinition& d = Brush::ChosenBrush::get().definition();
    Picture::cruiser* made = nullptr;
    if (d.is_water_color_brush())
        made = water_color_layer::Create(d, c, false, false, nullptr);
    else if (liquidInkDab(d.dab_type))
        made = liquid_ink_layer::Create(c, false);
    else {
        fill_background();
        return true;
    }
    if (made == nullptr) return false;
    c->set_selected_cruiser(made);
    fill_background();
    return true;
}

void StrokePreview::playback_stroke(bool useSample, int width, int height) {
    BorrowedStrokeState borrowed;
    CreateCanvas(useSample, false);
    if (mCanvas == nullptr) return;
    Picture::canvas::SetCanvasMainBuffer(mCanvas);
    recorded_stroke_state& stroke = recorded_stroke();
    stroke.nstroke = 0;
    std::vector<Utility::BrushSavePnt> points;
    if (useSample) {
        mStartH = int16_t(width / 2);
        mStartV = int16_t(height / 2);
        mSample = 1;
        StrokePreviewPointData& sample = StrokePreviewPointData::Instance();
        sample.InitStrokePointData(width, height, 50);
        points.assign(sample.points(), sample.points() + sample.count());
    } else if (!load_stroke(points)) {
        points.clear();
    }
    const std::size_t count = std::min<std::size_t>(points.size(), kRecordedStrokeMax);
    std::copy_n(points.begin(), count, stroke.stroke_array);
    stroke.nstroke = int16_t(count);
    if (stroke.nstroke <= 0) return;
    if (!mContentPrepared && !SetupCanvasContentForPreview()) return;
    fill_background();
    // A wet brush's own layer (watercolour, liquid ink, wet oil's temporary
    // one) is found or made as a played stroke makes it.
    if (WetStrokeOutput::get().prepare_stroke() != 0) return;
    (void)set_drawing_buffer(Brush::ChosenBrush::get().start_stroke());
    // Digital watercolour paints into the target's wet plane, made first.
    Brush::prepare_digital_wet(Picture::main_drawing_picture, Brush::ChosenBrush::get().definition().pen_type);
    Brush::ChosenBrush::get().bind_methods();
    // The preview's stroke diffuses at once; the brush's own setting comes
    // back however the stroke ends.
    borrowed.atEnd([before = Brush::ChosenBrush::get().definition().delayed_diffuse] {
        change_definition_field(&BrushDef::BrushDefinition::delayed_diffuse, before);
    });
    change_definition_field(&BrushDef::BrushDefinition::delayed_diffuse, 0);
    // The lattice holds one document's wet paint at a time: the user's is
    // committed before the preview's stroke takes it.
    const bool lattice = Brush::ChosenBrush::get().definition().is_LBM_watercolor();
    if (lattice) {
        Picture::canvas::SetCanvasMainBuffer(borrowed.document());
        Wet::finish_wet_paint();
        Picture::canvas::SetCanvasMainBuffer(mCanvas);
    }
    int32_t start[2] = {int32_t(uint32_t(uint16_t(mStartH)) << 16), int32_t(uint32_t(uint16_t(mStartV)) << 16)};
    // The replay is not paced by the clock: the same brush always gives the
    // same picture, however fast the machine.
    mStrokeCompleted = play_stroke(start, mCentred, false, mSample, 0);
    // Wet paint shows at once, as at the end of a stroke in a document; the
    // lattice's paint is committed into the preview's own canvas.
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture->kind == Picture::kCruiserWaterColor)
        WetStrokeOutput::get().stroke_ended(Picture::main_drawing_picture);
    if (lattice) Wet::finish_wet_paint();
    // Digital watercolour shows through its document window; the preview has
    // none, so its wet paint is dried into the preview's pixels.
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture->digital_wet != nullptr) {
        bool ask = false;
        (void)Wet::dry_digital_wet_dialog(Picture::main_drawing_picture, ask, false);
    }
    if (!mStrokeCompleted) {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        CreateCanvas(useSample, true);
    }
}

void StrokePreview::output_preview(Platform::ImageBuffer& buffer) const {
    if (mCanvas == nullptr) return;
    // A larger background shows its middle; a smaller one its whole.
    const int width = std::min<int>(mCanvas->width, mWidth);
    const int height = std::min<int>(mCanvas->height, mHeight);
    if (width <= 0 || height <= 0) return;
    if (buffer.width != unsigned(width) || buffer.height != unsigned(height) || buffer.pixels == nullptr)
        buffer.makeBlankPicture(unsigned(width), unsigned(height));
    if (buffer.pixels == nullptr) return;
    const int left = (mCanvas->width - width) / 2;
    const int top = (mCanvas->height - height) / 2;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    layers.composite_start();
    std::vector<unsigned int> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        if (!layers.pb_get_composited(mCanvas, top + y, left, width, row.data())) std::fill(row.begin(), row.end(), 0xFFFFFFu);
        unsigned int* out = buffer.pixels + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const unsigned int w = row[std::size_t(x)];
            out[x] = 0xFF000000u | (w & 0xFF) << 16 | (w & 0xFF00) | (w >> 16 & 0xFF);
        }
    }
}

void StrokePreview::SuppressStrokePreview(bool on) { StrokePreviewPointData::Instance().changeSuppression(on); }
bool StrokePreview::Suppressed() { return StrokePreviewPointData::Instance().suppressions() > 0; }
int StrokePreview::SuppressionCount() { return StrokePreviewPointData::Instance().suppressions(); }

} // namespace Zantiq::Orvella::BrushPanels
