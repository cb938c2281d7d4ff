// Apply Lighting's light model: the lights' derived values and the row pass
// that adds up the ambient and the spotlights at every pixel.
#include "imaging/spot_lighting.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "databinding/tokenizer.h"
#include "platform/prefvalues/qzv_pref_plain.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// A channel of the lit colour, rounded half up and held to 0..255 (NaN: 0).
uint32_t LitChannel(uint32_t pixel, int shift, float scale) {
    const float v = float((pixel >> shift) & 0xFFu) * scale + 0.5f;
    // The negated test also catches NaN, which v <= 0 would let through to the integer conversion
    // below.
    if (!(v > 0.0f)) return 0;
    // Held before the conversion, because a float too large for uint32_t has no defined result
    // there.
    if (v >= 255.0f) return 255u << shift;
    return uint32_t(v) << shift;
}

// The delimiter sets of a light list's text: between lights, between a light's fields.
const std::string kLightDelimiters = "|";
const std::string kLightFieldDelimiters = ";";
// The number of fields create reads and text writes for one light; the two must agree on it and on
// the order.
constexpr size_t kLightFields = 9;

// One field of a light's text as the preferences read a real number.
float LightTextField(const std::vector<std::string>& fields, size_t index) {
    const QzvPref::Detail::ConversionPolicy<float> reals;
    return reals.FromString(utf8_to_w(fields.at(index))).Get<float>();
}

} // namespace

// All nine fields are read before the light is made, so a bad field throws with nothing built. The
// colour passes through a float too, which holds whole numbers up to 0xFFFFFF exactly.
std::shared_ptr<FireflyRecord> FireflyRecord::create(const std::string& text) {
    Platform::String::Tokenizer<char> tokens(text, kLightFieldDelimiters);
    std::vector<std::string> fields;
    fields.reserve(kLightFields);
    tokens.getTokens(fields);
    float v[kLightFields] = {};
    for (size_t i = 0; i < kLightFields; ++i) v[i] = LightTextField(fields, i);
    // The fraction dropped, kept as 32 bits; a value no 32 bits hold (NaN too)
    // becomes 0xFFFFFFFF, which no light accepts.
    const double c = double(v[8]);
    // The range is tested first because converting a double beyond the integer's range is
    // undefined; going through int64_t lets a negative value wrap to 32 bits.
    const uint32_t colour = c > -4294967296.0 && c < 4294967296.0 ? uint32_t(int64_t(c)) : 0xFFFFFFFFu;
    return create(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], colour);
}

// Makes a new record for each light, and keeps an empty entry empty so that indices mean the same
// in both lists.
FirefliesList::FirefliesList(const FirefliesList& other) {
    mLights.reserve(other.mLights.size());
    for (const auto& light : other.mLights)
        mLights.push_back(light ? std::make_shared<FireflyRecord>(*light) : nullptr);
}

FirefliesList& FirefliesList::operator=(const FirefliesList& other) {
    if (this != &other) {
        // The copy is finished before the swap, so running out of memory leaves this list as it
        // was.
        FirefliesList copy(other);
        mLights.swap(copy.mLights);
    }
    return *this;
}

std::string FirefliesList::text() const {
    std::string out;
    char field[48];
    for (const auto& light : mLights) {
        // Empty entries are left out, so the text can hold fewer lights than size() says.
        if (!light) continue;
        if (!out.empty()) out += '|';
        // The order create reads the fields back in. A light comes out as, for example,
        // "0.5;0.5;1;0;0;1;0.5;1;16777215".
        for (float v : {light->x, light->y, light->distance, light->vx, light->vy, light->vz, light->spread,
                        light->brightness}) {
            std::snprintf(field, sizeof field, "%.9g;", double(v));
            out += field;
        }
        std::snprintf(field, sizeof field, "%u", unsigned(light->colour));
        out += field;
    }
    return out;
}

void FirefliesList::remove(size_t index) {
    if (index < mLights.size()) mLights.erase(mLights.begin() + std::ptrdiff_t(index));
}

FirefliesList FirefliesList::create(const std::string& text) {
    Platform::String::Tokenizer<char> tokens(text, kLightDelimiters);
    std::vector<std::string> lightTexts;
    lightTexts.reserve(text.size() / 100);
    tokens.getTokens(lightTexts);
    FirefliesList list;
    list.mLights.reserve(lightTexts.size());
    for (const std::string& lightText : lightTexts) list.add(FireflyRecord::create(lightText));
    return list;
}

// Sets only the stored values; the derived ones keep their defaults until
// update_rectangle_dependents and then update_dependents have run.
std::shared_ptr<FireflyRecord> FireflyRecord::create(float x, float y, float distance, float vx, float vy, float vz,
                                                     float spread, float brightness, uint32_t colour) {
    auto light = std::make_shared<FireflyRecord>();
    light->x = x;
    light->y = y;
    light->distance = distance;
    light->vx = vx;
    light->vy = vy;
    light->vz = vz;
    light->spread = spread;
    light->brightness = brightness;
    light->colour = colour;
    return light;
}

// Distance is a fraction of the width alone: in a rectangle 400 wide, x 0.25 falls 100 pixels from
// the left and distance 1.5 becomes 600 pixels. Must run before update_dependents, which starts
// from these results.
void FireflyRecord::update_rectangle_dependents(int top, int left, int bottom, int right) {
    spotX = float(left) + x * float(right - left);
    spotY = float(top) + y * float(bottom - top);
    pixelDistance = distance * float(right - left);
}

