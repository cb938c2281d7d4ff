/*
 * Converts between the shape records of native documents and document shapes, both ways and
 * recursively through sub-shapes. The fixed part of a record goes through input_shape and
 * externalize_shape, while control points, note and sub-shapes are carried separately. One static
 * object offers the conversions to the native format once install_native_shapes has registered it.
 */
#include "shapes/native_shapes.h"

#include <algorithm>
#include <cstring>

#include "platform/classic/memory.h"
#include "shapes/packed_shapes.h"

namespace Zantiq::Orvella::Shapes {

namespace {

class NativeShapes : public FileIO::INativeShapes {
public:
    bool shape_record(Picture::cruiser& item, FileIO::ShapeRecord& record, std::string& error) override {
        // An item that still holds its stored record gives it back unchanged; this is tried before
        // the item is treated as a shape.
        if (auto* kept = dynamic_cast<FileIO::kept_shape*>(&item)) {
            record = kept->record;
            return true;
        }
        auto* s = dynamic_cast<Picture::shape*>(&item);
        if (s == nullptr) return INativeShapes::shape_record(item, record, error);
        record_from_shape(*s, record);
        return true;
    }

    Picture::cruiser* make_shape(Picture::canvas&, FileIO::ShapeRecord&& record, std::string& error) override {
        // The caller gets the new shape; a shape that fails half way is deleted here.
        auto* s = new Picture::shape;
        if (!shape_from_record(record, *s, error)) {
            delete s;
            return nullptr;
        }
        return s;
    }
};

} // namespace

bool shape_from_record(const FileIO::ShapeRecord& record, Picture::shape& s, std::string& error) {
    // Must come first, since input_shape reads at fixed offsets and knows no length.
    if (record.form.size() != kShapeRecordSize) {
        error = "a shape's stored form is not a shape record";
        return false;
    }
    int16_t headerSize = 0;
    int32_t members = 0;
    if (!input_shape(s, record.form.data(), headerSize, &members)) {
        error = "a shape's stored form is of another version";
        return false;
    }
    // A shape holds one control point entry more than its count, so even a count of 0 needs one.
    const size_t points = (size_t(std::max<int>(s.point_count, 0)) + 1) * Picture::shape::kControlPointBytes;
    if (s.point_count < 0 || record.points.size() * 4 != points || members < 0 ||
        size_t(members) != record.members.size()) {
        error = "a shape's point data or sub-shapes do not match its counts";
        s.point_count = 0;
        return false;
    }
    s.points = NewHandle(Size(points));
    if (s.points == nullptr) {
        error = "there is no memory for a shape's control points";
        return false;
    }
    std::memcpy(*s.points, record.points.data(), points);
    // A length-prefixed string holds at most 255 bytes; a longer note is cut.
    unsigned char pascal[256] = {uint8_t(std::min<size_t>(record.note.size(), 255))};
    std::memcpy(pascal + 1, record.note.data(), pascal[0]);
    s.note.FromPPtr(pascal);
    for (const FileIO::ShapeRecord& m : record.members) {
        auto* child = new Picture::shape;
        if (!shape_from_record(m, *child, error)) {
            delete child;
            return false;
        }
        // Linked at the end of the queue, which keeps the order, and only once the child is
        // complete.
        insqueue(s.children.prev, &child->link);
    }
    return true;
}

void record_from_shape(const Picture::shape& s, FileIO::ShapeRecord& record) {
    record.form.assign(kShapeRecordSize, 0);
    int16_t length = 0;
    externalize_shape(record.form.data(), s, length);
    const size_t points = (size_t(std::max<int>(s.point_count, 0)) + 1) * Picture::shape::kControlPointBytes;
    // Zero-filled first, so a missing or short handle leaves zeros at the end.
    record.points.assign(points / 4, 0);
    if (s.points != nullptr)
        std::memcpy(record.points.data(), *s.points, std::min<size_t>(points, size_t(GetHandleSize(s.points))));
    unsigned char pascal[256] = {0};
    record.note.clear();
    if (s.note.ToPPtr(pascal)) record.note.assign(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    record.members.clear();
    auto* head = const_cast<Utility::queue*>(&s.children);
    if (emptyqueue(head)) return;
    for (Utility::queue* q = head->next; q != head; q = q->next) {
        record.members.emplace_back();
        record_from_shape(*static_cast<Picture::shape*>(Picture::cruiser::FromLink(q)), record.members.back());
    }
}

void install_native_shapes() {
    // Static, so the registered pointer stays valid after the call.
    static NativeShapes shapes;
    Registered<FileIO::INativeShapes>::set(&shapes);
}

} // namespace Zantiq::Orvella::Shapes
