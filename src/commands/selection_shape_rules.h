// Update functions of the Select and Modify menus, the Shapes menu and the
// transform items (the Orientation menu and the reference-layer items). Each
// applies the generic rule, then tests menu update categories; the two
// marquee items also set their captions (in menu_update_rules.h).
#pragma once

#include "commands/command_table.h"

// ---- selections
bool CMDSaveSelectionUpdate(CMDUpdateParams&);
bool CMDFeatherUpdate(CMDUpdateParams&);
bool CMDConvertSelectiontoShapeUpdate(CMDUpdateParams&);
// Transform Selection: a pixel selection not traced yet, and path selections
// not being drawn.
bool CMDConvertSelectiontoPathUpdate(CMDUpdateParams&);
bool CMDLayerViaCopyCutSelectionUpdate(CMDUpdateParams&);
bool CMDStrokeSelectionUpdate(CMDUpdateParams&);
// Widen, Contract, Smooth and Border.
bool CMDSelectionOperationUpdate(CMDUpdateParams&);

// ---- shapes
bool CMDJoinEndpointsUpdate(CMDUpdateParams&);
// Average, Blend, Make and Release Compound need their category exactly 1
// (it reads 2 without a document).
bool CMDAveragePointsUpdate(CMDUpdateParams&);
bool CMDBlendUpdate(CMDUpdateParams&);
bool CMDMakeCompoundUpdate(CMDUpdateParams&);
bool CMDReleaseCompoundUpdate(CMDUpdateParams&);
bool CMDConvertToFloaterUpdate(CMDUpdateParams&);
bool CMDDuplicateShapeUpdate(CMDUpdateParams&);
// Delete Last Point and Close Shape: a current layer that is a shape or a
// group made only of shapes.
bool CMDShapeDesignUpdate(CMDUpdateParams&);

// ---- transformations
// Move, Scale, Rotate, Skew, the transform flips and dialogs, Duplicate.
bool CMDRotateScaleUpdate(CMDUpdateParams&);
// Free Transform: as CMDRotateScaleUpdate, and not while the transform tool
// is already current.
bool CMDFreeTransformUpdate(CMDUpdateParams&);
bool CMDDistortUpdate(CMDUpdateParams&);
// Flip Horizontal and Vertical: not while the transform tool is current.
bool CMDFlipUpdate(CMDUpdateParams&);
// Commit and Cancel: a transformation is pending.
bool CMDTransformationUpdate(CMDUpdateParams&);
bool CMDResetTransformationLociUpdate(CMDUpdateParams&);
bool CMDReferenceUpdate(CMDUpdateParams&);
bool CMDCreateReferenceUpdate(CMDUpdateParams&);
