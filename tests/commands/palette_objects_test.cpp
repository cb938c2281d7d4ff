// The controls of a category themselves: the first of a type (data-binding
// proxies passed over), tool tips, pop-up rebuilds, and moving controls out
// of view and back.
#include "commands/palette_objects.h"

#include "commands/update_dispatch.h"
#include "quiet_palette_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Zantiq::Orvella::Commands;

// Sits outside the anonymous namespace because the popupRecord() override has to return this same
// type; a struct declared inside would be a different one and the override would not match.
struct popup_record {
    int rebuilt = 0;
};

namespace {

// Stands in for a real control. Only Update and Enable write to the journal; moves, tips and
// highlighting just change public fields, which the tests read directly.
class ClassicControl : public orvella_test::QuietPaletteObject<IClassicControl> {
public:
    ClassicControl(short type, std::vector<std::string>* journal, std::string name)
        : type(type), journal(journal), name(std::move(name)) {}
    short GetType() const override { return type; }
    // Records the position held at the time of the call, so the journal shows whether a redraw
    // came before or after a move: "a:Update@20f" is a at 20 with the flag false.
    void Update(bool flag) override { journal->push_back(name + ":Update@" + std::to_string(left) + (flag ? "t" : "f")); }
    void Enable(bool on, bool) override { journal->push_back(name + (on ? ":on" : ":off")); }
    // The sum is computed as int and cut back to short. The vertical distance is dropped, since
    // the tests look at horizontal moves alone.
    void translate(short dx, short) override { left = short(left + dx); }
    short redrawLeft() const override { return left; }
    void setToolTip(const std::string& tip) override { toolTip = tip; }
    // Answers for a control of whatever type, so a pop-up rebuild has to pick its controls by type
    // and cannot rely on a null record to skip the others.
    popup_record* popupRecord() override { return &record; }
    short buttonValue() const override { return value; }
    bool highlighted() const override { return isHighlighted; }
    void setHighlighted(bool on) override { isHighlighted = on; }
    bool disabled() const override { return isDisabled; }
    void setDisabled(bool on) override { isDisabled = on; }
    RadioGroup* group() const override { return inGroup; }
    RadioGroup* linkedGroup() const override { return linked; }
    bool hasPalette() const override { return inPalette; }
    bool paletteSearchesContainers() const override { return searchContainers; }
    // Copies the shared list as it stands at the time of the call, so buttons added after this one
    // are included. A control without a list has no siblings.
    std::vector<IClassicControl*> siblings() const override { return list ? *list : std::vector<IClassicControl*>{}; }
    std::vector<IClassicControl*> containedControls() const override { return held; }

