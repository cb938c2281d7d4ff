// Editing a text placement: typing at the end and in the middle, over a
// selection and with line breaks; deleting backwards; caret moves; the
// insertion point of a click; words; the clipboard (line breaks and line
// feeds, a paste too long for a layer); the text box and its crossing rule;
// edges under a mapping that never flattens; mouse selection by click,
// double click and shift-click; and the caret blink.
#include "text/text_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/font/kvo_font.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/scan_converter.h"
#include "text/text_host.h"
#include "text/text_object.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_editing_cases {

// Every glyph a 4 x 6 box advancing 5 at size 10: 18 placement units.
class EditBoxFont final : public TKvoFont {
public:
    // Size 10 makes the advance of 5 half an em. An em is 36 placement units, so a character is 18
    // units wide and the positions expected below are multiples of 18 wherever no tracking is set.
    EditBoxFont() { SetSize(10.0f); }
    // The character code is ignored, so apart from line breaks a position depends on how many
    // characters stand before it, not on which ones.
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo, KvoOutlineQuadToProc,
                        KvoOutlineCubicToProc, KvoOutlineCloseProc closePath, unsigned short, TKvoCharacterMetrics& metrics,
                        void* data) override {
        moveTo({0, 0}, false, data);
        lineTo({4, 0}, data);
        lineTo({4, 6}, data);
        lineTo({0, 6}, data);
        closePath(data);
        metrics.advanceWidth = 5.0f;
        return 0;
    }
};

// A clock and a clipboard of the test's own.
class EditHost final : public Text::ITextHost {
public:
    // Registration lasts as long as the object: the constructor puts itself in place and keeps the
    // host it displaced, and the destructor puts that one back. Nested hosts must go in reverse
    // order, and copying is off because a copy's destructor would restore the old host too early.
    EditHost() : previous_(Text::TextHost::set(this)) {}
    ~EditHost() override { Text::TextHost::set(previous_); }
    EditHost(const EditHost&) = delete;
    EditHost& operator=(const EditHost&) = delete;
    // Time stands still until a test raises ticks, so a deadline can be checked to the tick
    // without waiting.
    uint32_t now_ticks() override { return ticks; }
    uint32_t double_click_ticks() override { return 30; }
    void write_clipboard_text(const TKvoStringUTF8& t) override { clipboard = t, hasClip = true; }
    // The text is handed over even when nothing was ever copied; only the result tells that case
    // from a copied empty text.
    bool read_clipboard_text(TKvoStringUTF8& t) override {
        t = clipboard;
        return hasClip;
    }
    uint32_t ticks = 1000;
    TKvoStringUTF8 clipboard;
    bool hasClip = false;

private:
    Text::ITextHost* previous_;
};

// Members are built in the order of their declaration: the host registers first, and face, font
// and curve exist before the placement that is given them. Destruction runs the other way, so the
// placement goes while the others still stand. Keep that order when adding members.
class Editing : public ::testing::Test {
protected:
    // With hJust 0 a line starts at x 0, so character i of an untracked first line stands at 18 x
    // i.
    Editing() : placement(nullptr, &font, CPixel(0u), curve) { placement.hJust = 0; }
    // A '\n' is sent as the carriage return code, the placement's line break. The cast through
    // unsigned char keeps bytes above 127 from turning into large codes by sign extension. A
    // failed ASSERT leaves only this helper, and the calling test runs on.
    void Type(const std::string& s) {
        for (char ch : s) {
            ShapeKernel::DTBounds region;
            const uint16_t code = ch == '\n' ? Text::CCharacter::kCarriageReturn
                                             : uint16_t(static_cast<unsigned char>(ch));
            ASSERT_EQ(placement.AddAnotherCharacter(code, region, false), 1);
        }
    }
    // Code 13 becomes '\n', but a real line feed, code 10, comes out as '\n' too. A test that must
    // tell the two apart has to look at the character's code, as the clipboard test does.
    std::string Text() const {
        TKvoStringUTF8 t;
        placement.GetText(t);
        std::string out;
        for (unsigned long i = 0; i < t.Length(); ++i) out += t.GetChar(i) == 13 ? '\n' : char(t.GetChar(i));
        return out;
    }
    // A caret is an empty selection, so it shows as the same index twice, such as "3..3".
    std::string Selection() const {
        return std::to_string(placement.selectionStart) + ".." + std::to_string(placement.selectionEnd);
    }
    float X(size_t i) const { return placement.characters[i]->charPoint.x; }
    EditHost host;
    EditBoxFont face;
    ShapeKernel::CFont font{&face, ShapeKernel::the_scan_converter(), nullptr};
    ShapeKernel::DTCurveTransformation curve;
    Text::CTextPlacement placement;
};

