// pages.cpp -- the two pages before every game: "title/howto.jpg" (controls, the beam, banking, danger) and
// "title/purpose.jpg" (the destroy count, scoring, stage jumps and their twists), and "title/pagehints.png"
// and ".txt": what on them names a key (the controls' caps, the beam's words, the footers), set by the game.
//
// Every drawing on the pages is the game's own sprite painted larger, so what
// the pages teach looks exactly like what the player will meet.
#include <cmath>
#include <string>

#include "backdrop.h"
#include "families.h"
#include "key_hints.h"
#include "lettering.h"
#include "space.h"
#include "sprites.h"

namespace {

constexpr float kPi = 3.14159265f;

LabelStyle SubHeading() {
    LabelStyle s = HeadingStyle(19);
    s.outlineWidth = 2;
    s.shadowX = s.shadowY = 2;
    return s;
}

LabelStyle Body() {
    LabelStyle s = BodyStyle(14);
    s.shadowX = s.shadowY = 1.5f;
    s.shadow = Rgb(0, 0, 0, 0.9f);
    return s;
}

// A keyboard key without its legend.
void PaintKeyCap(Canvas& canvas, float cx, float cy, float w, float h) {
    Frame f{cx, cy, 1, 0};
    auto cap = [w, h](float x, float y) { return SdBox(x, y, 0, 0, w * 0.5f, h * 0.5f, 5); };
    FillShapeColour(canvas, f, -w, -h, w, h, [&](float x, float y) { return cap(x, y) - 2; }, Rgb(6, 8, 20));
    FillShape(canvas, f, -w, -h, w, h, cap, [h](float, float y, float d) {
        Colour c = Mix(Rgb(210, 220, 240), Rgb(120, 134, 170), Clamp01((y + h * 0.5f) / h));
        if (d > -3.5f && y > h * 0.5f - 6) c = Shade(c, 0.7f);  // the key's lower lip
        return c;
    });
}

// The lettering of a key's legend: a single character large, a longer one small.
LabelStyle KeyLegendStyle(bool large) {
    LabelStyle s = BodyStyle(large ? 17 : 13);
    s.font.face = "DejaVuSans-Bold";
    s.top = s.bottom = Rgb(20, 26, 50);
    return s;
}

// A keyboard key with its legend.
void PaintKey(Canvas& canvas, FontLibrary& fonts, float cx, float cy, float w, float h, const std::string& legend) {
    PaintKeyCap(canvas, cx, cy, w, h);
    DrawLabel(canvas, fonts, KeyLegendStyle(legend.size() <= 1), legend, cx, cy - 2, Align::Centre);
}

void PaintArrowKeys(Canvas& canvas, FontLibrary& fonts, float cx, float cy) {
    const float k = 34;
    PaintKey(canvas, fonts, cx, cy - k * 0.55f, 30, 28, "\xe2\x86\x91");
    PaintKey(canvas, fonts, cx - k, cy + k * 0.45f, 30, 28, "\xe2\x86\x90");
    PaintKey(canvas, fonts, cx, cy + k * 0.45f, 30, 28, "\xe2\x86\x93");
    PaintKey(canvas, fonts, cx + k, cy + k * 0.45f, 30, 28, "\xe2\x86\x92");
}

// The ship at (x, y) banked by `tilt` with its beam out, like in the game.
void PaintShipWithBeam(Canvas& canvas, float x, float y, float scale, float tilt, float length, bool ship = true) {
    float c = std::cos(tilt * kPi / 180), s = std::sin(tilt * kPi / 180);
    float bx = x + (34 * c + 3 * s) * scale, by = y + (34 * s - 3 * c) * scale;
    PaintBeam(canvas, Frame{bx, by, scale, tilt}, length);
    if (ship) PaintShip(canvas, Frame{x, y, scale, tilt}, 0);
}

Canvas PageBackdrop(uint32_t seed, Colour accent) {
    Canvas canvas = MenuBackdrop(seed, accent);
    // Darken the reading area a little more.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) canvas.At(x, y) = Shade(canvas.At(x, y), 0.75f);
    return canvas;
}

void PaintHeading(Canvas& canvas, FontLibrary& fonts, const std::string& text, Colour rule) {
    LabelStyle heading = HeadingStyle(34);
    heading.glow = Rgb(255, 140, 40);
    heading.glowRadius = 6;
    heading.glowAmount = 0.3f;
    DrawLabel(canvas, fonts, heading, text, 320, 38, Align::Centre);
    PaintRule(canvas, 60, 580, 66, rule, 0.8f);
}

LabelStyle FooterStyle() {
    LabelStyle s = Body();
    s.font.face = "DejaVuSans-Bold";
    s.font.size = 13;
    s.top = s.bottom = Rgb(140, 220, 255);
    return s;
}

// The footer names the key that goes on: the game sets it over the page.
void AddFooterHint(Workshop& shop, HintSheet& hints, const std::string& name, const std::string& caption,
                   const Canvas& page) {
    HintPlan footer;
    footer.name = name;
    footer.type = AddHintType(shop, hints, HintLook{FooterStyle(), 24, 12});
    footer.caption = caption;
    footer.align = Align::Right;
    footer.x = 612;
    footer.y = 458;
    footer.maxWidth = 300;
    footer.under = &page;
    AddHint(shop, hints, footer);
}

// A control of the how-to page: a key cap and what the key does.
struct Control {
    const char* name;
    int action;
    float cx, cy, width;
    const char* text;
    float textX;
};
const Control kControls[3] = {{"howto.shotKey", kHintShot, 56, 206, 30, "howto.beam", 84},
                              {"howto.secondKey", kHintSecond, 56, 246, 30, "howto.back", 84},
                              {"howto.pauseKey", kHintPause, 60, 286, 40, "howto.pause", 94}};

// True when anything drawn on `art` comes within `margin` pixels of the ink
// (or its shadow) on `words`; (atX, atY) is then the first such drawn pixel.
bool Crowds(const Canvas& art, const Canvas& words, int margin, int& atX, int& atY) {
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            if (art.At(x, y).a < 0.2f) continue;
            for (int j = -margin; j <= margin; ++j)
                for (int i = -margin; i <= margin; ++i) {
                    int u = x + i, v = y + j;
                    if (u >= 0 && v >= 0 && u < words.width && v < words.height && words.At(u, v).a >= 0.2f) {
                        atX = x;
                        atY = y;
                        return true;
                    }
                }
        }
    return false;
}

}  // namespace

