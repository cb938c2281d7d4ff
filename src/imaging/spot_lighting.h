// The light model of Apply Lighting: coloured spotlights over an ambient
// light, each pixel's colour scaled by exposure times the light it gets.
// The lights and the sums run in single precision in a fixed order, so a
// lit image is the same bits on every run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Imaging {

// One spotlight: where it shines (fractions of the image), how far away it
// stands and from which direction, its cone and its colour; then the values
// derived for an image and the scratch of the row being lit.
class FireflyRecord {
public:
    // A shared light of these values (direction vx, vy, vz from the lit spot
    // towards the light; spread the cone's half-angle in radians).
    static std::shared_ptr<FireflyRecord> create(float x, float y, float distance, float vx, float vy, float vz,
                                                 float spread, float brightness, uint32_t colour);
    // A shared light read from its text: at least nine fields split by ";"
    // (x, y, dist, vx, vy, vz, spread, brightness, colour; any further ones
    // ignored), each a number of the characters "0123456789+-dDeE."; the
    // colour's fraction is dropped. std::out_of_range for a missing field,
    // QzvPref::Detail::BadConversion for one that is not a number.
    static std::shared_ptr<FireflyRecord> create(const std::string& text);

    // Stored.
    float x = 0, y = 0, distance = 0;
    float vx = 0, vy = 0, vz = 0;
    float spread = 0, brightness = 0;
    uint32_t colour = 0; // 0x00RRGGBB

    // Derived for a rectangle (update_rectangle_dependents).
    float spotX = 0, spotY = 0, pixelDistance = 0;
    // Derived (update_dependents).
    float lx = 0, ly = 0, height = 0, cosSpread = 1, falloff = 0;
    float channel[3] = {0, 0, 0}; // red, green, blue: byte x brightness / 255
    // Whether the cone has any width; a light whose cone rounds to none
    // lights only a pixel it stands on.
    bool lights = false;

    // Scratch of the row being lit.
    float dy = 0, q = 0, dot = 0, dx = 0;

    void update_rectangle_dependents(int top, int left, int bottom, int right);
    void update_dependents();
    // Whether every stored value is a finite number.
    bool finite() const;
    // Turns the direction to `elevation` (radians) above the picture,
    // keeping its heading (one with none keeps none and only rises); the
    // elevation read back from vz.
    void setElevation(float elevation);
    float getElevation() const;
};

// The ordered lights of an Apply Lighting run. A copy has lights of its own
// (the same values), so two runs or an editor and a run never share one.
class FirefliesList {
public:
    FirefliesList() = default;
    FirefliesList(const FirefliesList& other);
    FirefliesList& operator=(const FirefliesList& other);
    FirefliesList(FirefliesList&&) noexcept = default;
    FirefliesList& operator=(FirefliesList&&) noexcept = default;
    ~FirefliesList() = default;

    // The lights of a list's text: light texts split by "|", up to the first
    // blank one. Throws as FireflyRecord::create does for any bad light and
    // gives no partial list.
    static FirefliesList create(const std::string& text);
    // The list's text as create reads it back to the same values (nine
    // significant digits a value, the colour as a whole number).
    std::string text() const;
    // Removes the light at `index` (nothing when there is none).
    void remove(size_t index);

    void add(std::shared_ptr<FireflyRecord> light) { mLights.push_back(std::move(light)); }
    const std::vector<std::shared_ptr<FireflyRecord>>& getList() const { return mLights; }
    size_t size() const { return mLights.size(); }
    void clear() { mLights.clear(); }

private:
    std::vector<std::shared_ptr<FireflyRecord>> mLights;
};

// The reciprocal square root of d2 > 0: the bit-pattern estimate refined by
// one Newton step (the same bits on every machine).
float lighting_rsqrt(float d2);

// Lights `source` into `destination` (the same size) with `lights` over the
// ambient red, green and blue: each channel becomes source x exposure x
// (ambient + the light each spotlight adds), rounded and held to 0..255, the
// top byte kept. The run works on its own copies of the lights, so the
// list's records are only read and runs may share them.
// False, the destination untouched, when the sizes differ, either is empty
// or the scratch cannot be had.
bool light_image(const Platform::ImageBuffer& source, Platform::ImageBuffer& destination, const FirefliesList& lights,
                 float exposure, float ambientRed, float ambientGreen, float ambientBlue);

} // namespace Zantiq::Orvella::Imaging
