// A text layer for the text object's tests, set in a font list of its own
// (other tests shut the platform's list down) through a registered host.
#pragma once

#include "picture/picture.h"
#include "platform/font/kvo_font.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/scan_converter.h"
#include "text/text_host.h"
#include "text/text_object.h"

namespace text_fixture {

class OwnFontList final : public Zantiq::Orvella::Text::ITextHost {
public:
    OwnFontList() : previous_(Zantiq::Orvella::Text::TextHost::set(this)) {
        Zantiq::Orvella::Text::install_text_media_state();
    }
    ~OwnFontList() override { Zantiq::Orvella::Text::TextHost::set(previous_); }
    OwnFontList(const OwnFontList&) = delete;
    OwnFontList& operator=(const OwnFontList&) = delete;
    Zantiq::Orvella::ShapeKernel::CFontList* font_list() override { return &list_; }
    Zantiq::Orvella::ShapeKernel::CFontList& List() { return list_; }

private:
    Zantiq::Orvella::ShapeKernel::CFontList list_{
        TFontList::GetFontList(), Zantiq::Orvella::ShapeKernel::the_scan_converter()};
    ITextHost* previous_;
};

// A layer at (20, 10)-(60, 30) with its text; the fonts outlive both.
struct Layer {
    Layer() {
        layer.bounds = Rect{10, 20, 30, 60};
        layer.text = new Zantiq::Orvella::Text::CText(&layer, nullptr, nullptr);
    }
    Zantiq::Orvella::Text::CText& text() { return *layer.text; }
    OwnFontList fonts;
    Zantiq::Orvella::Picture::text_cruiser layer;
};

} // namespace text_fixture
