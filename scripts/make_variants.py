#!/usr/bin/env python3
"""Writes the brush variants the program ships beyond those written by hand.

Each variant is the shipped "Basic Round/Round.xml" with the settings of the
table below changed, written as "<Category>/<Variant>.xml" of the shipped
library; a category the table makes gets its "Category.data", whose current
variant is the category's first (with the content links of its variants, see
CONTENT_LINKS), and its 30 x 30 picture "<Category>.jpg"
(a white disc on the category's colour, as the other categories' pictures;
made with ImageMagick). A setting is named by its attribute, or as
"section/attribute" where two sections share the name ("wetness"); a name
the template lacks stops the script, so a misspelt setting never ships.

    scripts/make_variants.py [library folder]

The default folder is resources/Brushes/Orvella Brushes beside this script's
folder. The same table always writes the same files. The variants' previews
are painted afterwards by scripts/make-variant-previews.sh.
"""
import os
import re
import subprocess
import sys

# Category, the colour of its picture (None: the category ships already), then
# its variants: name and the settings that differ from Round.
# Settings several variants share.
BRISTLES = {"feature-size": "3.0", "radius": "12.0"}
INK = {"feature-size": "2.0", "bristle-fraction": "0.5", "smoothness": "1.0", "volume": "1.0", "radius": "8.0"}
PARTICLES = {"radius": "12.0", "feature-size": "2.0", "profile": "Linear", "bristle-fraction": "0.5",
             "opacity": "0.6", "smoothness": "1.0", "volume": "1.0", "particle-weight-jitter": "0.5",
             "particle-damping": "0.3", "particle-global-noise": "0.3", "particle-local-noise": "0.2"}
DEPTH = {"z-drawing-type": "Pen", "depth": "1.0", "radius": "10.0"}
HOSE = {"stroke-type": "ImageHose"}
# The content a category's variants are linked to, which choosing the
# variant chooses: each hose variant's nozzle, by its id in the shipped
# nozzle library (library "Nozzles", store "Default.nozzle", the row
# make_nozzles.py writes it in).
CONTENT_LINKS = {
    "Image Hose": {"Leaves": "nozzle|Nozzles|Default.nozzle|0", "Pebbles": "nozzle|Nozzles|Default.nozzle|1",
                   "Stars": "nozzle|Nozzles|Default.nozzle|2", "Grass": "nozzle|Nozzles|Default.nozzle|3"},
}