    short type;
    short left = 20;
    std::string toolTip;
    popup_record record;
    short value = 0;
    bool isHighlighted = false;
    bool isDisabled = false;
    RadioGroup* inGroup = nullptr;
    RadioGroup* linked = nullptr;
    bool inPalette = true;
    bool searchContainers = false;
    // Not owned: the list belongs to the test or its fixture and must stay alive for as long as
    // siblings() may be called.
    const std::vector<IClassicControl*>* list = nullptr;
    std::vector<IClassicControl*> held;

private:
    std::vector<std::string>* journal;
    std::string name;
};

// A registered object that is no classic control (a data-binding proxy).
class NotClassic : public orvella_test::QuietPaletteObject<> {
public:
    // A look-up that trusted the type number alone would return this object as the first slider.
    short GetType() const override { return kSlider; } // even claiming a type
    void Update(bool) override { ++updates; }
    int updates = 0;
};

// Keeps the controls alive and remembers each registration as a category and object pair, because
// the update table outlives a single test and has to be emptied by hand.
class PaletteObjects : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& [category, object] : registered) update_table_manager(false, category, object);
    }
    // The returned reference stays valid when the vector grows, because the vector moves the
    // owning pointers and not the controls themselves.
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
    // Registered before the real controls, so that it takes the first slot of the category and a
    // search for a slider meets it first.
    update_table_manager(true, 90, &proxy);
    registered.emplace_back(90, &proxy);
    // A classic control without a usable type also comes ahead of the slider and has to be passed
    // over.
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
    // The table covers categories 0 to 543, so -1 and 544 are the nearest values outside it at
    // either end; both give null.
    EXPECT_EQ(get_slider_object(-1), nullptr);
    EXPECT_EQ(get_slider_object(544), nullptr);

    // A length-prefixed string: the leading 4 counts the characters that follow, and there is no
    // closing zero.
    const unsigned char tip[] = {4, 'S', 'i', 'z', 'e'};
    // Unlike get_slider_object, which stops at the first match, this reaches both sliders of the
    // category and leaves the check box alone.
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
    // Placed exactly on the boundary between in view and out of view, to show that neither hiding
    // nor showing moves such a control.
    edge.left = kHiddenOffset;
    NotClassic proxy;
    update_table_manager(true, 91, &proxy);
    registered.emplace_back(91, &proxy);
    // Hiding a adds 10000 to its position, 20 becoming 10020. It is redrawn once at the old place
    // with false and once at the new place with the flag passed here. The edge control gets no
    // redraw.
    show_hide_objects_in_updt_cat(false, 91, true);
    EXPECT_EQ(a.left, 10020);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update@20f", "a:Update@10020t"}));
    journal.clear();
    // Hiding twice must not add the offset twice: a second move would put a at 20020, and one
    // later show would no longer bring it back to 20.
    show_hide_objects_in_updt_cat(false, 91, true); // already out of view
    EXPECT_TRUE(journal.empty());
    show_hide_objects_in_updt_cat(true, 91, false);
    EXPECT_EQ(a.left, 20);
    EXPECT_EQ(edge.left, kHiddenOffset); // exactly at the offset: left alone
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update@20f"}));

    EXPECT_EQ(proxy.updates, 0);

    enable_disable_palette_object(false, &a, false);
    // A null control is accepted and does nothing, so the last journal entry is still the one from
    // switching a off.
    enable_disable_palette_object(true, nullptr, false);
    EXPECT_EQ(journal.back(), "a:off");
}

// A palette of radio buttons: one list, the buttons of the given values
// (type 2 unless given), all in one group whose first button is current.
class RadioPalette : public PaletteObjects {
protected:
    // The buttons share one group and one sibling list, both owned by the fixture. Base and flags
    // are left to the test, which must set them before calling update_rb_group.
    ClassicControl& button(short value, short type = kRadioButton) {
        ClassicControl& b = add(92, type, "b" + std::to_string(value));
        b.value = value;
        b.inGroup = &radio;
        b.list = &siblings;
        siblings.push_back(&b);
        // Only the first button added finds the group without a current one, so it alone starts
        // out current and highlighted.
        if (!radio.current) {
            radio.current = &b;
            b.isHighlighted = true;
        }
        return b;
    }
    RadioGroup radio;
    std::vector<IClassicControl*> siblings;
};

TEST_F(RadioPalette, SelectingAValue) {
    radio.base = 100;
    // With a base of 100, this button stands for the group's starting value 0. Asking for 3 looks
    // for 100 + 3 and finds the button valued 103, passing over the one valued 3.
    ClassicControl& first = button(100);
    ClassicControl& plain = button(3);
    ClassicControl& based = button(103);
    // The group's own value: nothing, not even a redraw.
    update_rb_group(&radio, 0, true);
    EXPECT_TRUE(journal.empty());
    // The base is added...
    update_rb_group(&radio, 3, true);
    EXPECT_EQ(radio.current, &based);
    EXPECT_TRUE(based.highlighted());
    EXPECT_FALSE(first.highlighted());
    EXPECT_EQ(radio.value, 3);
    // ...unless the group compares the value itself.
    radio.flags = RadioGroup::kCompareValueItself;
    // Put back to 0, since asking for the value the group already holds returns at once and the
    // new flag would go untested.
    radio.value = 0;
    update_rb_group(&radio, 3, true);
    EXPECT_EQ(radio.current, &plain);
    // A value no button has: the old button stays current, unhighlighted.
    update_rb_group(&radio, 42, true);
    EXPECT_EQ(radio.current, &plain);
    EXPECT_FALSE(plain.highlighted());
    // The failed request for 42 is not stored; the group keeps the last value that matched a
    // button.
    EXPECT_EQ(radio.value, 3);
    update_rb_group(nullptr, 1, true);
}

