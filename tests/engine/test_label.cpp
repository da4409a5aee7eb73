// Bitmap-font labels: the .fnt reader and the layout of text, without GL.

#include "engine_test_support.h"

#include "nodes/bmfont.h"
#include "nodes/label_bmfont.h"
#include "nodes/scene.h"
#include "platform/file_utils.h"
#include "render/renderer.h"

#include <cstring>
#include <functional>
#include <string>

using namespace kit;

namespace kit_test {
namespace {

// The build must define the macro as a string. Fonts named through kData come from the test data,
// while a bare name is left to the file lookup.
const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

class LabelTest : public EngineTest {
protected:
    // Loaded fonts stay cached after their labels are gone. They are dropped before the base class
    // takes the engine down, so the next test loads its own.
    void TearDown() override {
        LabelBMFont::purgeCachedFonts();
        EngineTest::TearDown();
    }
};

TEST_F(LabelTest, LaysOutLinesWithOffsetsAdvancesAndKerning) {
    // Font pixels: A advances 11, B 12, with -2 between A and B; lines are 16 high.
    LabelBMFont* label = LabelBMFont::create("AB\nA", kData + "font.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getGlyphCount(), 3u);
    // The width is that of the widest line, 21 font pixels or 10.5 points; the second line is only
    // 11 pixels wide. Two lines of 16 pixels make 16 points.
    EXPECT_EQ(label->getContentSize(), Size((11.f - 2.f + 12.f) / 2.f, 32.f / 2.f)) << "points at content scale 2";
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    label->setString("A B");  // a space advances without a glyph
    EXPECT_EQ(label->getGlyphCount(), 2u);
    // The space adds 6, and because it stands between A and B their kerning of -2 does not apply:
    // 29 pixels, 14.5 points.
    EXPECT_EQ(label->getContentSize(), Size((11.f + 6.f + 12.f) / 2.f, 8.f));
    label->setString("A~");  // no glyph for '~': skipped
    EXPECT_EQ(label->getGlyphCount(), 1u);
    label->setString("");
    // An empty text has no width but keeps the height of one line, 16 / 2 = 8 points.
    EXPECT_EQ(label->getContentSize(), Size(0.f, 8.f));

    EXPECT_EQ(LabelBMFont::create("x", kData + "missing.fnt"), nullptr);
}

TEST_F(LabelTest, GlyphsDrawInOneCall) {
    LabelBMFont* label = LabelBMFont::create("ABAB", kData + "font.fnt");
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(100.f, 100.f));  // on screen: nothing culled
    Scene* scene = Scene::create();
    scene->addChild(label);
    director()->runWithScene(scene);
    frames(1);
    const Renderer::FrameStats stats = Renderer::getInstance()->getFrameStats();
    // Four letters give four quads although only two glyphs differ. They share one font page,
    // which lets them go out as one batch.
    EXPECT_EQ(stats.quads, 4u);
    EXPECT_EQ(stats.drawCalls, 1u);
}

TEST_F(LabelTest, TheVersionLabelOfTheTitleMeasuresItsText) {
    // The expected size is worked out from the font file itself, so the test still holds when the
    // font's metrics change.
    const std::string text = FileUtils::getInstance()->getStringFromFile("fnt_version.fnt");
    BMFont font;
    std::string error;
    ASSERT_TRUE(parseBMFont(text.data(), text.size(), &font, &error)) << error;
    int advance = 0;
    uint32_t prev = 0;
    for (char c : std::string("2.1.10")) {
        const auto it = font.glyphs.find(static_cast<uint32_t>(c));
        ASSERT_NE(it, font.glyphs.end()) << c;
        // Kerning belongs to the pair of the previous and the current character. A prev of 0 marks
        // the start of the line, where there is no pair.
        advance += it->second.xAdvance + (prev ? font.kerning(prev, static_cast<uint32_t>(c)) : 0);
        prev = static_cast<uint32_t>(c);
    }
    LabelBMFont* label = LabelBMFont::create("2.1.10", "fnt_version.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getGlyphCount(), 6u);
    EXPECT_EQ(label->getContentSize(), Size(advance / 2.f, font.lineHeight / 2.f));
}

class LabelQuadsTest : public LabelTest {
protected:
    // What a frame submits, vertex by vertex.
    std::vector<V2F_C4B_T2F> drawn() {
        std::vector<Renderer::CapturedPiece> pieces;
        // The renderer writes into a local vector from here on, so the capture has to be switched
        // off before this method returns.
        Renderer::getInstance()->setCapture(&pieces);
        frames(1);
        Renderer::getInstance()->setCapture(nullptr);
        std::vector<V2F_C4B_T2F> v;
        // Joining the pieces keeps the order of submission but drops the borders between them, so
        // two frames compare equal however their vertices were split up.
        for (const auto& p : pieces) v.insert(v.end(), p.vertices.begin(), p.vertices.end());
        return v;
    }
};

TEST_F(LabelQuadsTest, KeptQuadsAreThoseOfAFreshLabelAfterEveryKindOfChange) {
    struct Case {
        const char* name;
        std::function<void(LabelBMFont*, Node* parent)> change;
    };
    // Each change touches one input of the vertices: the layout, the label's own transform or
    // colour, or something inherited from the parent. The first and third entries cover frames
    // where the quads may simply be used again.
    const Case cases[] = {
        {"nothing", [](LabelBMFont*, Node*) {}},
        // The same size and count of glyphs, other glyphs in other places: the layout alone changed.
        {"text", [](LabelBMFont* l, Node*) { l->setString("BA\nAB"); }},
        {"same text again", [](LabelBMFont* l, Node*) { l->setString(l->getString()); }},
        {"position", [](LabelBMFont* l, Node*) { l->setPosition(Vec2(41.25f, 77.5f)); }},
        {"rotation", [](LabelBMFont* l, Node*) { l->setRotation(12.f); }},
        {"scale", [](LabelBMFont* l, Node*) { l->setScale(1.75f); }},
        {"flip", [](LabelBMFont* l, Node*) { l->setScaleX(-1.f); }},
        {"anchor", [](LabelBMFont* l, Node*) { l->setAnchorPoint(Vec2(0.f, 1.f)); }},
        {"colour", [](LabelBMFont* l, Node*) { l->setColor(Color3B(10, 200, 30)); }},
        {"opacity", [](LabelBMFont* l, Node*) { l->setOpacity(77); }},
        {"parent's transform", [](LabelBMFont*, Node* p) { p->setPosition(Vec2(61.f, 313.5f));
             p->setRotation(-15.f); }},
        {"parent's opacity", [](LabelBMFont*, Node* p) {
             // Without the cascade flag the parent's opacity would not reach the label, and the
             // case would test nothing; the same goes for the colour case below.
             p->setCascadeOpacityEnabled(true);
             p->setOpacity(128);
         }},
        {"parent's colour", [](LabelBMFont*, Node* p) {
             p->setCascadeColorEnabled(true);
             p->setColor(Color3B(255, 0, 128));
         }},
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    for (const Case& c : cases) {
        // Emptying the scene matters because drawn() captures the whole frame, including anything
        // left from the case before.
        scene->removeAllChildren();
        Node* parent = Node::create();
        parent->setPosition(Vec2(100.f, 200.f));
        scene->addChild(parent);
        LabelBMFont* label = LabelBMFont::create("AB\nBA", kData + "font.fnt");
        ASSERT_NE(label, nullptr);
        parent->addChild(label);
        // Without this frame the label would build its quads for the first time after the change,
        // and stale ones could not show up.
        frames(1);  // drawn once: its quads are kept
        c.change(label, parent);
        const std::vector<V2F_C4B_T2F> kept = drawn();

        // A new label with the same text and properties, in the same place, drawn alone.
        LabelBMFont* fresh = LabelBMFont::create(label->getString(), kData + "font.fnt");
        ASSERT_NE(fresh, nullptr);
        fresh->setPosition(label->getPosition());
        fresh->setRotation(label->getRotation());
        // The two scales are copied separately, since the flip case changes x alone.
        fresh->setScaleX(label->getScaleX());
        fresh->setScaleY(label->getScaleY());
        fresh->setAnchorPoint(label->getAnchorPoint());
        fresh->setColor(label->getColor());
        fresh->setOpacity(label->getOpacity());
        // The old label is hidden so that the capture holds the new one alone. Both hang under the
        // same parent, so inherited changes apply to the new label too.
        label->setVisible(false);
        parent->addChild(fresh);
        const std::vector<V2F_C4B_T2F> want = drawn();

        // The loop indexes both vectors by the length of one, so a difference in size must end the
        // test here. The check for emptiness keeps the loop from passing without comparing a
        // vertex.
        ASSERT_EQ(kept.size(), want.size()) << c.name;
        ASSERT_FALSE(want.empty()) << c.name;
        for (size_t i = 0; i < want.size(); ++i) {
            // The comparison is exact on purpose: equal inputs through the same arithmetic must
            // give equal floats, and a tolerance could hide a small stale offset.
            EXPECT_EQ(kept[i].vertices.x, want[i].vertices.x) << c.name << ", vertex " << i;
            EXPECT_EQ(kept[i].vertices.y, want[i].vertices.y) << c.name << ", vertex " << i;
            EXPECT_TRUE(kept[i].colors == want[i].colors) << c.name << ", vertex " << i;
            EXPECT_EQ(kept[i].u, want[i].u) << c.name << ", vertex " << i;
            EXPECT_EQ(kept[i].v, want[i].v) << c.name << ", vertex " << i;
        }
    }
}

struct FontCase {
    const char* name;
    const char* text;
    bool ok;
};

// The reader works on plain bytes in memory, so the test needs no Director and uses no fixture.
TEST(BMFontReaderTest, AcceptsTheFormatAndRejectsBrokenFiles) {
    const std::string common = "common lineHeight=16 base=12 scaleW=64 scaleH=32 pages=1\n";
    const std::string page = "page id=0 file=\"p.png\"\n";
    const std::string good = "info face=\"A B\" size=16\n" + common + page +
                             "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=11 page=0\n"
                             "char id=66 x=1 y=1 width=2 height=2 page=1\n"  // another page: left out
                             "kerning first=65 second=66 amount=-2\n";
    // Most bad entries are a valid head plus one fault. The glyph at x=60 with width 10 ends at
    // 70, beyond the page width of 64. The last entry gives its length, 20 characters plus the
    // NUL, because a string built from the literal alone would stop before that byte.
    const std::vector<std::pair<std::string, bool>> cases = {
        {good, true},
        {page + "char id=65 x=0 y=0 width=1 height=1\n", false},          // no common line
        {common + "char id=65 x=0 y=0 width=1 height=1\n", false},        // no page 0
        {"common lineHeight=0\n" + page, false},                          // zero line height
        {common + page + "char id=65 x=abc y=0 width=1 height=1\n", false},
        {common + page + "char id=65 x=60 y=0 width=10 height=1\n", false},  // outside the page
        {common + page + "char id=65 x=0 y=0 width=-1 height=1\n", false},
        {common + page + "char id=99999999 x=0 y=0 width=1 height=1\n", false},
        {common + "page id=0 file=\"unclosed\n", false},
        {common + page + "char id=65 x=0 y=0 height=1\n", false},         // width missing
        {common + page + "kerning first=65 second=66\n", false},          // amount missing
        {common + page + "frobnicate a=1\n\n", true},                     // unknown lines are fine
        {std::string("common lineHeight=16\0", 21) + page, false},        // NUL byte
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A new font for each case keeps the glyphs of one input from leaking into the next.
        BMFont font;
        std::string error;
        EXPECT_EQ(parseBMFont(cases[i].first.data(), cases[i].first.size(), &font, &error), cases[i].second)
            << "case " << i << ": " << error;
    }
    BMFont font;
    // The error text is optional: a null pointer is accepted in its place.
    ASSERT_TRUE(parseBMFont(good.data(), good.size(), &font, nullptr));
    EXPECT_EQ(font.face, "A B");
    EXPECT_EQ(font.pageFile, "p.png");
    // Only glyph 65 is kept, as 66 lies on page 1. The kerning line that names 66 is still stored.
    EXPECT_EQ(font.glyphs.size(), 1u);
    EXPECT_EQ(font.glyphs.at(65).rect, Rect(0.f, 0.f, 10.f, 12.f));
    EXPECT_EQ(font.kerning(65, 66), -2);
    // Kerning depends on the order of the pair, and a pair that is not listed counts as 0.
    EXPECT_EQ(font.kerning(66, 65), 0);
}

}  // namespace
}  // namespace kit_test
