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
#include <string>
#include <utility>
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

// Every name="value" pair of a variant file, in the order written: a name is
// a run of letters, digits, '_' and '-' right before the '=', the value all up
// to the next quote (the text is scanned by hand: the standard library's
// regular expressions, unoptimised, took most of a listing's time).
inline std::vector<std::pair<std::string, std::string>> QuotedAttributes(const std::string& text) {
    const auto name_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        if (!name_char(text[at])) {
            ++at;
            continue;
        }
        const size_t name = at;
        while (at < text.size() && name_char(text[at])) ++at;
        if (text.compare(at, 2, "=\"") != 0) continue;
        const size_t close = text.find('"', at + 2);
        if (close == std::string::npos) continue;
        out.emplace_back(text.substr(name, at - name), text.substr(at + 2, close - at - 2));
        at = close + 1;
    }
    return out;
}

// Every variant file of every category, by category and name.
inline std::vector<Variant> ShippedVariants() {
    namespace fs = std::filesystem;
    std::vector<Variant> out;
    for (const fs::directory_entry& folder : fs::directory_iterator(Library())) {
        if (!folder.is_directory()) continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".xml") continue;
            std::ifstream in(file.path());
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            Variant v{folder.path().filename().string(), file.path().stem().string(), {}};
            // The first of a repeated name (the dab application's "wetness").
            for (auto& [key, value] : QuotedAttributes(text)) v.attributes.emplace(std::move(key), std::move(value));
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