void FireflyRecord::update_dependents() {
    const float d = pixelDistance;
    // The light stands at the lit spot plus the direction times the distance. The direction must
    // have length 1, since the row pass takes its dot product as a cosine without dividing by that
    // length.
    lx = spotX + vx * d;
    ly = spotY + vy * d;
    height = vz * d;
    cosSpread = std::cos(spread);
    // (cos - cs) / (1 - cs) x (D / d)^3, kept as r^3 x (cos - cs) x D^3 /
    // (1 - cs): the light's height cancels, so a light on the surface (vz 0)
    // has a finite fall-off. A cone that rounds to no width lights nothing
    // beyond the light's own pixel.
    lights = cosSpread < 1.0f;
    // At the centre of the lit spot r is about 1/d and the cosine about 1, so the cubes and the
    // cone's width cancel and the light adds about its plain channel values.
    falloff = lights ? d * d * d / (1.0f - cosSpread) : 0.0f;
    const float scale = brightness * 0.003921569f;
    channel[0] = float((colour >> 16) & 0xFFu) * scale;
    channel[1] = float((colour >> 8) & 0xFFu) * scale;
    channel[2] = float(colour & 0xFFu) * scale;
}

void FireflyRecord::setElevation(float elevation) {
    float h = std::sqrt(vx * vx + vy * vy);
    // A light straight above has no heading; dividing by 1 leaves vx and vy at 0 instead of NaN.
    if (h == 0.0f) h = 1.0f;
    const float s = std::sin(elevation), c = std::cos(elevation);
    // The heading is brought to length 1 and scaled by the cosine, so the new direction has length
    // 1 whatever the old one had. With vx 3, vy 4 and elevation 0 it becomes 0.6, 0.8, 0.
    vz = s;
    vx = vx / h * c;
    vy = c * (vy / h);
}

// The arcsine lies within a quarter turn of 0, so an elevation set past upright reads back folded:
// 2 radians comes back as about 1.14.
float FireflyRecord::getElevation() const { return float(std::asin(double(vz))); }

bool FireflyRecord::finite() const {
    for (float v : {x, y, distance, vx, vy, vz, spread, brightness})
        if (!std::isfinite(v)) return false;
    return true;
}

// Halving and negating the bit pattern roughly halves and negates the exponent, which gives the
// first estimate; the last line is the Newton step. For d2 = 4 the estimate is about 0.483 and the
// result 0.4991.
float lighting_rsqrt(float d2) {
    uint32_t bits = 0;
    std::memcpy(&bits, &d2, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float r = 0;
    std::memcpy(&r, &bits, sizeof r);
    return r * 1.5f - 0.5f * d2 * r * r * r;
}

bool light_image(const Platform::ImageBuffer& source, Platform::ImageBuffer& destination, const FirefliesList& lights,
                 float exposure, float ambientRed, float ambientGreen, float ambientBlue) {
    const unsigned long width = source.width, height = source.height;
    if (width == 0 || height == 0 || destination.width != width || destination.height != height ||
        source.pixels == nullptr || destination.pixels == nullptr)
        return false;
    // A lit row is gathered here and copied out only when the whole source row has been read, so
    // an image lit onto itself still reads unlit pixels.
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[width + 4]);
    if (!row) return false;
    // The derived values and the row scratch live in this run's own copies.
    std::vector<FireflyRecord> list;
    try {
        list.reserve(lights.size());
        for (const auto& light : lights.getList())
            if (light) list.push_back(*light);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (FireflyRecord& light : list) {
        // The order matters: the second call reads the spot and pixel distance the first one sets.
        light.update_rectangle_dependents(0, 0, int(height), int(width));
        light.update_dependents();
    }
    for (unsigned long i = 0; i < height; ++i) {
        for (FireflyRecord& light : list) {
            light.dy = light.ly - float(i);
            light.q = light.dy * light.dy + light.height * light.height;
            // The negated dot product of the direction with the line from the pixel at column 0 to
            // the light. Only its x part changes along a row.
            light.dot = -(light.lx * light.vx + light.dy * light.vy + light.height * light.vz);
            light.dx = light.lx;
        }
        const uint32_t* in = source.pixels + i * width;
        for (unsigned long j = 0; j < width; ++j) {
            float sum[3] = {ambientRed, ambientGreen, ambientBlue};
            for (FireflyRecord& l : list) {
                const float d2 = l.dx * l.dx + l.q;
                // Only a light lying in the picture plane, exactly on the pixel, gets here. The
                // direction is undefined and the reciprocal root would fail, so it adds its full
                // colour.
                if (d2 <= 0.0f) {
                    for (int c = 0; c < 3; ++c) sum[c] += l.channel[c];
                } else if (l.lights) {
                    const float r = lighting_rsqrt(d2);
                    const float cosTheta = -l.dot * r;
                    // cosTheta is the cosine of the angle off the cone's axis. At the rim it
                    // equals cosSpread and e is 0, so the light fades out without an edge.
                    if (cosTheta >= l.cosSpread) {
                        const float e = r * r * r * (cosTheta - l.cosSpread) * l.falloff;
                        for (int c = 0; c < 3; ++c) sum[c] += l.channel[c] * e;
                    }
                }
                // One pixel to the right. Both steps must run for unlit pixels too, or the rest of
                // the row would be lit from the wrong place.
                l.dx -= 1.0f;
                l.dot += l.vx;
            }
            const uint32_t p = in[j];
            row[j] = (p & 0xFF000000u) | LitChannel(p, 16, exposure * sum[0]) | LitChannel(p, 8, exposure * sum[1]) |
                     LitChannel(p, 0, exposure * sum[2]);
        }
        std::memcpy(destination.pixels + i * width, row.get(), width * sizeof(uint32_t));
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