void MakePages(Workshop& shop) {
    auto text = ReadTable(shop, "text/pages.txt");
    FontLibrary& fonts = *shop.fonts;
    auto t = [&](const char* key) { return Lookup(shop, text, key); };
    LabelStyle sub = SubHeading(), body = Body();
    LabelStyle note = body;
    note.font.face = "DejaVuSans-Bold";
    note.top = note.bottom = Rgb(160, 225, 255);
    HintSheet hints;  // over both pages, which it refers to until it is saved
    Canvas howto, purpose;

    {
        Canvas& page = howto;
        page = PageBackdrop(801, Rgb(60, 150, 255));
        PaintHeading(page, fonts, t("howto.heading"), Rgb(90, 180, 255));
        // Pictures and words go on layers of their own, so the page can check
        // that no drawing runs into the text it explains.
        Canvas art = MakeCanvas(640, 480, Colour{0, 0, 0, 0});
        Canvas words = MakeCanvas(640, 480, Colour{0, 0, 0, 0});

        // What names keys (the controls' caps and words, the beam's words and the
        // footer) the game draws over the page; here it is drawn with the
        // default keys only to check that no drawing runs into it.
        Canvas hintArt = MakeCanvas(640, 480, Colour{0, 0, 0, 0});
        Canvas hintWords = MakeCanvas(640, 480, Colour{0, 0, 0, 0});

        // Left column: the controls.
        DrawLabel(words, fonts, sub, t("howto.controls"), 40, 96, Align::Left);
        PaintArrowKeys(art, fonts, 86, 145);
        DrawLabel(words, fonts, note, t("howto.move"), 140, 161, Align::Left);
        for (const Control& control : kControls) {
            PaintKey(hintArt, fonts, control.cx, control.cy, control.width, 28,
                     HintCapLegend(DefaultKeyNames()[control.action]));
            DrawLabel(hintWords, fonts, note, t(control.text), control.textX, control.cy, Align::Left);
        }
        DrawParagraph(words, fonts, body, t("howto.pad"), 40, 330, 250, 19);

        // Right column, top: the beam, its picture above its words.
        DrawLabel(words, fonts, sub, t("howto.beamHead"), 330, 96, Align::Left);
        PaintShipWithBeam(art, 360, 133, 1, 0, 150);
        PaintStar(art, Frame{575, 130, 0.8f, 12});
        DrawParagraph(hintWords, fonts, body, WithDefaultKeys(shop, t("howto.beamText")), 330, 165, 285, 19);

        // Right column, below: banking, its words first and the sweep under them.
        DrawLabel(words, fonts, sub, t("howto.bankHead"), 330, 230, Align::Left);
        DrawParagraph(words, fonts, body, t("howto.bankText"), 330, 253, 285, 19);
        // The beam's sweep: faint beams at full bank either way, the ship climbing.
        const float shipX = 362, shipY = 345, shipScale = 0.9f;
        for (int k = 0; k < 2; ++k) {
            Canvas ghost = MakeCanvas(640, 480, Colour{0, 0, 0, 0});
            PaintShipWithBeam(ghost, shipX, shipY, shipScale, k ? 15.0f : -20.0f, 140, false);
            Blit(art, ghost, 0, 0, 0.35f);
        }
        PaintShipWithBeam(art, shipX, shipY, shipScale, -8, 170);
        // Shots above and below the beam: banking sweeps it onto them.
        PaintShot(art, Frame{584, 300, 0.9f, 0}, 1);
        PaintShot(art, Frame{574, 376, 0.9f, 0}, 0);

        // Bottom: danger and help.
        DrawLabel(words, fonts, sub, t("howto.dangerHead"), 40, 414, Align::Left);
        PaintShot(art, Frame{160, 414, 1, 0}, 0);
        PaintShot(art, Frame{184, 414, 0.8f, 0}, 1);
        PaintHealItem(art, Frame{214, 414, 0.55f, 0});
        DrawParagraph(words, fonts, body, t("howto.dangerText"), 240, 406, 370, 19);
        DrawLabel(hintWords, fonts, FooterStyle(), WithDefaultKeys(shop, t("howto.next")), 612, 458, Align::Right);

        Canvas allArt = art, allWords = words;
        Blit(allArt, hintArt, 0, 0);
        Blit(allWords, hintWords, 0, 0);
        int atX = 0, atY = 0;
        if (Crowds(allArt, allWords, 2, atX, atY))
            shop.errors.push_back("title/howto.jpg: a drawing runs into the text at (" + std::to_string(atX) + ", " +
                                  std::to_string(atY) + ")");
        Blit(page, art, 0, 0);
        PaintGlow(page, 556, 130, 10, Rgb(255, 240, 200), 0.8f);
        PaintRule(page, 40, 600, 392, Rgb(255, 120, 80), 0.4f);
        Blit(page, words, 0, 0);
        SaveOpaque(shop, "title/howto.jpg", page);

        const int noteType = AddHintType(shop, hints, HintLook{note, 26, 13});
        const int legendTypes[2] = {AddHintType(shop, hints, HintLook{KeyLegendStyle(true), 24, 12}),
                                    AddHintType(shop, hints, HintLook{KeyLegendStyle(false), 20, 10})};
        for (const Control& control : kControls) {
            CapHintPlan cap;
            cap.name = control.name;
            cap.action = control.action;
            cap.large = legendTypes[0];
            cap.small = legendTypes[1];
            cap.cx = control.cx;
            cap.cy = control.cy;
            cap.width = control.width;
            cap.height = 28;
            cap.minWidth = 30;
            cap.legendY = control.cy - 2;
            cap.paintCap = PaintKeyCap;
            cap.type = noteType;
            cap.text = t(control.text);
            cap.textX = control.textX;
            cap.textY = control.cy;
            cap.maxWidth = 280;  // the left column, up to the beam's
            cap.under = &page;
            AddCapHint(shop, hints, cap);
        }
        HintPlan beam;
        beam.name = "howto.beamText";
        beam.type = AddHintType(shop, hints, HintLook{body, 26, 13});
        beam.caption = t("howto.beamText");
        beam.align = Align::Left;
        beam.x = 330;
        beam.y = 165;
        beam.wrap = 285;
        beam.lineHeight = 19;
        beam.maxWidth = 285;
        beam.under = &page;
        AddHint(shop, hints, beam);
        AddFooterHint(shop, hints, "howto.next", t("howto.next"), page);
    }
    {
        Canvas& page = purpose;
        page = PageBackdrop(802, Rgb(255, 170, 60));
        PaintHeading(page, fonts, t("purpose.heading"), Rgb(255, 170, 80));

        // The destroy count over the ship, tinted as the game tints it.
        DrawLabel(page, fonts, sub, t("purpose.countHead"), 40, 96, Align::Left);
        PaintShip(page, Frame{96, 166, 1.2f, 0}, 1);
        LabelStyle count = MenuStyle(26);
        count.font.face = "DejaVuSansCondensed-Bold";
        count.top = Rgb(255, 255, 130);
        count.bottom = Rgb(230, 220, 110);
        count.outlineWidth = 2;
        DrawLabel(page, fonts, count, "/37", 96, 124, Align::Centre);
        DrawParagraph(page, fonts, body, t("purpose.countText"), 170, 134, 440, 20);

        // What each break is worth.
        DrawLabel(page, fonts, sub, t("purpose.scoreHead"), 40, 196, Align::Left);
        LabelStyle factor = HeadingStyle(20);
        factor.font.face = "DejaVuSansCondensed-Bold";
        struct Worth {
            float x;
            const char* label;
        };
        const Worth worth[5] = {{70, "\xc3\x97" "10"}, {180, "\xc3\x97" "2"}, {280, "\xc3\x97" "3"},
                                {390, "\xc3\x97" "4"}, {520, "\xc3\x97" "500"}};
        const float iconY = 234;
        PaintStar(page, Frame{worth[0].x, iconY, 0.75f, 0});
        PaintShot(page, Frame{worth[1].x, iconY, 1.2f, 0}, 0);
        PaintShot(page, Frame{worth[2].x, iconY, 1.0f, 0}, 1);
        PaintShot(page, Frame{worth[3].x, iconY, 0.7f, 0}, 2);
        PaintBoss(page, Frame{worth[4].x, iconY, 0.28f, 0});
        for (const Worth& w : worth) DrawLabel(page, fonts, factor, w.label, w.x + 26, iconY + 6, Align::Left);
        PaintHealItem(page, Frame{56, 276, 0.55f, 0});
        DrawLabel(page, fonts, body, t("purpose.healText"), 78, 276, Align::Left);

        // Stage jumps and their twists, one row each.
        DrawLabel(page, fonts, sub, t("purpose.jumpHead"), 40, 312, Align::Left);
        DrawLabelFit(page, fonts, body, t("purpose.jumpText"), 200, 312, Align::Left, 420);
        auto captions = ReadTable(shop, "text/captions.txt");
        static const char* kTwists[4] = {"rapid", "speed", "mirror", "heal"};
        for (int k = 0; k < 4; ++k) {
            float y = 344 + k * 25.0f;
            PaintTwistBadge(page, fonts, k, Lookup(shop, captions, std::string("twist.") + kTwists[k]), 104, y, 128, 23);
            DrawLabelFit(page, fonts, body, t((std::string("purpose.") + kTwists[k]).c_str()), 184, y, Align::Left, 430);
        }
        PaintRule(page, 40, 600, 437, Rgb(255, 170, 80), 0.4f);
        LabelStyle goal = note;
        goal.top = goal.bottom = Rgb(255, 230, 150);
        DrawLabel(page, fonts, goal, t("purpose.goal"), 40, 458, Align::Left);
        SaveOpaque(shop, "title/purpose.jpg", page);
        AddFooterHint(shop, hints, "purpose.next", t("purpose.next"), page);
    }
    SaveHintSheet(shop, hints, "title/pagehints");
}
