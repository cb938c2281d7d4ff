// A key press in the text tool on a text layer of 500 characters (ten lines
// of DejaVu Sans at 24 points) to the redrawn view: the character typed at
// the end of the text (its glyph, the line re-aligned, the layer's bounds,
// name and undo step), then the composite of the layer's area rebuilt as the
// view shows it. Every other press is Backspace, so the text stays at 500
// characters. Milliseconds of the thread's processor time per press, and
// the same press without the composite for the text's own share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "rip/tile_manager.h"
#include "text/text_layers_install.h"
#include "text/text_object.h"
#include "text/text_tool.h"
#include "thread_clock.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace Text = Zantiq::Orvella::Text;

namespace text_typing_bench {

constexpr int kCharacters = 500;
constexpr int kLineLength = 50;

struct TypedDocument {
    TypedDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        if (!Layers::composite_init()) return;
        Text::install_text_layers();
        doc = Picture::make_picture(900, 1200, "", 0x00FFFFFFu, false, false);
        if (doc == nullptr) return;
        Picture::canvas::SetCanvasMainBuffer(doc);
        const int at[2] = {40 * 65536, 80 * 65536};
        layer = Text::new_text(at, doc, nullptr);
        if (layer == nullptr) return;
        TKvoStringUTF8 face;
        face.FromUTF8("DejaVu Sans");
        layer->text->TryToChangeFont(face);
        layer->text->SetPointSize(24.0f);
        std::string text;
        const std::string words = "the quick brown fox jumps over a lazy dog ";
        for (int i = 0; i < kCharacters; ++i)
            text += (i + 1) % kLineLength == 0 ? '\r' : words[size_t(i) % words.size()];
        TKvoStringUTF8 typed;
        typed.FromUTF8(text.c_str());
        layer->text->ChangeText(typed);
        layer->text->UpdateFloaterBounds();
        append_cruiser(&doc->children, layer);
        doc->set_selected_cruiser(layer);
        layer->selected = true;
    }
    Picture::canvas* doc = nullptr;
    Picture::text_cruiser* layer = nullptr;
};

TypedDocument& Shared() {
    static TypedDocument shared;
    return shared;
}

// The composite of the layer's area, as the view redraws it.
void RedrawLayerArea(Picture::canvas* doc, const Rect& r, std::vector<uint32_t>& row) {
    const int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, doc->width);
    if (right <= left) return;
    row.resize(size_t(right - left));
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, doc->height); ++y)
        model.pb_get_composited(doc, y, left, right - left, row.data());
}

void Run(benchmark::State& state, bool redraw) {
    TypedDocument& d = Shared();
    if (d.layer == nullptr || d.layer->text->GetCharCount() != kCharacters) {
        state.SkipWithError("no text layer of 500 characters (is DejaVu Sans installed?)");
        return;
    }
    std::vector<uint32_t> row;
    double total = 0.0;
    bool type = true;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (type)
            Text::insert_text_character(d.doc, 'x');
        else
            Text::delete_text_character(d.doc);
        if (redraw) RedrawLayerArea(d.doc, d.layer->bounds, row);
        const double seconds = thread_clock::ThreadSeconds() - start;
        state.SetIterationTime(seconds);
        total += seconds;
        type = !type;
    }
    state.counters["ms_per_key_press"] = total * 1e3 / double(state.iterations());
    state.counters["characters"] = double(d.layer->text->GetCharCount());
}

void BM_KeyPressToRedrawnView(benchmark::State& state) { Run(state, true); }
// The text's own work alone (no composite), for the share of the redraw.
void BM_KeyPressTextWorkOnly(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_KeyPressToRedrawnView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KeyPressTextWorkOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace text_typing_bench
