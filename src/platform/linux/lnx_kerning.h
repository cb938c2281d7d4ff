// Kerning on Linux: the family record of a font is made from the legacy
// kerning table of the FreeType face its name resolves to, for the pairs of
// the 7-bit characters (the only ones a family record's pairs can match).
#pragma once

#include "platform/font/kerning_table.h"

typedef struct FT_FaceRec_* FT_Face;

class TLNX_Kerning : public TKvoFamilyKerning {
public:
    explicit TLNX_Kerning(TKvoFont* font) : TKvoFamilyKerning(font) {}

protected:
    bool GetFamilyRecord(const unsigned char* name, std::vector<UInt8>& record) override;
};

// Widths as a family record stores them (1/4096 of the point size), limited
// to -0x6000..0x7FFF so that none reads as a sign-and-magnitude value.
SInt16 LNX_KerningWidth(long fontUnits, unsigned int unitsPerEm);

// A family record with one kerning entry holding the face's non-zero pairs
// among the characters 0..127; false when the face has no kerning table.
bool LNX_MakeFamilyRecord(FT_Face face, std::vector<UInt8>& record);