TEST_F(Editing, TypingAppendsAndInsertsWithTheCaretAfterTheNewCharacter) {
    Type("abc");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Selection(), "3..3");
    // Two characters of 18 units stand before index 2, and the caret after three is at 54.
    EXPECT_EQ(X(2), 36.0f);
    EXPECT_EQ(placement.caretPoint.x, 54.0f);
    EXPECT_EQ(placement.nextCharPoint.x, placement.caretPoint.x);
    EXPECT_FALSE(placement.characters[2]->shapes.empty()) << "each character gets its glyph";

    placement.SetCaretPos(1);
    Type("X");
    EXPECT_EQ(Text(), "aXbc");
    EXPECT_EQ(Selection(), "2..2");
    EXPECT_EQ(X(3), 54.0f) << "the tail is laid out again";
    EXPECT_EQ(placement.caretPoint.x, 36.0f);

    // In "aXbc" the range 1 to 3 covers "Xb"; Y takes its place at index 1 and the caret goes to
    // 2.
    placement.SetSelection(1, 3);
    Type("Y");
    EXPECT_EQ(Text(), "aYc") << "a selection is replaced";
    EXPECT_EQ(Selection(), "2..2");
}

// A layout advances each character by its advance plus the tracking rounded
// to 16.16 (0.1 em is 6554 / 65536, 3.6002197265625 units); the caret
// after the last character, and so the point typing puts the next one at,
// adds the plain 36 x 0.1 = 3.6 units instead.
TEST_F(Editing, TrackingAdvancesTheLayoutRoundedAndTheCaretAsGiven) {
    ASSERT_TRUE(placement.SetTracking(0.1f));
    Type("ab");
    EXPECT_FLOAT_EQ(X(1), 21.6f) << "typed at the caret";
    EXPECT_FLOAT_EQ(placement.caretPoint.x, 43.2f);
    EXPECT_EQ(placement.nextCharPoint.x, placement.caretPoint.x);
    // Laid out again, the characters take the rounded tracking.
    ASSERT_TRUE(placement.SetTracking(0.1f));
    // The same tracking set a second time still lays the text out, and x moves from 21.6 to
    // 21.60022. The caret adds the plain 18 + 3.6 to that point, so the two roundings meet in one
    // sum.
    EXPECT_EQ(X(1), 21.6002197265625f);
    EXPECT_FLOAT_EQ(placement.caretPoint.x, 21.6002197265625f + 21.6f);
    placement.SetCaretPos(1);
    Type("X");
    // Two rounded advances of 21.6002197265625. The caret at index 2 has a character after it, so
    // it takes that character's point exactly instead of adding an advance of its own.
    EXPECT_EQ(X(2), 43.200439453125f) << "typing in the middle lays the text out";
    EXPECT_EQ(placement.caretPoint.x, X(2));
}

TEST_F(Editing, LineBreaksAndDeletingBackwards) {
    Type("ab\n");
    EXPECT_EQ(placement.caretPoint.x, 0.0f);
    EXPECT_EQ(placement.caretPoint.y, 36.0f) << "the caret starts the next line";
    Type("c");
    EXPECT_EQ(X(3), 0.0f);
    EXPECT_EQ(placement.characters[3]->charPoint.y, 36.0f);

    // The first call removes "c" and the second the return before it, which must also undo the 36
    // units the return added to lineStart.y. Otherwise later typing would stay a line too low.
    ASSERT_TRUE(placement.DeleteLastCharacter(false));
    ASSERT_TRUE(placement.DeleteLastCharacter(false));
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(placement.lineStart.y, 0.0f) << "deleting the break moves the baseline back up";
    EXPECT_EQ(placement.caretPoint.x, 36.0f);
    EXPECT_EQ(placement.caretPoint.y, 0.0f);

    // Only "a", the character before the caret, goes. "b" is laid out again from x 0, and the
    // caret steps back with the deletion.
    placement.SetCaretPos(1);
    ASSERT_TRUE(placement.DeleteLastCharacter(false));
    EXPECT_EQ(Text(), "b");
    EXPECT_EQ(X(0), 0.0f);
    EXPECT_EQ(Selection(), "0..0");
    ASSERT_TRUE(placement.DeleteLastCharacter(false)) << "at index 0 nothing is deleted";
    EXPECT_EQ(Text(), "b");

    // Typed at caret 0, the letters make "xyzb". With a selection the deletion takes exactly its
    // range, "yz", and not the character before it as well.
    Type("xyz");
    placement.SetSelection(1, 3);
    ASSERT_TRUE(placement.DeleteLastCharacter(false));
    EXPECT_EQ(Text(), "xb");
    EXPECT_EQ(Selection(), "1..1");
}

