// The mixins that let the bristle and bitmap media tools paint through the
// deformable brush head: they build and cache the head for the current
// variant, turn each tracked sample into its inputs (ramping the pressure
// in, keeping the lag that drags the bristles behind the brush) and write the
// simulated bristle places and opacities back for the tool to paint.
#pragma once

#include <cstdint>
#include <memory>

#include "brush/engine/brush_forward.h"
#include "brush/engine/brush_mix.h"
#include "brush/engine/brush_tracking.h"
#include "brushdef/brush_definition.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Brush {

class CDeformableMedia;

// What a bristle tool hands to its mixin: its bristles and the variant it
// paints with (whose radius, boost and size expression drive the head).
struct DeformableBristleSet {
    TBristlePoint* bristles = nullptr;
    int32_t count = 0;
    const BrushDef::BrushDefinition* brush = nullptr;
    // The engine whose stroke they paint in (its expressions' speed slew
    // and smooth jitter).
    brush_engine* engine = nullptr;
};

// The dab types that paint as dynamic stamps: their pressure needs no ramp.
bool deformable_dynamic_stamp_dab_type(int dabType);

class CDeformableBrush {
public:
    CDeformableBrush();
    virtual ~CDeformableBrush();
    CDeformableBrush(const CDeformableBrush&) = delete;
    CDeformableBrush& operator=(const CDeformableBrush&) = delete;

    // Frees the head and the mixin's buffers; harmless when idle.
    virtual void TerminateDeformableMedia();

    // The head keeps its bend from stroke to stroke: a stroke preview sets
    // the document's head aside (the next set-up builds the preview a head
    // of its own) and gives it back afterwards, so that the document's next
    // stroke starts from the head its script's replay finds.
    void SetHeadAside();
    // False when no head was set aside.
    bool GiveHeadBack();

    // a <- a x b for 4 x 4 row-major matrices.
    static void MultTransfo(double (*a)[4], double (*b)[4]);
    // A rotation about (x, y, z): T(-p) Rz(az) Rx(ax) Ry(ay) T(p).
    static void GetProjection(double (*m)[4], double x, double y, double z, double ax, double ay,
                              double az);
    // The canvas zoom and page rotation (radians); 1 and 0 without a canvas.
    static void ConvertPositionToGlobalPosition(double* position, double* global, double& scale,
                                                double& angle);

    const CDeformableMedia* media() const { return m_media.get(); }
    int point_counter() const { return m_nPointCounter; }
    int ramp_length() const { return m_nRamp; }
    double rest_height() const { return m_dRestHeight; }
    double height_range() const { return m_dHeightRange; }

protected:
    // The settings as the head is built from them (the variant's radius and
    // values transformed and held to their ranges).
    struct Settings {
        int dabType, oilProfile;
        double radius, fanness, roundness, profile, length, rigidity, friction, height;
    };
    static Settings TransformSettings(double radius, int dabType, int oilProfile, double fanness,
                                      double roundness, double profile, double length,
                                      double rigidity, double friction, double heightMin);
    // Whether the head exists and was built from exactly these settings
    // with `bristleCount` bristles.
    bool KeepsMedia(const Settings& s, int bristleCount) const;
    // Builds a new head of `spines` spines for the settings of `variant`,
    // its bristles weighted by `engine`'s weights grid.
    void BuildMedia(brush_engine& engine, const BrushDef::BrushDefinition& variant, const Settings& s,
                    int spines, int bristleCount, TBristlePoint* bristles);
    // The canvas zoom, 1 without a canvas.
    static double CanvasZoom();

