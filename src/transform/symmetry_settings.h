// The symmetry settings' record in native documents ("SPIO", 42 bytes,
// big-endian): its owner writes the record of a document painting with
// symmetry and reads a stored one back, bringing a segment number beyond the
// 12-plane table into 0 to 12 and saying so; a record of another length or
// holding no numbers is left out.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Transform {

// The stored form of the canvas's symmetry; false (nothing written) while
// symmetrical painting is off.
bool PackSymmetrySettings(Picture::canvas& c, std::vector<uint8_t>& record);

// Reads a stored record into the canvas. True when it was read, with note
// telling what was mended (empty when nothing); false, the settings as they
// were and note saying why, when it was left out.
bool UnpackSymmetrySettings(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note);

// Makes this the owner of the record in the native document reader and writer.
void AttachSymmetryRecords();

} // namespace Zantiq::Orvella::Transform