TEST_F(Editing, CaretMovesAndSelections) {
    Type("abcd");
    // Key 28 steps left and 29 right, each stopping at the ends of the text. From a selection they
    // take no step but collapse it to its start or its end: 1..3 gives 1 for 28 and 3 for 29. Key
    // 30 leaves the caret alone.
    const struct {
        uint32_t start, end;
        uint8_t key;
        const char* after;
    } cases[] = {{2, 2, 28, "1..1"}, {0, 0, 28, "0..0"}, {2, 2, 29, "3..3"}, {4, 4, 29, "4..4"},
                 {1, 3, 28, "1..1"}, {1, 3, 29, "3..3"}, {2, 2, 30, "2..2"}};
    for (const auto& c : cases) {
        placement.SetSelection(c.start, c.end);
        placement.MoveCaret(c.key);
        EXPECT_EQ(Selection(), c.after) << c.start << ".." << c.end << " key " << int(c.key);
    }
    // Only four characters exist, so 9 becomes 4 and the pair 4, 2 is then swapped.
    placement.SetSelection(9, 2);
    EXPECT_EQ(Selection(), "2..4") << "clamped to the count and put the right way round";
    placement.SelectAll();
    EXPECT_EQ(Selection(), "0..4");
    // The caret point follows the start of a selection; the end would be at 4 x 18 = 72.
    EXPECT_EQ(placement.caretPoint.x, 0.0f);
}

// Home and End (1 and 4) go to the start and the end of the caret's line,
// which a return ends; a selection collapses to its start's line.
TEST_F(Editing, HomeAndEndGoToTheEndsOfTheLine) {
    // The returns sit at indices 2 and 6, so the lines run 0 to 2, 3 to 6 and 7 to 8. The end of a
    // line is the index before its return: one further is already the start of the next line, as 2
    // and 3 show.
    Type("ab\ncde\nf");
    const struct {
        uint32_t start, end;
        uint8_t key;
        const char* after;
    } cases[] = {{4, 4, 1, "3..3"}, {4, 4, 4, "6..6"}, {3, 3, 1, "3..3"}, {6, 6, 4, "6..6"},
                 {1, 1, 4, "2..2"}, {2, 2, 1, "0..0"}, {7, 7, 4, "8..8"}, {8, 8, 1, "7..7"},
                 {0, 0, 1, "0..0"}, {1, 5, 4, "2..2"}, {4, 8, 1, "3..3"}};
    for (const auto& c : cases) {
        placement.SetSelection(c.start, c.end);
        placement.MoveCaret(c.key);
        EXPECT_EQ(Selection(), c.after) << c.start << ".." << c.end << " key " << int(c.key);
    }
    EXPECT_EQ(Text(), "ab\ncde\nf") << "moving the caret changes no text";
}

TEST_F(Editing, AClickFindsTheNearestCharacterPointOrTheEnd) {
    EXPECT_EQ(placement.FindInsertionPoint({50, 0}), 0u) << "an empty text";
    // Character points lie at 0, 18 and 36, and the end of the text at 54. A click at 45 is 9 from
    // both 36 and 54 and gives 2; at 48 the end is nearer, 6 against 12.
    Type("abc");
    EXPECT_EQ(placement.FindInsertionPoint({9, 0}), 0u) << "half way between two points: the lower index";
    EXPECT_EQ(placement.FindInsertionPoint({10, 0}), 1u);
    EXPECT_EQ(placement.FindInsertionPoint({48, 0}), 3u) << "nearer the end than the last point";
    EXPECT_EQ(placement.FindInsertionPoint({45, 0}), 2u) << "as near the end as the last point: the point";
    EXPECT_EQ(placement.FindInsertionPoint({-40, 0}), 0u);
}