    int m_nSpines = 0;
    int m_nJointsPerSpine = 0;
    double m_dRestHeight = 0;
    double m_dHeightRange = 0;
    std::unique_ptr<CDeformableMedia> m_media;
    std::unique_ptr<Zantiq::Orvella::Brush::OwnedTrackingState> m_firstPoint;
    int m_nPointCounter = 0;
    int m_nShortestRamp = 10;
    int m_nLongestRamp = 50;
    int m_nRamp = 0;
    // What the head was built from.
    Settings m_built{};

private:
    // The head and what it was built from, moved aside or back.
    struct Head {
        std::unique_ptr<CDeformableMedia> media;
        Settings built{};
        int spines = 0, jointsPerSpine = 0;
        double restHeight = 0, heightRange = 0;
        // The bristle tools' tip buffers, as many as the head's bristles.
        int tips = 0;
        std::unique_ptr<double[]> tipPositions, tipProfiles;
    };
    void SwapHead(Head& head);
    // The head of the document's strokes while a preview paints.
    std::unique_ptr<Head> m_asideHead;

protected:
    // The bristle tools' tip buffers, moved with the head.
    int m_nTips = 0;
    std::unique_ptr<double[]> m_tipPositions;
    std::unique_ptr<double[]> m_tipProfiles;
};

// The bitmap tools' mixin: a head of one spine whose tip becomes the dab's
// place.
class CDeformableBitmapBrush : public CDeformableBrush {
public:
    // A head for variant `brush` (its radius and boost) and the settings,
    // built with `engine`'s weights grid.
    void InitializeDeformableMedia(brush_engine& engine, const BrushDef::BrushDefinition& brush, int dabType,
                                   int oilProfile, double fanness, double roundness, double profile,
                                   double length, double rigidity, double friction,
                                   double heightMin);
    // One step; with a sample its position becomes the spine's tip (16.16).
    // Null steps the brush lifted off the paper.
    void UpdateDeformableMedia(Zantiq::Orvella::Brush::BrushTrackingState* sample, bool restart);
    void TerminateDeformableMedia() override;

    // The spine's tip after the last step with a sample (media coordinates).
    const double* tip() const { return m_tip.get(); }

private:
    std::unique_ptr<double[]> m_tip;
};

// The bristle tools' mixin: a head of five spines with one interpolated
// spine per bristle. The tool paints through the two operations below.
class CDeformableBristleBrush : public CDeformableBrush {
public:
    virtual void PaintFirstPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                                 Zantiq::Orvella::Brush::BrushTrackingState* current,
                                 int index) = 0;
    virtual void PaintNextPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                                Zantiq::Orvella::Brush::BrushTrackingState* current,
                                Zantiq::Orvella::Brush::BlendMode mode, Utility::CRect& changed,
                                int index) = 0;

    void InitializeDeformableMedia(brush_engine& engine, DeformableBristleSet bristles,
                                   int dabType, int oilProfile, double fanness, double roundness,
                                   double profile, double length, double rigidity,
                                   double friction, double heightMin);
    // Starts a stroke: the head reset and stepped at the first sample with
    // no pressure (the caller's sample reads 0 pressure afterwards).
    void DeformableMediaFirstPoint(DeformableBristleSet bristles,
                                   Zantiq::Orvella::Brush::BrushTrackingState* first);
    // Steps the head to `current`; the second call after a first point
    // paints the first point, later ones paint segments.
    void DeformableMediaNextPoint(DeformableBristleSet bristles,
                                  Zantiq::Orvella::Brush::BrushTrackingState* previous,
                                  Zantiq::Orvella::Brush::BrushTrackingState* current,
                                  Zantiq::Orvella::Brush::BlendMode mode, Utility::CRect& changed,
                                  int index);
    // A stroke without a further sample still paints one dab at the first.
    void DeformableMediaEndStroke(DeformableBristleSet bristles, Utility::CRect& changed);
    // One step at the sample, or lifted off the paper when it is null;
    // writes each bristle's place and opacity.
    void UpdateDeformableMedia(DeformableBristleSet bristles,
                               Zantiq::Orvella::Brush::BrushTrackingState* sample, bool restart);
    void TerminateDeformableMedia() override;

    double lag() const { return m_dLag; }
    int tip_count() const { return m_nTips; }

private:
    double m_dCenterX = 0, m_dCenterY = 0;
    double m_dLag = 0;
};

} // namespace Zantiq::Orvella::Brush
