// The controls of a category themselves: the first of a type (data-binding
// proxies passed over), tool tips, pop-up rebuilds, and moving controls out
// of view and back.
#include "commands/palette_objects.h"

#include "commands/update_dispatch.h"
#include "quiet_palette_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zantiq::Orvella::Commands;

struct popup_record {
    int rebuilt = 0;
};

namespace {

class ClassicControl : public orvella_test::QuietPaletteObject<IClassicControl> {
public:
    ClassicControl(short type, std::vector<std::string>* journal, std::string name)
        : type(type), journal(journal), name(std::move(name)) {}
    short GetType() const override { return type; }
    void Update(bool flag) override { journal->push_back(name + ":Update@" + std::to_string(left) + (flag ? "t" : "f")); }
    void Enable(bool on, bool) override { journal->push_back(name + (on ? ":on" : ":off")); }
    void translate(short dx, short) override { left = short(left + dx); }
    short redrawLeft() const override { return left; }
    void setToolTip(const std::string& tip) override { toolTip = tip; }
    popup_record* popupRecord() override { return &record; }

    short type;
    short left = 20;
    std::string toolTip;
    popup_record record;

private:
    std::vector<std::string>* journal;
    std::string name;
};

// A registered object that is no classic control (a data-binding proxy).
class NotClassic : public orvella_test::QuietPaletteObject<> {
public:
    short GetType() const override { return kSlider; } // even claiming a type
    void Update(bool) override { ++updates; }
    int updates = 0;
};

class PaletteObjects : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& [category, object] : registered) update_table_manager(false, category, object);
    }
    ClassicControl& add(short category, short type, const std::string& name) {
        controls.push_back(std::make_unique<ClassicControl>(type, &journal, name));
        update_table_manager(true, category, controls.back().get());
        registered.emplace_back(category, controls.back().get());
        return *controls.back();
    }
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<ClassicControl>> controls;
    std::vector<std::pair<short, Zantiq::Orvella::DataBinding::IPaletteObject*>> registered;
};

TEST_F(PaletteObjects, FirstOfEachType) {
    NotClassic proxy;
    update_table_manager(true, 90, &proxy);
    registered.emplace_back(90, &proxy);
    add(90, kNotClassic, "typeless");
    ClassicControl& slider = add(90, kSlider, "slider");
    ClassicControl& second = add(90, kSlider, "second");
    ClassicControl& popup = add(90, kPopup, "popup");
    ClassicControl& box = add(90, kCheckBox, "box");
    EXPECT_EQ(get_slider_object(90), &slider);
    EXPECT_EQ(get_popup_object(90), &popup);
    EXPECT_EQ(get_checkbox_object(90), &box);
    EXPECT_EQ(get_qdraw_rect_object(90), nullptr);
    EXPECT_EQ(get_m24_object_using_hit_proc(90, nullptr), nullptr);
    EXPECT_EQ(get_slider_object(-1), nullptr);
    EXPECT_EQ(get_slider_object(544), nullptr);

    const unsigned char tip[] = {4, 'S', 'i', 'z', 'e'};
    set_slider_tt_in_updt_cat(90, tip);
    EXPECT_EQ(slider.toolTip, "Size");
    EXPECT_EQ(second.toolTip, "Size");
    EXPECT_EQ(box.toolTip, "");

    rebuild_updt_cat_popups(90, [](popup_record* r) { ++r->rebuilt; });
    EXPECT_EQ(popup.record.rebuilt, 1);
    EXPECT_EQ(slider.record.rebuilt, 0);
}

TEST_F(PaletteObjects, HideAndShow) {
    ClassicControl& a = add(91, kCheckBox, "a");
    ClassicControl& edge = add(91, kSlider, "edge");
    edge.left = kHiddenOffset;
    NotClassic proxy;
    update_table_manager(true, 91, &proxy);
    registered.emplace_back(91, &proxy);
    show_hide_objects_in_updt_cat(false, 91, true);
    EXPECT_EQ(a.left, 10020);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update@20f", "a:Update@10020t"}));
    journal.clear();
    show_hide_objects_in_updt_cat(false, 91, true); // already out of view
    EXPECT_TRUE(journal.empty());
    show_hide_objects_in_updt_cat(true, 91, false);
    EXPECT_EQ(a.left, 20);
    EXPECT_EQ(edge.left, kHiddenOffset); // exactly at the offset: left alone
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update@20f"}));

    EXPECT_EQ(proxy.updates, 0);

    enable_disable_palette_object(false, &a, false);
    enable_disable_palette_object(true, nullptr, false);
    EXPECT_EQ(journal.back(), "a:off");
}

} // namespace