TEST_F(Editing, WordsAreRunsBetweenSpacesAndLineBreaks) {
    // An index on a space belongs to the word that ends there, so "ab cd" at 2 gives 0 to 2.
    // Between two spaces no word touches the index, and the range is empty at that index.
    const struct {
        const char* text;
        uint32_t at, start, end;
    } cases[] = {{"ab cd", 3, 3, 5}, {"ab cd", 2, 0, 2}, {"ab cd", 0, 0, 2},
                 {"a  b", 2, 2, 2},  {"ab\ncd", 4, 3, 5}, {"abc", 3, 0, 3}};
    for (const auto& c : cases) {
        // Each case starts from no characters and caret 0, so that the expected indices count from
        // its own first letter.
        placement.Dispose();
        placement.SetCaretPos(0);
        Type(c.text);
        // Starting at 99, an index that no case expects, shows up an output the search fails to
        // write.
        uint32_t s = 99, e = 99;
        placement.WordSearch(c.at, s, e);
        EXPECT_EQ(s, c.start) << c.text << " at " << c.at;
        EXPECT_EQ(e, c.end) << c.text << " at " << c.at;
    }
}

TEST_F(Editing, TheClipboardCarriesLineBreaksAndPastesEveryUnit) {
    Type("ab\ncd");
    // The range covers "b", the return and "c", three units in all.
    placement.SetSelection(1, 4);
    placement.Copy();
    ASSERT_TRUE(host.hasClip);
    ASSERT_EQ(host.clipboard.Length(), 3u);
    EXPECT_EQ(host.clipboard.GetChar(1), 13u) << "the line break is copied as 13";

    placement.Cut();
    EXPECT_EQ(Text(), "ad");
    placement.Paste();
    EXPECT_EQ(Text(), "ab\ncd");
    // The paste began at index 1 and brought three units, so the caret ends at 4.
    EXPECT_EQ(Selection(), "4..4");

    TKvoStringUTF8 with_feed;
    with_feed.FromUTF8("x\ny");
    placement.SetSelection(0, 5);
    placement.PasteInner(with_feed);
    ASSERT_EQ(placement.characters.size(), 3u);
    EXPECT_EQ(placement.characters[1]->code, 10u) << "a line feed is a character, not a line break";
    // A line break would have moved lineStart.y down to 36.
    EXPECT_EQ(placement.lineStart.y, 0.0f);

    placement.SetSelection(0, 3);
    placement.Clear();
    EXPECT_EQ(Text(), "");
    placement.Copy();
    EXPECT_EQ(host.clipboard.Length(), 3u) << "copying without a selection leaves the clipboard";
}

TEST_F(Editing, APasteTheLayerCannotHoldIsRefusedWhole) {
    Type("keep");
    // With the four characters of "keep" already there, the first size comes to one more than the
    // layer holds; the other two are too long even for an empty layer.
    for (size_t units : {size_t(Text::CText::kMaxTextUnits) - 3,
                         size_t(Text::CText::kMaxTextUnits) + 1, size_t(1) << 20}) {
        TKvoStringUTF8 pasted;
        pasted.FromUTF8(std::string(units, 'w').c_str());
        placement.SetSelection(4, 4);
        placement.PasteInner(pasted);
        EXPECT_EQ(Text(), "keep") << units << " units: nothing of it goes in";
    }
}

// A text of the most characters a layer holds takes no typed character or
// line break; a paste over a selection may use the selection's room, and no
// more.
TEST_F(Editing, AFullTextTakesNothingMoreButASelectionsRoom) {
    const size_t most = Text::CText::kMaxTextUnits;
    Type("keep");
    TKvoStringUTF8 fill;
    fill.FromUTF8(std::string(most - 4, 'w').c_str());
    placement.SetSelection(4, 4);
    placement.PasteInner(fill);
    ASSERT_EQ(placement.characters.size(), most) << "a paste that fills the layer exactly goes in";
    const std::string full = Text();

    // Type still asserts a result of 1 for these calls, so AddAnotherCharacter's result does not
    // tell a refused character from a placed one. Only the text does.
    Type("x");
    Type("\n");
    EXPECT_EQ(Text(), full) << "typing into a full text adds nothing";

    // The selection "kee" frees three units, so four are refused and three fit. The refused paste
    // has to come first, because the accepted one changes the text that full is compared with.
    const struct {
        const char* pasted;
        const char* begins; // null: refused
    } pastes[] = {{"ABCD", nullptr}, {"abc", "abcp"}};
    for (const auto& c : pastes) {
        placement.SetSelection(0, 3);
        TKvoStringUTF8 pasted;
        pasted.FromUTF8(c.pasted);
        placement.PasteInner(pasted);
        if (c.begins == nullptr) {
            EXPECT_EQ(Text(), full) << c.pasted << " is one more than the selection's room";
            continue;
        }
        EXPECT_EQ(Text().substr(0, 5), std::string(c.begins) + "w") << c.pasted;
        EXPECT_EQ(placement.characters.size(), most) << c.pasted;
    }
}

