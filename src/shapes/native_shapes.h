// The shapes native documents carry, each record read into a document shape
// and a shape stored back as the same bytes. Registered with the native
// format at start-up.
#pragma once

#include <string>

#include "fileio/native_content.h"

namespace Zantiq::Orvella::Shapes {

// A shape with its sub-shapes from a native document's record; false with
// the reason (the shape may then hold part of the record).
bool shape_from_record(const FileIO::ShapeRecord& record, Picture::shape& s, std::string& error);
// The native record of a shape and its sub-shapes.
void record_from_shape(const Picture::shape& s, FileIO::ShapeRecord& record);

// Makes native documents open shapes as document shapes and store them.
void install_native_shapes();

} // namespace Zantiq::Orvella::Shapes
