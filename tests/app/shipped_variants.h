// The brush variants the program ships, read from its brush library with
// the attributes their files give, and the paint laid first under the
// variants that change paint already there rather than lay their own.
#pragma once

#include "support/test_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace shipped_variants {

// A shipped variant: its category, its name and its attributes as written.
struct Variant {
    std::string category, name;
    std::map<std::string, std::string> attributes;
    std::string Attribute(const std::string& key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
    std::string Key() const { return category + "/" + name; }
};

inline std::filesystem::path Library() {
    return std::filesystem::path(orvella_test::resources_dir()) / "Brushes" / "Orvella Brushes";
}

// Every variant file of every category, by category and name.
inline std::vector<Variant> ShippedVariants() {
    namespace fs = std::filesystem;
    std::vector<Variant> out;
    const std::regex attribute(R"re(([\w-]+)="([^"]*)")re");
    for (const fs::directory_entry& folder : fs::directory_iterator(Library())) {
        if (!folder.is_directory()) continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".xml") continue;
            std::ifstream in(file.path());
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            Variant v{folder.path().filename().string(), file.path().stem().string(), {}};
            // The first of a repeated name (the dab application's "wetness").
            for (auto m = std::sregex_iterator(text.begin(), text.end(), attribute);
                 m != std::sregex_iterator(); ++m)
                v.attributes.emplace((*m)[1].str(), (*m)[2].str());
            out.push_back(std::move(v));
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Variant& a, const Variant& b) { return a.Key() < b.Key(); });
    return out;
}

// A stroke laid before the variant tried: a variant ("category/variant") in
// a colour, along the path the variant follows or across it.
struct Ground {
    const char* variant;
    uint32_t colour;
    bool across;
};
constexpr uint32_t kRed = 0xC83C28, kBlue = 0x1E3CAA;

// The grounds of a variant ("category/variant"); empty for a variant that
// lays its own paint.
inline const std::vector<Ground>& GroundOf(const std::string& key) {
    static const std::map<std::string, std::vector<Ground>> paints_over = {
        {"Blenders/Flat Blender", {{"Basic Round/Large Round", kRed, true}}},
        {"Erasers/Round Eraser", {{"Basic Round/Large Round", kRed, true}}},
        {"Sketch_Pad/Blender", {{"Basic Round/Large Round", kRed, true}}},
        {"Sketch_Pad/Eraser", {{"Basic Round/Large Round", kRed, true}}},
        {"Liquid Ink/Color Only", {{"Liquid Ink/Smooth Ink", kRed, false}}},
        {"Liquid Ink/Ink Eraser", {{"Liquid Ink/Smooth Ink", kRed, true}}},
        {"Liquid Ink/Ink Resist", {{"Liquid Ink/Smooth Ink", kRed, true}}},
        {"Liquid Ink/Soften Color Only",
         {{"Liquid Ink/Smooth Ink", kRed, true}, {"Liquid Ink/Smooth Ink", kBlue, false}}},
        {"Liquid Ink/Soften Ink", {{"Liquid Ink/Smooth Ink", kRed, true}}},
        {"Liquid Ink/Soften Ink Only", {{"Liquid Ink/Smooth Ink", kRed, true}}},
        {"Watercolor/Watercolor Eraser", {{"Watercolor/Grainy Wash", kRed, true}}},
    };
    static const std::vector<Ground> none;
    const auto found = paints_over.find(key);
    return found == paints_over.end() ? none : found->second;
}

} // namespace shipped_variants