TEST(TextBoxCrossings, TheLowerEndOfAnEdgeDoesNotCount) {
    const struct {
        Utility::Vector2D p, a, b;
        int crossing;
    } cases[] = {
        {{0, 5}, {10, 0}, {10, 10}, 1},   {{0, 5}, {10, 10}, {10, 0}, -1}, {{20, 5}, {10, 0}, {10, 10}, 0},
        {{0, 0}, {10, 0}, {10, 10}, 0},   {{0, 10}, {10, 0}, {10, 10}, 1}, {{0, 5}, {0, 5}, {10, 5}, 0},
        {{4, 5}, {0, 0}, {10, 10}, 1},    {{6, 5}, {0, 0}, {10, 10}, 0},   {{0, 11}, {10, 0}, {10, 10}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::CTextPlacement::FindCrossing(c.p, c.a, c.b), c.crossing)
            << "(" << c.p.x << ", " << c.p.y << ") against (" << c.a.x << ", " << c.a.y << ")-(" << c.b.x << ", "
            << c.b.y << ")";
}

TEST_F(Editing, TheTextBoxOfAnEmptyTextReachesJustPastTheCaret) {
    // Here y grows downwards and the baseline is at 0, so -5 lies within the height of the line.
    EXPECT_TRUE(placement.PointInsideTextBox({2.0f, -5.0f})) << "beside the caret of a new text";
    EXPECT_FALSE(placement.PointInsideTextBox({10.0f, -5.0f}));
    Type("ab");
    EXPECT_TRUE(placement.PointInsideTextBox({30.0f, -5.0f}));
    EXPECT_FALSE(placement.PointInsideTextBox({30.0f, 20.0f})) << "below the line";
    EXPECT_FALSE(placement.PointInsideTextBox({60.0f, -5.0f})) << "past the end";
}

// A mapping that never flattens: not finite everywhere, or jumping by a
// large amount at every scale; it counts the points it maps.
class UnflattenedMapping final : public ShapeKernel::DTPlacementMapping {
public:
    explicit UnflattenedMapping(bool finite_) : finite(finite_) {}
    // The count rises before either branch, so points that map to NaN are counted as well.
    void TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D&) const override {
        ++calls;
        if (!finite) {
            out = {std::numeric_limits<float>::quiet_NaN(), in.y};
            return;
        }
        // The sign of a 100-unit shift in y hangs on x times ten million, modulo 2: x 0 gives
        // phase 0 and +100, while x 0.00000015 gives about 1.5 and -100. x itself passes through
        // unchanged.
        const double phase = std::fmod(double(in.x) * 1.0e7, 2.0);
        out = {in.x, in.y + float(phase < 1.0 ? 100.0 : -100.0)};
    }
    void TransformShape(const ShapeKernel::TShapePoint& in, ShapeKernel::TShapePoint& out,
                        const Utility::Vector2D& r) const override {
        // A shape costs three counted calls, one for each of its points.
        TransformPoint(in.anchor, out.anchor, r);
        TransformPoint(in.c1, out.c1, r);
        TransformPoint(in.c2, out.c2, r);
    }
    void TransformBounds(const ShapeKernel::DTBounds& in, ShapeKernel::DTBounds& out,
                         const Utility::Vector2D&) const override {
        out = in;
    }
    bool finite;
    mutable long calls = 0;
};

TEST(TextBoxEdges, AMappingThatNeverFlattensEndsTheSplitting) {
    for (bool finite : {false, true}) {
        UnflattenedMapping mapping(finite);
        ShapeKernel::DTFullTransform t;
        t.placement = &mapping;
        int crossings = 0;
        Text::CTextPlacement::PITBTransformedLine({0, 0}, crossings, {0, -10}, {100, 10}, t);
        // Halving an edge to depth n makes fewer than 2 to the power n + 1 pieces, here allowed
        // three mapped points each. With n = 3 that would be 3 x 16 = 48.
        const long limit = 3L * (2L << Text::CTextPlacement::kMaxEdgeSplits);
        EXPECT_LE(mapping.calls, limit) << (finite ? "a jumping mapping" : "a mapping to NaN");
        // Both functions are held to the same limit, so the count starts again for the second.
        mapping.calls = 0;
        ShapeKernel::DTAffine2D identity;
        identity.InitIdent();
        ShapeKernel::DTBounds out;
        Text::CTextPlacement::TransformedLinePictureBounds({0, -10}, {100, 10}, t, identity, out);
        EXPECT_LE(mapping.calls, limit) << (finite ? "a jumping mapping" : "a mapping to NaN");
        // The NaN mapping returns no usable x at all, so this holds only if such points are left
        // out of the bounds.
        EXPECT_FALSE(std::isnan(out.left)) << "only finite points make the bounds";
    }
}