TEST_F(RadioPalette, LinkedGroupsAndOtherKinds) {
    ClassicControl& first = button(0);
    ClassicControl& other = button(2, kOtherRadioButton);
    RadioGroup mirror;
    // The mirror starts on the first button, so the later checks can only pass if selecting the
    // other button also moves its linked group.
    mirror.current = &first;
    other.linked = &mirror;
    update_rb_group(&radio, 2, false);
    EXPECT_EQ(radio.current, &other); // type 30 counts when the palette searches no containers
    EXPECT_EQ(mirror.current, &other);
    EXPECT_EQ(mirror.value, 2);

    // Picture buttons need a palette, and are compared with base + value.
    RadioGroup pictures;
    pictures.flags = RadioGroup::kPictureButtons;
    pictures.base = 10;
    ClassicControl& p0 = add(93, kPictureButton, "p0");
    ClassicControl& p1 = add(93, kPictureButton, "p1");
    std::vector<IClassicControl*> row{&p0, &p1};
    p0.list = p1.list = &row;
    p0.value = 10;
    p1.value = 11;
    pictures.current = &p0;
    // What counts is the palette of the current button. Without one the request is dropped and p0
    // stays current; with it, the same request looks for 10 + 1 and selects p1.
    p0.inPalette = false;
    update_rb_group(&pictures, 1, false);
    EXPECT_EQ(pictures.current, &p0);
    p0.inPalette = true;
    update_rb_group(&pictures, 1, false);
    EXPECT_EQ(pictures.current, &p1);
    EXPECT_TRUE(p1.highlighted());
}

TEST_F(RadioPalette, ContainersAndEnabling) {
    ClassicControl& first = button(0);
    ClassicControl& second = button(1);
    ClassicControl& box = add(94, kContainer, "box");
    ClassicControl& inner = add(94, kRadioButton, "inner");
    inner.value = 1;
    box.held = {&first, &inner};
    // Two buttons now have the value 1: second in the plain sibling list and inner inside the box.
    // The old button's searchContainers decides that inner wins.
    siblings.insert(siblings.begin(), &box);
    first.searchContainers = true;
    radio.flags = RadioGroup::kCompareValueItself;
    update_rb_group(&radio, 1, false);
    EXPECT_EQ(radio.current, &inner); // found in the container that holds the old button
    EXPECT_FALSE(second.highlighted());

    // A whole group: only buttons whose state changes are redrawn.
    radio.current = &first;
    // Already disabled, so disabling the group changes only first. The journal must match exactly,
    // which also shows that the box and inner are not redrawn.
    second.isDisabled = true;
    journal.clear();
    enable_disable_rb_group(false, &radio, true);
    EXPECT_TRUE(first.disabled());
    EXPECT_EQ(journal, std::vector<std::string>{"b0:Update@20t"});

    // One button by value, through the category's radio buttons: redrawn
    // even when already in that state.
    first.searchContainers = false;
    journal.clear();
    // Category 92 holds just first and second, the other two being in 94. The search for value 1
    // runs once from each of them, hence the two redraws of b1.
    enable_disable_rb_index(false, 92, 1, false);
    EXPECT_TRUE(second.disabled());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b1:Update@20f"), 2); // once per radio button of the category
}

} // namespace
