// The older packed brush record: its fields copied into a brush definition,
// and a definition of an older revision brought up to date (old values
// remapped, the settings the record could not carry given their defaults).
#pragma once

#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"

// Copies the record's fields (kOldBrushRecordSize bytes, host byte order)
// into `definition`. Fields of revisions below 6 stored as 16.16 are turned
// into floats. The record's dab-vector fields are not used: they describe the
// engine's memory of the program that wrote the record.
void convert_unaligned_to_aligned(const unsigned char* record, Zantiq::Orvella::BrushDef::BrushDefinition& definition);

// Upgrades `definition` in place according to its version number. Every
// revision gets the defaults of the settings the packed record cannot carry;
// a zero or invalid radius leaves the smallest-radius fraction at 1.
void update_old_revision_brush(Zantiq::Orvella::BrushDef::BrushDefinition& definition);

// The reader the brush definition uses for old records: starts from a
// default definition, converts and upgrades.
class OldBrushRecordReader : public Zantiq::Orvella::BrushDef::IOldBrushRecordReader {
public:
    bool available() const override { return true; }
    bool convert(const unsigned char* record, Zantiq::Orvella::BrushDef::BrushDefinition& into) override;
};
OldBrushRecordReader& old_brush_record_reader();
