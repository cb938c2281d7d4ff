// The flow parameters: the wet-media settings of the brush a pass runs for
// made into the engine's coefficients, its six look-up tables and wind
// cosines, the dry border of the wet rectangle, and the colour blends the oil
// kernels share.
#include <algorithm>
#include <cmath>

#include "brushdef/brush_definition.h"
#include "picture/canvas.h"
#include "wet/lattice_engine.h"
#include "wet/water_color_layer.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Above 1 is 1, below 1e-7 is 0.
float Clamp01(float y) {
    if (y > 1.0f) return 1.0f;
    if (y < 0.0000001f) return 0.0f;
    return y;
}

float Smooth(float x, float lo, float hi) {
    if (x <= lo) return 0.0f;
    if (x >= hi) return 1.0f;
    const float u = (x - lo) / (hi - lo);
    return u * u * (3.0f - 2.0f * u);
}

template <class Rule>
void BuildTable(float (&table)[256], Rule rule) {
    for (int i = 0; i < 256; ++i) table[i] = rule(float(i) * (1.0f / 255.0f));
}

// A brush amount held to 0..1 (a brush file can hold any number; beyond the
// range the kernels would lift, settle or move more than a cell holds). Not
// a number counts as 0.
float LatticeAmount(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

// A wind direction as an angle in 0..2 pi (as it is when it comes from the
// panel); any other finite angle is wrapped, anything else is 0.
float LatticeWindAngle(float a) {
    constexpr float kTurn = 6.2831853f;
    if (a >= 0.0f && a < kTurn) return a;
    if (!std::isfinite(a)) return 0.0f;
    const float w = std::fmod(a, kTurn);
    const float r = w < 0.0f ? w + kTurn : w;
    return r < kTurn ? r : 0.0f;
}

// The angles of the moving directions, east to south-east, as six-decimal
// numbers.
constexpr float kDirectionAngles[8] = {0.0f,      1.570796f, 3.141593f, 4.712389f,
                                       0.785398f, 2.356194f, 3.926991f, 5.497787f};

} // namespace

void LBM_Watercolor::BuildGrainLUT(float roughness) {
    BuildTable(m_GrainLUT, [&](float x) { return Clamp01((x - 0.5f) * (3.0f * roughness) + 0.5f); });
}

void LBM_Watercolor::BuildFlowLUT() {
    BuildTable(m_FlowLUT, [](float x) { return Clamp01(x); });
}

void LBM_Watercolor::BuildViscosityLUT(float threshold) {
    BuildTable(m_ViscosityLUT, [&](float x) { return Smooth(x, 0.000001f, threshold); });
}

void LBM_Watercolor::BuildAbsorptionLUT(float threshold) {
    BuildTable(m_AbsorptionLUT, [&](float x) { return 1.0f - Smooth(x, 0.000001f, threshold); });
}

void LBM_Watercolor::BuildPigmentWeightLUT(float threshold) {
    BuildTable(m_PigmentWeightLUT, [&](float x) { return 1.0f - Smooth(x, 0.000001f, threshold); });
}

void LBM_Watercolor::BuildPickupLUT(float threshold) {
    BuildTable(m_PickupLUT, [&](float x) { return Smooth(x, threshold, 1.0f); });
}

void LBM_Watercolor::ComputeWindVectors(const BrushDef::BrushDefinition& brush) {
    m_WindAngle = LatticeWindAngle(brush.diffuse_direction);
    for (int k = 0; k < 8; ++k) m_WindCos[k] = std::cos(kDirectionAngles[k] - m_WindAngle);
}

void LBM_Watercolor::UpdateParameters(const BrushDef::BrushDefinition& b) {
    m_Relaxation = b.diffuse_accurate ? b.relaxation : 0.2f;
    m_PaperRoughness = b.paper_roughness;
    m_PaperPermeability = LatticeAmount(b.paper_permeability);
    m_Evaporation = 0.25f * LatticeAmount(b.evaporation) + 0.01f;
    m_Absorption = 0.05f * LatticeAmount(b.paper_absorption);
    m_Viscosity = 0.8f * b.viscosity + 0.1f;
    m_WindStrength = 0.25f * LatticeAmount(b.diffuse_direction_amount);
    if (std::fabs(m_WindAngle - LatticeWindAngle(b.diffuse_direction)) > 0.000001f) ComputeWindVectors(b);
    if (!m_IsOil) {
        m_PigmentWeight = b.pigment_weight;
        const float fixture = LatticeAmount(b.fixture_rate), pickup = LatticeAmount(b.pickup_rate);
        m_FixtureRate = 0.25f * fixture * fixture;
        m_PickupRate = pickup * pickup;
        m_Granulation = 0.025f * LatticeAmount(b.granulation);
        return;
    }
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const uint32_t paper = c ? c->paper_color : 0u;
    m_PaperColor[0] = float(paper >> 16 & 255) * 0.00392156839f;
    m_PaperColor[1] = float(paper >> 8 & 255) * 0.00392156839f;
    m_PaperColor[2] = float(paper & 255) * 0.00392156839f;
    const float f = 1.0f - b.fixture_rate;
    m_OilFixtureRate = b.fixture_rate > 0.0f ? 1.0f - 0.025f * f * f : 0.0f;
    m_OilBlendRate = b.blend_rate;
    m_OilBlendFactor = 1.0f + (1.0f - b.blend_rate) * 99.0f;
}

void LBM_Watercolor::AddDryBorder(int border) {
    if (m_Layer == nullptr) return;
    Rect& w = m_Layer->wet_rect;
    w.top = int16_t(std::max(w.top - border, 0));
    w.left = int16_t(std::max(w.left - border, 0));
    w.bottom = int16_t(std::min(w.bottom + border, m_Layer->height - 1));
    w.right = int16_t(std::min(w.right + border, m_Layer->width - 1));
}

void LBM_Watercolor::BlendPixels(const float& aAlpha, const float& aC1, const float& aC2, const float& aC3,
                                 float& bAlpha, float& bC1, float& bC2, float& bC3) {
    const float a = aAlpha, b = bAlpha;
    if (a > 0.0f && b > 0.0f) {
        const float o = Clamp01(a + b - a * b);
        const float g = b - a * b;
        const float ac[3] = {aC1, aC2, aC3};
        float* bc[3] = {&bC1, &bC2, &bC3};
        for (int k = 0; k < 3; ++k) *bc[k] = o > 0.0f ? Clamp01((*bc[k] * g + ac[k] * a) / o) : 0.0f;
        bAlpha = o;
    } else if (b != 0.0f) {
        return;
    } else if (a != 0.0f) {
        bAlpha = a, bC1 = aC1, bC2 = aC2, bC3 = aC3;
    } else {
        bAlpha = bC1 = bC2 = bC3 = 0.0f;
    }
}

void LBM_Watercolor::BlendPixelWithNeighbors(float weight, float scale, float& c1, float& c2, float& c3,
                                             const float (&neighbours)[8][4]) {
    const float own = weight * scale;
    float z = own;
    for (const auto& n : neighbours) z += n[0];
    if (!(z > 0.0f)) return;
    float* c[3] = {&c1, &c2, &c3};
    for (int k = 0; k < 3; ++k) {
        float sum = *c[k] * own;
        for (const auto& n : neighbours) sum += n[0] * n[k + 1];
        *c[k] = Clamp01(sum / z);
    }
}
