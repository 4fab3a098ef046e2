// lettering.h -- the house styles of the game's type and the small shared marks (cursor, twist badges).
//
// Keyed sheets use no glow (a glow would turn into hard dark blotches once
// keyed); the opaque pictures may add one.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"
#include "text.h"
#include "workshop.h"

// Big gold-to-orange headings.
LabelStyle HeadingStyle(float size);
// Menu items: ice white to cyan.
LabelStyle MenuStyle(float size);
// Plain reading text for the pages and lists.
LabelStyle BodyStyle(float size);
// Dark lettering for the light head-up display bands.
LabelStyle HudStyle(float size);

// A text cell: the caption centred in a canvas of the cell's size, shrunk
// until it fits with a pixel to spare. Returns the canvas.
Canvas CaptionCell(FontLibrary& fonts, const LabelStyle& style, const std::string& text, int width, int height,
                   Align align = Align::Centre, float inset = 1.0f);
// The style shrunk until every one of `texts` fits a cell `width` wide, so a
// set of digits keeps one size.
LabelStyle FitAll(FontLibrary& fonts, LabelStyle style, const std::vector<std::string>& texts, float width,
                  float inset = 1.0f);
// "0" … "9".
std::vector<std::string> Digits();
// Lays a cell canvas into its sheet at (x, y); an error names the cell when
// anything of it touches the cell's border (a sign of clipped art).
void PlaceCell(Workshop& shop, Canvas& sheet, const Canvas& cell, int x, int y, const std::string& name,
               bool mayTouchBorder = false);

// The menu cursor: a cyan arrow head pointing right, centred on the frame.
void PaintCursor(Canvas& canvas, const Frame& frame, float size);

// Colours of the four stage twists: 0 rapid, 1 speed, 2 mirror, 3 heal.
Colour TwistColour(int twist);
// A twist badge: a rounded plate in the twist's colour with its caption.
void PaintTwistBadge(Canvas& canvas, FontLibrary& fonts, int twist, const std::string& text, float cx, float cy,
                     float width, float height);

// The game's name as a chrome logo: cool metal gradient, thick dark outline
// and a cyan glow (for opaque pictures). Centred on (cx, cy).
void PaintLogo(Canvas& canvas, FontLibrary& fonts, const std::string& text, float cx, float cy, float size);
// Word-wrapped text from (x, y) (the middle of the first line's capitals)
// within `width`; returns the y of the line after the last.
float DrawParagraph(Canvas& canvas, FontLibrary& fonts, const LabelStyle& style, const std::string& text, float x,
                    float y, float width, float lineHeight, Align align = Align::Left);