def merged(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out


# Category, the colour of its picture (None: the category ships already), then
# its variants: name and the settings that differ from Round.
VARIANTS = [
    ("Impasto", "#a0743c", [
        ("Thick Impasto", merged(DEPTH, {"z-drawing-mask": "DrawColor|DrawDepth"})),
        ("Depth Only", merged(DEPTH, {"z-drawing-mask": "DrawDepth"})),
        ("Grainy Depth", merged(DEPTH, {"pen-type": "GrainPenOpacity", "z-drawing-type": "PenGrain",
                                         "z-drawing-mask": "DrawColor|DrawDepth", "grain": "0.5", "radius": "12.0",
                                         "depth": "2.0"})),
        ("Depth Eraser", merged(DEPTH, {"z-drawing-mask": "Subtract|DrawDepth"})),
        ("Impasto Knife", merged(DEPTH, {"dab-type": "PaletteKnife", "z-drawing-mask": "DrawColor|DrawDepth",
                                          "feature-size": "3.0", "radius": "14.0", "thinness": "0.15"})),
    ]),
    ("Watercolor", "#5aa0c8", [
        ("Watercolor Camel Hair", merged(BRISTLES, {"dab-type": "WaterColorCamelHair",
                                                    "pen-type": "GrainWetSubtractive", "opacity": "0.7",
                                                    "wet": "True"})),
        ("Watercolor Flat", merged(BRISTLES, {"dab-type": "WaterColorFlat", "pen-type": "GrainWetSubtractive",
                                              "opacity": "0.7", "wet": "True"})),
        ("Watercolor Knife", merged(BRISTLES, {"dab-type": "WaterColorPaletteKnife",
                                               "pen-type": "GrainWetSubtractive", "opacity": "0.7",
                                               "thinness": "0.15", "wet": "True"})),
        ("Watercolor Spray", merged(BRISTLES, {"dab-type": "WaterColorBristleSpray",
                                               "pen-type": "GrainWetSubtractive", "opacity": "0.7",
                                               "wet": "True"})),
        ("Watercolor Airbrush", {"dab-type": "WaterColorAirbrush", "pen-type": "GrainWetSubtractive",
                                 "radius": "14.0", "spread": "0.7", "feature-size": "1.5", "flow": "100.0",
                                 "opacity": "0.7", "wet": "True"}),
        ("Grainy Wash", {"pen-type": "GrainWetSubtractive", "radius": "12.0", "opacity": "0.8", "grain": "0.4",
                         "wet": "True", "delayed-diffuse": "False"}),
        ("Watercolor Eraser", {"pen-type": "WetRemoveDensity", "radius": "10.0", "opacity": "0.8", "wet": "True",
                               "delayed-diffuse": "False"}),
        ("Diffuse Wash", {"pen-type": "WetDiffuseSubtractive", "radius": "10.0", "opacity": "0.7", "wet": "True",
                          "delayed-diffuse": "False"}),
    ]),
    ("Real Watercolor", "#2f7398", [
        ("Real Cover", {"pen-type": "WetLBMCover", "radius": "12.5", "opacity": "0.75", "delayed-diffuse": "False",
                        "granulation": "0.4", "animation-step": "2.0"}),
        ("Real Replace", {"pen-type": "WetLBMReplace", "radius": "12.5", "opacity": "0.75",
                          "delayed-diffuse": "False", "animation-step": "2.0"}),
        ("Real Dry Buildup", {"pen-type": "WetLBMAddDriedBuildup", "radius": "12.5", "opacity": "0.75",
                              "delayed-diffuse": "False", "animation-step": "2.0"}),
        ("Real Dry Cover", {"pen-type": "WetLBMAddDriedCover", "radius": "12.5", "opacity": "0.75",
                            "delayed-diffuse": "False", "animation-step": "2.0"}),
        ("Real Bristle Wash", merged(BRISTLES, {"dab-type": "WaterColorCamelHair", "pen-type": "WetLBMBuildup",
                                                "opacity": "0.75", "delayed-diffuse": "False",
                                                "animation-step": "2.0"})),
        ("Real Wet Oil", {"pen-type": "WetLBMOil", "radius": "12.0", "opacity": "0.8", "delayed-diffuse": "False",
                          "animation-step": "2.0"}),
    ]),
    ("Watercolor Particles", "#7896c0", [
        ("Watercolor Flow Particles", merged(PARTICLES, {"dab-type": "WaterColorFlowParticles",
                                                         "pen-type": "WetLBMBuildup", "particle-count": "0.25",
                                                         "delayed-diffuse": "False"})),
        ("Watercolor Orbit Particles", merged(PARTICLES, {"dab-type": "WaterColorOrbitParticles",
                                                          "pen-type": "WetLBMBuildup", "particle-count": "0.2",
                                                          "particle-orbit-velocity": "1.0",
                                                          "particle-orbit-acceleration": "0.9",
                                                          "particle-orbit-gravity": "1.0",
                                                          "delayed-diffuse": "False"})),
        ("Watercolor Spring Particles", merged(PARTICLES, {"dab-type": "WaterColorSpringParticles",
                                                           "pen-type": "WetLBMBuildup", "radius": "24.0",
                                                           "particle-spring-min-length": "0.5",
                                                           "delayed-diffuse": "False"})),
        ("Grainy Flow Particles", merged(PARTICLES, {"dab-type": "WaterColorFlowParticles",
                                                     "pen-type": "GrainWetSubtractive", "particle-count": "0.25",
                                                     "wet": "True", "delayed-diffuse": "False"})),
    ]),
    ("Blenders", "#8c705a", [
        ("Dirty Round Blender", merged(BRISTLES, {"dab-type": "BlendCamelHair", "pen-type": "GrainPenOpacity",
                                                  "oil-dirty-mode": "True"})),
        ("Flat Blender", merged(BRISTLES, {"dab-type": "BlendFlat", "pen-type": "GrainPenOpacity", "radius": "14.0"})),
    ]),
    ("Liquid Ink", None, [
        ("Ink Only", merged(INK, {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "InkOnly"})),
        ("Color Only", merged(INK, {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "ColorOnly"})),
        ("Soften Ink", merged(INK, {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "SoftenInkPlusColor"})),
        ("Soften Ink Only", merged(INK, {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "SoftenInkOnly"})),
        ("Soften Color Only", merged(INK, {"dab-type": "LiquidInkCamelHair",
                                           "liquid-ink-type": "SoftenColorOnly"})),
        ("Ink Eraser", merged(INK, {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "Erase"})),
        ("Presoftened Ink", merged(INK, {"dab-type": "LiquidInkCamelHair",
                                         "liquid-ink-type": "PresoftenedInkPlusColor"})),
        ("Flat Ink", merged(INK, {"dab-type": "LiquidInkFlat", "radius": "10.0"})),
        ("Ink Knife", merged(INK, {"dab-type": "LiquidInkPaletteKnife", "radius": "12.0", "thinness": "0.15"})),
        ("Ink Spray", merged(INK, {"dab-type": "LiquidInkBristleSpray", "radius": "12.0"})),
        ("Ink Airbrush", merged(INK, {"dab-type": "LiquidInkAirbrush", "radius": "14.0", "spread": "0.7",
                                      "feature-size": "1.5", "flow": "100.0"})),
    ]),
    ("Bristle Oils", None, [
        ("Palette Knife", merged(BRISTLES, {"dab-type": "PaletteKnife", "pen-type": "GrainPenOpacity",
                                            "radius": "14.0", "thinness": "0.15"})),
        ("Bristle Spray", merged(BRISTLES, {"dab-type": "BristleSpray", "pen-type": "GrainPenOpacity"})),
        ("Thick Round", merged(BRISTLES, {"dab-type": "ThickCamelHair", "pen-type": "GrainPenOpacity"})),
        ("Digital Oil", {"dab-type": "DigitalOilTool", "pen-type": "GrainPenOpacity", "radius": "12.0"}),
        ("Rendered Round", {"dab-type": "Rendered", "pen-type": "GrainPenOpacity", "radius": "10.0"}),
        ("Rake", {"stroke-type": "Rake", "pen-type": "GrainPenOpacity", "radius": "14.0", "njitter": "8",
                  "bristle-scale": "0.5", "contact-angle": "90.0", "turn": "0.5"}),
        ("Static Bristle", {"dab-type": "StaticBristle", "pen-type": "GrainPenOpacity", "radius": "12.0",
                            "factor": "0.5", "rand-rad": "0.5", "speckle-scale": "2.0", "scale-size": "0.5"}),
    ]),
    ("Soft Airbrushes", None, [
        ("Pixel Airbrush", {"dab-type": "PixelAirbrush", "radius": "16.0", "spread": "0.7", "feature-size": "1.5",
                            "opacity": "0.6", "flow": "100.0"}),
        ("Line Airbrush", {"dab-type": "LineAirbrush", "radius": "16.0", "spread": "0.7", "feature-size": "1.5",
                           "opacity": "0.6", "flow": "100.0"}),
        ("Projection Airbrush", {"dab-type": "Projection", "radius": "16.0", "spread": "0.7",
                                 "feature-size": "1.5", "opacity": "0.6", "flow": "100.0"}),
    ]),
    # Each hose variant paints the nozzle of its own name (its content link,
    # see CONTENT_LINKS); its radius is half its nozzle's item size, so a
    # full press stamps the items at their own size.
    ("Image Hose", "#6a9a3c", [
        ("Leaves", merged(HOSE, {"radius": "20.0", "min-radius-fraction": "0.6", "radius-animator": "Pressure",
                                 "rank1-animator": "Random", "advance": "1.2", "jitter": "0.4"})),
        ("Pebbles", merged(HOSE, {"radius": "16.0", "rank1-animator": "Pressure", "advance": "1.4",
                                  "jitter": "0.3"})),
        ("Stars", merged(HOSE, {"radius": "18.0", "rank1-animator": "Sequential", "advance": "2.0"})),
        ("Grass", merged(HOSE, {"radius": "20.0", "rank1-animator": "Angle", "advance": "0.6"})),
    ]),
    ("Erasers", "#a09890", [
        ("Round Eraser", {"dab-type": "Eraser", "pen-type": "Eraser", "radius": "10.0"}),
    ]),
]

LIBRARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Brushes", "Orvella Brushes")

CATEGORY_DATA = """<?xml version="1.0" encoding="utf-8" ?>
<!-- Orvella 12 Brush Category Data -->
<orvella-brush-category-data>
\t<status-parameters
\t\tcurrent-variant="%s"
\t\tname-override=""
\t\tvisible="true">
\t</status-parameters>
\t<hidden-variants/>
%s\t<first-use time="0" />
</orvella-brush-category-data>
"""


def content_lines(links):
    """The category data's lines of the variants' content links."""
    if not links:
        return ""
    lines = ["\t<content>\n"]
    for variant in sorted(links):
        lines.append('\t\t<link variant-key="%s" default-id="%s" current-id="%s" />\n'
                     % (variant, links[variant], links[variant]))
    lines.append("\t</content>\n")
    return "".join(lines)

SECTION = re.compile(r"^\t<([\w-]+)\s*$")
SETTING = re.compile(r'^(\t\t)([\w-]+)="([^"]*)"(.*)$')


def variant_text(template, settings):
    """The template's lines with `settings` changed; every setting must match once."""
    section = None
    out, used = [], set()
    for line in template:
        m = SECTION.match(line)
        if m:
            section = m.group(1)
        m = SETTING.match(line)
        if m:
            name = m.group(2)
            for key in (section + "/" + name, name):
                if key in settings:
                    line = '%s%s="%s"%s' % (m.group(1), name, settings[key], m.group(4))
                    if key in used:
                        sys.exit("setting %s is not one attribute: name its section" % key)
                    used.add(key)
                    break
        out.append(line)
    unknown = set(settings) - used
    if unknown:
        sys.exit("no such setting: %s" % ", ".join(sorted(unknown)))
    return "\n".join(out) + "\n"


def main():
    library = sys.argv[1] if len(sys.argv) > 1 else LIBRARY
    with open(os.path.join(library, "Basic Round", "Round.xml"), encoding="utf-8") as f:
        template = f.read().split("\n")
    if template and template[-1] == "":
        template.pop()
    for category, colour, variants in VARIANTS:
        folder = os.path.join(library, category)
        os.makedirs(folder, exist_ok=True)
        picture = os.path.join(library, category + ".jpg")
        if colour is not None and not os.path.exists(picture):
            subprocess.run(["convert", "-size", "30x30", "xc:" + colour, "-fill", "white", "-draw",
                            "circle 15,15 15,6", "-quality", "90", "jpg:" + picture], check=True)
        data = os.path.join(folder, "Category.data")
        if not os.path.exists(data):
            with open(data, "w", encoding="utf-8") as f:
                f.write(CATEGORY_DATA % (variants[0][0], content_lines(CONTENT_LINKS.get(category))))
        for name, settings in variants:
            with open(os.path.join(folder, name + ".xml"), "w", encoding="utf-8") as f:
                f.write(variant_text(template, settings))


if __name__ == "__main__":
    main()
