/*
 * Carries decoded records through an open document: the make and set methods move a record into a
 * kept_* object, and the record methods copy it out again for saving. The link between the two is
 * a dynamic_cast, so an item of another class has no record here and the call answers false.
 * Masks, channels and path selections have no such object; for those the methods succeed at most
 * when there is nothing to carry, and otherwise fail with a reason meant for the user.
 */
#include "fileio/native_content.h"

#include "fileio/riff_parts.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::FileIO {

namespace {

std::string named(const Picture::cruiser& item) { return "\"" + utf8(item.name) + "\""; }

} // namespace

bool INativeShapes::shape_record(Picture::cruiser& item, ShapeRecord& record, std::string& error) {
    if (auto* kept = dynamic_cast<kept_shape*>(&item)) {
        // The record is copied, not moved, so the same shape can be stored again later.
        record = kept->record;
        return true;
    }
    error = "the shape " + named(item) + " has no record this program can store";
    return false;
}

Picture::cruiser* INativeShapes::make_shape(Picture::canvas&, ShapeRecord&& record, std::string&) {
    auto* s = new kept_shape;
    // The name and the point count must be taken before the record is moved into the shape below.
    // ShapeRecord::name gives at most 37 bytes, so the length fits the leading Pascal byte and the
    // text fits the buffer.
    const std::string name = record.name();
    unsigned char pascal[256] = {uint8_t(name.size())};
    std::copy(name.begin(), name.end(), pascal + 1);
    s->name.FromPPtr(pascal);
    s->point_count = int16_t(record.point_count());
    s->record = std::move(record);
    return s;
}

bool INativeText::text_record(Picture::cruiser& item, TextRecord& record, std::string& error) {
    if (auto* kept = dynamic_cast<kept_text*>(&item)) {
        record = kept->record;
        return true;
    }
    error = "the text layer " + named(item) + " has no record this program can store";
    return false;
}

Picture::cruiser* INativeText::make_text(Picture::canvas&, TextRecord&& record, int16_t top, int16_t left, std::string&,
                                std::string&) {
    auto* t = new kept_text;
    t->name.FromUTF8(record.text.c_str());
    // The text is not measured here: the bounds are an empty rectangle at the top left corner,
    // with bottom equal to top and right equal to left.
    t->bounds = Rect{top, left, top, left};
    t->h = left;
    t->v = top;
    t->record = std::move(record);
    return t;
}

bool INativePlugins::plugin_record(Picture::cruiser_plugin& item, PluginRecord& record, std::string& error) {
    if (auto* kept = dynamic_cast<kept_plugin*>(&item)) {
        record = kept->record;
        return true;
    }
    error = "the plug-in layer " + named(item) + " has no record this program can store";
    return false;
}

Picture::cruiser_plugin* INativePlugins::make_plugin(Picture::canvas&) {
    auto* p = new kept_plugin;
    p->kind = Picture::kCruiserPlugin;
    return p;
}

bool INativePlugins::load_plugin(Picture::cruiser_plugin& item, PluginRecord&& record) {
    auto* kept = dynamic_cast<kept_plugin*>(&item);
    // On this path the record has not been moved from, so the caller still holds it whole.
    if (kept == nullptr) return false;
    kept->record = std::move(record);
    return true;
}

Picture::layer* INativeLiquidInk::make_liquid_ink(Picture::canvas&, const Rect&) {
    auto* l = new kept_liquid_ink;
    l->kind = Picture::kCruiserLiquidInk;
    return l;
}

bool INativeLiquidInk::liquid_ink_record(Picture::layer& item, LiquidInkRecord& record) {
    auto* kept = dynamic_cast<kept_liquid_ink*>(&item);
    // A layer fresh from make_liquid_ink has no parameter block until set_liquid_ink_record gives
    // it one, and until then there is nothing to store.
    if (kept == nullptr || !kept->has_record) return false;
    record = kept->record;
    return true;
}

void INativeLiquidInk::set_liquid_ink_record(Picture::layer& item, LiquidInkRecord&& record) {
    // A layer of another class is passed over without a word, and the record is then left unmoved.
    if (auto* kept = dynamic_cast<kept_liquid_ink*>(&item)) {
        kept->record = std::move(record);
        kept->has_record = true;
    }
}

bool INativeMasks::get_layer_mask(Picture::cruiser& item, LayerMaskData&, std::string& error) {
    error = "the layer " + named(item) + " has a layer mask, which this program cannot store without its masks";
    return false;
}

bool INativeMasks::attach_layer_mask(Picture::canvas&, Picture::cruiser&, LayerMaskData&&, std::string& error) {
    error = "the document holds a layer mask, which this program cannot keep without its masks";
    return false;
}

bool INativeMasks::channels(Picture::picture& holder, std::vector<ChannelData>& channels, std::string& error) {
    channels.clear();
    if (emptyqueue(&holder.user_masks)) return true;
    error = "the document holds channels, which this program cannot store without its masks";
    return false;
}

bool INativeMasks::add_channels(Picture::canvas&, Picture::picture&, std::vector<ChannelData>&& channels, std::string& error) {
    // An empty list is a success, so a document without channels still opens.
    if (channels.empty()) return true;
    error = "the document holds channels, which this program cannot keep without its masks";
    return false;
}

bool INativePaths::pack_paths(Picture::picture& holder, std::vector<uint8_t>& record, std::string& error) {
    record.clear();
    if (emptyqueue(&holder.frisket_queue)) return true;
    error = "the document holds path selections, which this program cannot store without its selections";
    return false;
}

bool INativePaths::unpack_paths(Picture::canvas&, Picture::picture&, const std::vector<uint8_t>&, std::string& error) {
    // This refuses whatever the record holds, even an empty one.
    error = "the document holds path selections, which this program cannot keep without its selections";
    return false;
}

} // namespace Zantiq::Orvella::FileIO