TEST_F(Editing, ClicksPlaceTheCaretAndDoubleClicksSelectAWord) {
    Type("ab cd");
    const float y = -5.0f;
    // Characters stand at 0, 18, 36, 54 and 72, so 60 is nearest to index 3. The times are passed
    // in, and the host's clock plays no part.
    ASSERT_TRUE(placement.SelectionDown({60.0f, y}, false, 100, 30));
    placement.SelectionUp(100);
    EXPECT_EQ(Selection(), "3..3");
    // Exactly 3 units and 10 ticks from the first click still make a double click. 63 lies half
    // way between 54 and 72, which gives index 3, the start of "cd".
    ASSERT_TRUE(placement.SelectionDown({63.0f, y}, false, 110, 30));
    placement.SelectionUp(110);
    EXPECT_EQ(Selection(), "3..5") << "a second click within 3 units and the double-click time";
    ASSERT_TRUE(placement.SelectionDown({63.0f, y}, false, 115, 30));
    placement.SelectionUp(115);
    EXPECT_EQ(Selection(), "3..3") << "a third click places the caret";
    // Only 5 ticks have passed, so the distance alone decides. Taken as a double click this would
    // select 3 to 5; as a new click it goes to 72, index 4.
    ASSERT_TRUE(placement.SelectionDown({66.01f, y}, false, 120, 30));
    placement.SelectionUp(120);
    EXPECT_EQ(Selection(), "4..4") << "3.01 units away is a new click";
    EXPECT_FALSE(placement.SelectionDown({60.0f, 80.0f}, false, 500, 30)) << "outside the text box";
    EXPECT_EQ(Selection(), "4..4");
}

TEST_F(Editing, DragsAndShiftClicksExtendTheSelection) {
    Type("abcdef");
    const float y = -5.0f;
    // The press at 18 sets one end at index 1, and the drag to 72 carries the other to 4.
    ASSERT_TRUE(placement.SelectionDown({18.0f, y}, false, 100, 30));
    placement.SelectionDrag({72.0f, y});
    placement.SelectionUp(101);
    EXPECT_EQ(Selection(), "1..4");
    // 37 falls on index 2, one step from the start at 1 and two from the end at 4. The presses in
    // this test are 100 ticks apart, beyond the 30 allowed, so none becomes a double click.
    placement.SelectionDown({37.0f, y}, true, 200, 30);
    placement.SelectionUp(201);
    EXPECT_EQ(Selection(), "2..4") << "nearer the start: the start moves";
    placement.SetSelection(1, 5);
    placement.SelectionDown({72.0f, y}, true, 300, 30);
    placement.SelectionUp(301);
    EXPECT_EQ(Selection(), "1..4") << "nearer the end: the end moves";
    placement.SetSelection(1, 3);
    placement.SelectionDown({36.0f, y}, true, 400, 30);
    placement.SelectionUp(401);
    EXPECT_EQ(Selection(), "2..3") << "equally far: the start moves";
}

TEST_F(Editing, TheCaretBlinksOnlyWithoutASelection) {
    Type("ab");
    placement.InitCaretBlink();
    EXPECT_TRUE(placement.caretVisible);
    // The caret still shows 33 ticks after the start and is hidden at 34, so the two steps pin the
    // deadline to one tick.
    host.ticks += 33;
    placement.BlinkCaret();
    EXPECT_TRUE(placement.caretVisible) << "before the deadline";
    host.ticks += 1;
    placement.BlinkCaret();
    EXPECT_FALSE(placement.caretVisible);
    placement.SetSelection(0, 1);
    host.ticks += 100;
    placement.BlinkCaret();
    EXPECT_FALSE(placement.caretVisible) << "a selection stops the blink";
    // The selection has to collapse first; the move then shows the caret at once without waiting
    // for a deadline.
    placement.SetCaretPos(1);
    placement.MoveCaret(29);
    EXPECT_TRUE(placement.caretVisible) << "a caret move shows the caret again";
}

} // namespace text_editing_cases
