// The perspective guides' record in native documents ("3PPG", 148 bytes,
// big-endian): its owner writes a set-up canvas's record and reads a stored
// one back, mending the counts the guides can't use (a control point count
// outside 0 to 2, a negative number of vanishing points or of entries) and
// saying so; a record too short or holding no numbers is left out.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Transform {

// The stored form of the canvas's guides; false (nothing written) while the
// guides were never set up.
bool PackPerspectiveGuides(Picture::canvas& c, std::vector<uint8_t>& record);

// Reads a stored record into the canvas. True when it was read, with note
// telling what was mended (empty when nothing); false, the guides as they
// were and note saying why, when it was left out.
bool UnpackPerspectiveGuides(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note);

// Makes this the owner of the record in the native document reader and writer.
void AttachPerspectiveGuideRecords();

} // namespace Zantiq::Orvella::Transform
