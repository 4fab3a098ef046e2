// sprites.cpp -- the ship, beam, star, shots, heal item, boss and fragments, and the game sheet that holds them.
//
// Colour language: the player is ice-white and cyan, its beam cyan-white;
// enemies are hot — gold stars, a red dot, a pink ring and a violet saw for the
// three shot sizes, so size and colour both tell them apart at a glance; the
// heal item is the only green thing on the field.
#include "sprites.h"

#include <algorithm>
#include <cmath>

#include "life_icon.h"
#include "noise.h"

namespace {

// Draws the game's actors as layered signed-distance shapes, where a negative distance means
// inside, and assembles them on one sheet. A painter works from back to front in design units
// around its frame's origin: usually Outline lays down a slightly grown dark silhouette, then
// FillShape covers its interior with a colour computed for the point, then smaller details go on
// top. That order matters, because the visible edge is just the part of the silhouette that the
// later fill leaves bare. Colours mostly come from Ramp, driven by radius, height or heat, and
// AngleDeg splits round shapes into lit and shaded facets. MakeGameSprites calls the painters at
// fixed positions and saves the result.
constexpr float kPi = 3.14159265f;

// Outline of `shape`, `pixels` wide on screen whatever the frame's scale.
void Outline(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1, const DistanceFn& shape,
             float pixels, Colour colour) {
    // Dividing by the scale turns screen pixels into design units: 1.4 pixels at scale 2 become
    // 0.7 units. The scale must not be zero.
    float grow = pixels / frame.scale;
    // The box grows by the same amount as the shape, since the old bounds could cut the added edge
    // off.
    FillShapeColour(canvas, frame, x0 - grow, y0 - grow, x1 + grow, y1 + grow,
                    [&](float x, float y) { return shape(x, y) - grow; }, colour);
}

// Angle of a design point in degrees, 0 … 360.
float AngleDeg(float x, float y) {
    // atan2 gives −180 … 180, so negative results are lifted by a full turn: (0, −1) gives −90 and
    // becomes 270. With y pointing down, angles run clockwise on screen.
    float a = std::atan2(y, x) * 180.0f / kPi;
    return a < 0 ? a + 360.0f : a;
}

// A colour ramp through several stops at t = 0 … 1.
Colour Ramp(std::initializer_list<Colour> stops, float t) {
    std::vector<Colour> s(stops);
    t = Clamp01(t) * (s.size() - 1);
    // Stops are evenly spaced: four stops at t = 0.5 give 1.5, halfway between the second and
    // third. Capping the index at size − 2 lets t = 1 land on the last stop instead of reading
    // past it. At least two stops are needed, because the unsigned size − 2 would wrap.
    size_t i = std::min(static_cast<size_t>(t), s.size() - 2);
    return Mix(s[i], s[i + 1], t - i);
}

// ---------------------------------------------------------------- ship parts

const std::vector<float>& HullPoints() {
    // A flat list of x, y pairs, with the nose at (29.5, −3). It is static because the distance
    // functions ask for it at every point they test, and it would otherwise be rebuilt each time.
    static const std::vector<float> points = {29.5f, -3, 18, -7.5f, 4, -10, -12, -10, -19, -7.5f,
                                              -21, -3, -19, 2,    -12, 4, 4,   4,   18,  1.5f};
    return points;
}
const std::vector<float>& UpperWing() {
    static const std::vector<float> points = {6, -9, -9, -19.5f, -19, -21, -16, -9};
    return points;
}
// Both wing roots lie 6 units from the ship's axis at y = −3 (−9 above, 3 below), which is why the
// wing shading measures |y + 3| − 6. The lower tip reaches 1.5 units less far than the upper one.
const std::vector<float>& LowerWing() {
    static const std::vector<float> points = {6, 3, -9, 12, -19, 13.5f, -16, 3};
    return points;
}

// Union of hull, wings and engine, taken as the smallest distance, so one outline runs around the
// whole ship and none between its parts. The offsets 0.6 and 0.5 swell the polygons and round
// their corners. PaintShip repeats these shapes and offsets for its fills; change both together,
// or the outline's visible width will vary from part to part.
float ShipBody(float x, float y) {
    float hull = SdPolygon(x, y, HullPoints()) - 0.6f;
    float wings = std::min(SdPolygon(x, y, UpperWing()), SdPolygon(x, y, LowerWing())) - 0.5f;
    float engine = SdBox(x, y, -21.5f, -3, 2.5f, 4.5f, 1);
    return std::min({hull, wings, engine});
}

}  // namespace

// Used for the ship's outline and handed to SaveKeyed for the whole sheet. The other sprites
// outline themselves in darker tints of their own hue.
Colour SpriteOutline() { return Rgb(10, 12, 34); }

// Paints in the order flame, silhouette, wings, hull, engine, canopy, lights, each layer hiding
// the joints of those before it.
void PaintShip(Canvas& canvas, const Frame& frame, int flameFrame) {
    // Flame first: the engine and its outline cover the joint.
    static const float kFlameLength[3] = {8.5f, 6.0f, 7.5f};
    // The double modulo accepts any frame number, negative ones too: 4 picks index 1, and −1 picks
    // index 2.
    float length = kFlameLength[((flameFrame % 3) + 3) % 3];
    float fx0 = -23.0f, fy = -3;
    // The flame runs from half a unit inside the engine to half a unit past its length. The
    // longest, 8.5, ends at −23 − 8.5 − 0.5 = −32, exactly the left edge of a 64-pixel sheet cell
    // centred on the ship.
    auto flame = [&](float x, float y) {
        float cx = fx0 - length * 0.5f;
        return Intersect(SdEllipse(x, y, cx, fy, length * 0.5f + 0.5f, 3.9f), x - (fx0 + 0.5f));
    };
    FillShape(canvas, frame, fx0 - length - 2, fy - 5, fx0 + 1, fy + 5, flame, [&](float x, float y, float) {
        float along = Clamp01((fx0 - x) / length);
        float across = std::fabs(y - fy) / 3.9f;
        // Heat is 1 at the nozzle on the axis and falls both along the flame and toward its sides.
        // The tip on the axis keeps 0.15, so it stays near the red end of the ramp, whose stops
        // run from cold to hot.
        float heat = Clamp01(1.0f - along * 0.85f - across * 0.6f);
        return Ramp({Rgb(255, 70, 20), Rgb(255, 150, 30), Rgb(255, 230, 120), Rgb(255, 255, 240)}, heat);
    });

    Outline(canvas, frame, -25, -23, 32, 16, ShipBody, 1.4f, SpriteOutline());

    // Wings: dark steel blue, lighter toward the hull, a cyan leading edge.
    auto wings = [](float x, float y) {
        return std::min(SdPolygon(x, y, UpperWing()), SdPolygon(x, y, LowerWing())) - 0.5f;
    };
    FillShape(canvas, frame, -21, -23, 8, 16, wings, [](float x, float y, float d) {
        // 0 at the wing root and 1 at 14 units further out; the upper tip, 12 units out, reaches
        // about 0.86.
        float out = Clamp01((std::fabs(y + 3) - 6) / 14);
        Colour base = Mix(Rgb(150, 166, 214), Rgb(62, 74, 128), out);
        // d > −1.3 selects a narrow band just inside the edge. The x limit moves back one unit for
        // each unit outward, from −10 at the root to −20 ten units out, so the highlight follows
        // the swept front edge.
        if (d > -1.3f && x > -10 + (std::fabs(y + 3) - 6) * -1.0f) base = Mix(base, Rgb(110, 220, 255), 0.7f);
        // A panel line across each wing.
        if (std::fabs(x + 8 + (std::fabs(y + 3) - 6) * 0.6f) < 0.6f) base = Shade(base, 0.7f);
        return base;
    });

    auto hull = [](float x, float y) { return SdPolygon(x, y, HullPoints()) - 0.6f; };
    FillShape(canvas, frame, -24, -12, 32, 6, hull, [](float x, float y, float d) {
        // Spans the hull's height from y = −10 to y = 4. The tests below modify the colour in
        // turn, so the seam also darkens the stripe where they cross, while its d < −0.8 limit
        // keeps it off the outermost edge.
        float t = Clamp01((y + 10) / 14);
        Colour c = Ramp({Rgb(240, 246, 255), Rgb(196, 210, 240), Rgb(128, 140, 190), Rgb(78, 86, 140)}, t);
        if (y > -2.4f && y < -0.6f && x > -19 && x < 24) c = Mix(c, Rgb(40, 210, 255), 0.85f);  // cyan stripe
        if (std::fabs(x + 5) < 0.5f && d < -0.8f) c = Shade(c, 0.75f);                         // panel seam
        if (d > -0.9f && y < -4) c = Mix(c, Rgb(255, 255, 255), 0.5f);                         // top rim light
        return c;
    });

    FillShape(canvas, frame, -27, -8, -20, 2, [](float x, float y) { return SdBox(x, y, -21.5f, -3, 2.5f, 4.5f, 1); },
              [](float, float y, float) { return Mix(Rgb(120, 126, 150), Rgb(40, 44, 66), Clamp01((y + 7) / 9)); });

    // Canopy: dark glass with a cyan glint.
    auto canopy = [](float x, float y) { return SdEllipse(x, y, 9, -6.2f, 7.5f, 3.1f); };
    Outline(canvas, frame, 0, -10, 18, -2, canopy, 0.8f, Rgb(20, 30, 60));
    FillShape(canvas, frame, 0, -10, 18, -2, canopy, [](float x, float y, float) {
        float t = Clamp01((y + 9.3f) / 6.2f);
        Colour c = Mix(Rgb(120, 235, 255), Rgb(20, 70, 150), t);
        // Testing the glint inside the colour function, instead of filling a separate shape, clips
        // it to the canopy.
        if (SdEllipse(x, y, 11, -7.6f, 3, 0.9f) < 0) c = Rgb(240, 255, 255);
        return c;
    });

    // Wing-tip lights.
    FillShapeColour(canvas, frame, -20, -22, -14, -17, [](float x, float y) { return SdCircle(x, y, -16.5f, -19.6f, 1.3f); },
                    Rgb(255, 80, 60));
    FillShapeColour(canvas, frame, -20, 10, -14, 15, [](float x, float y) { return SdCircle(x, y, -16.5f, 12.4f, 1.3f); },
                    Rgb(80, 255, 140));
}

// Unlike the other actors the beam gets no dark outline, so its blue edge is its outermost colour.
void PaintBeam(Canvas& canvas, const Frame& frame, float length) {
    // The box covers x = 0 to length − 3.5 and a circle of radius 3.5 rounds the far end, so the
    // tip lands exactly on length: for 193 the box stops at 189.5. The near end stays flat.
    auto shape = [length](float x, float y) {
        float body = SdBox(x, y, (length - 3.5f) * 0.5f, 0, (length - 3.5f) * 0.5f, 3.5f, 0);
        return Union(body, SdCircle(x, y, length - 3.5f, 0, 3.5f));
    };
    FillShape(canvas, frame, -1, -4, length + 1, 4, shape, [](float x, float y, float) {
        float across = std::fabs(y) / 3.5f;
        // Energy beads along the beam; drawn end over end every few frames, they shimmer.
        float bead = 0.5f + 0.5f * std::sin(x * 0.62f) * std::sin(x * 0.11f + 1.3f);
        // The hash input changes once every 3 units, so the flicker comes in short steps along the
        // beam, not as noise on single pixels.
        float flicker = 0.8f + 0.2f * HashUnit(static_cast<int>(x / 3), 0, 77);
        // On the axis this clamps to 1 whatever the bead and flicker do, so the core stays white.
        // At the edge, with flicker at 1, it ranges from 0.05 between beads to 0.3 on a bead, so
        // beads look like a swelling of the hot core.
        float heat = Clamp01(1.05f - across * (1.0f - 0.25f * bead) * flicker);
        // A brighter throat where the beam leaves the ship.
        heat = Clamp01(heat + 0.25f * std::exp(-x / 10.0f));
        return Ramp({Rgb(22, 70, 200), Rgb(50, 150, 255), Rgb(140, 230, 255), Rgb(255, 255, 255)}, heat);
    });
}

void PaintStar(Canvas& canvas, const Frame& frame) {
    // The −90 start angle points the first tip straight up, and the facet test below relies on it.
    const std::vector<float> points = StarPoints(0, 0, 5, 26.5f, 11.5f, -90);
    auto shape = [&points](float x, float y) { return SdPolygon(x, y, points) - 1.0f; };
    Outline(canvas, frame, -28, -28, 28, 28, shape, 2.0f, Rgb(70, 20, 4));
    FillShape(canvas, frame, -28, -28, 28, 28, shape, [](float x, float y, float d) {
        // Ten bevelled facets: the side of each point that leads is lit.
        float rel = std::fmod(AngleDeg(x, y) + 90.0f + 360.0f, 360.0f);
        // rel is measured clockwise from the top tip, and 36 degrees is the step from a tip to the
        // next notch, so even facets start at a tip. The point (10, −10) has angle 315, thus rel
        // 45 and facet 1, which is shaded.
        bool lit = static_cast<int>(rel / 36.0f) % 2 == 0;
        float r = std::hypot(x, y) / 27.0f;
        Colour c = lit ? Ramp({Rgb(255, 255, 225), Rgb(255, 228, 90), Rgb(255, 190, 40)}, r)
                       : Ramp({Rgb(255, 235, 150), Rgb(250, 170, 30), Rgb(222, 112, 10)}, r);
        if (d > -1.6f) c = Mix(c, Rgb(255, 120, 10), 0.55f);  // hot rim inside the outline
        return c;
    });
    // The core: a white-hot eye ringed in orange, readable at any angle.
    FillShapeColour(canvas, frame, -9, -9, 9, 9, [](float x, float y) { return SdCircle(x, y, 0, 0, 7.2f); },
                    Rgb(200, 70, 0));
    // Smaller than the disc beneath it by 1.6 units, and that difference is the orange ring.
    FillShape(canvas, frame, -9, -9, 9, 9, [](float x, float y) { return SdCircle(x, y, 0, 0, 5.6f); },
              [](float x, float y, float) {
                  return Mix(Rgb(255, 255, 255), Rgb(255, 220, 120), Clamp01(std::hypot(x, y) / 5.6f));
              });
}

// Sizes 0 and 1 return early; any other value draws the large shot.
void PaintShot(Canvas& canvas, const Frame& frame, int size) {
    if (size == 0) {
        // Small: a solid red-hot pellet.
        auto shape = [](float x, float y) { return SdCircle(x, y, 0, 0, 7.6f); };
        Outline(canvas, frame, -9, -9, 9, 9, shape, 1.5f, Rgb(60, 0, 8));
        FillShape(canvas, frame, -9, -9, 9, 9, shape, [](float x, float y, float) {
            // Measuring from (−1.2, −1.2) instead of the centre moves the hot spot to the upper
            // left and makes the disc look like a ball. Past 8.5 units Ramp holds its last colour.
            float r = std::hypot(x + 1.2f, y + 1.2f) / 8.5f;
            return Ramp({Rgb(255, 255, 255), Rgb(255, 190, 150), Rgb(255, 70, 50), Rgb(200, 20, 30)}, r);
        });
        return;
    }
    if (size == 1) {
        // Medium: a pink ring with a white cross-spark that shows its spin.
        auto shape = [](float x, float y) { return SdCircle(x, y, 0, 0, 11.3f); };
        Outline(canvas, frame, -13, -13, 13, 13, shape, 1.6f, Rgb(56, 0, 36));
        FillShape(canvas, frame, -13, -13, 13, 13, shape, [](float x, float y, float) {
            float r = std::hypot(x, y);
            // Three zones by radius: the pink ring from 7.5 outward, a dark groove from 6 to 7.5,
            // and the pale core. Check from the outside in, since each test assumes the larger
            // radii have already returned.
            if (r > 7.5f) return Ramp({Rgb(255, 150, 210), Rgb(255, 70, 160), Rgb(190, 20, 110)}, (r - 7.5f) / 4.2f);
            if (r > 6.0f) return Rgb(110, 0, 70);
            return Mix(Rgb(255, 255, 255), Rgb(255, 160, 215), r / 6.0f);
        });
        auto spark = [](float x, float y) {
            return std::min(SdBox(x, y, 0, 0, 9.5f, 1.2f, 1.0f), SdBox(x, y, 0, 0, 1.2f, 9.5f, 1.0f));
        };
        FillShapeColour(canvas, frame, -11, -11, 11, 11, spark, Rgb(255, 240, 250));
        return;
    }
    // Large: a violet saw blade with a white core.
    const std::vector<float> points = StarPoints(0, 0, 8, 28.0f, 21.5f, 0);
    auto shape = [&points](float x, float y) { return SdPolygon(x, y, points) - 1.2f; };
    Outline(canvas, frame, -31, -31, 31, 31, shape, 1.8f, Rgb(24, 6, 64));
    FillShape(canvas, frame, -31, -31, 31, 31, shape, [](float x, float y, float) {
        float r = std::hypot(x, y);
        float rel = std::fmod(AngleDeg(x, y) + 360.0f, 45.0f);
        // Each of the eight teeth spans 45 degrees, starting at its tip because the points begin
        // at angle 0. The first half after a tip is lit and the second shaded, which gives the saw
        // its direction.
        bool lit = rel < 22.5f;
        if (r > 16.5f) {
            Colour c = Ramp({Rgb(200, 170, 255), Rgb(140, 96, 255), Rgb(92, 46, 210)}, (r - 16.5f) / 12.5f);
            return lit ? c : Shade(c, 0.78f);
        }
        if (r > 14.8f) return Rgb(50, 16, 120);
        return Ramp({Rgb(255, 255, 255), Rgb(226, 214, 255), Rgb(170, 140, 255)}, r / 14.8f);
    });
    // Spokes inside the core make the rotation visible.
    for (int k = 0; k < 4; ++k) {
        // Each segment runs right through the centre, so four of them, 45 degrees apart, make
        // eight spokes. For k = 1 the ends are at about ±(7.4, 7.4).
        float a = k * 45.0f * kPi / 180.0f;
        float cx = std::cos(a) * 10.5f, cy = std::sin(a) * 10.5f;
        FillShapeColour(canvas, frame, -15, -15, 15, 15,
                        [cx, cy](float x, float y) { return SdSegment(x, y, -cx, -cy, cx, cy, 0.9f); },
                        Rgb(130, 100, 240));
    }
    // Drawn after the spokes to cover the spot where they all cross.
    FillShapeColour(canvas, frame, -6, -6, 6, 6, [](float x, float y) { return SdCircle(x, y, 0, 0, 4.5f); },
                    Rgb(255, 255, 255));
}

void PaintHealItem(Canvas& canvas, const Frame& frame) {
    auto bubble = [](float x, float y) { return SdCircle(x, y, 0, 0, 21.5f); };
    Outline(canvas, frame, -23, -23, 23, 23, bubble, 2.0f, Rgb(0, 44, 22));
    FillShape(canvas, frame, -23, -23, 23, 23, bubble, [](float x, float y, float) {
        // The bright spot sits at (−4, −5), up and to the left, so the bubble darkens toward its
        // lower right.
        float r = std::hypot(x + 4, y + 5) / 26.0f;
        return Ramp({Rgb(200, 255, 220), Rgb(90, 235, 150), Rgb(30, 170, 90), Rgb(12, 110, 60)}, r);
    });
    // Rim ring to read as a bubble.
    FillShapeColour(canvas, frame, -23, -23, 23, 23,
                    [](float x, float y) { return std::fabs(SdCircle(x, y, 0, 0, 18.5f)) - 0.8f; },
                    Rgb(170, 255, 200, 0.55f));
    // Centred on y = 1, not 0. Joining the bars into one shape keeps the outline from cutting
    // through the middle.
    auto cross = [](float x, float y) {
        return std::min(SdBox(x, y, 0, 1, 11, 4, 1.2f), SdBox(x, y, 0, 1, 4, 11, 1.2f));
    };
    Outline(canvas, frame, -13, -12, 13, 14, cross, 1.6f, Rgb(0, 70, 34));
    FillShape(canvas, frame, -13, -12, 13, 14, cross,
              [](float, float y, float) { return Mix(Rgb(255, 255, 255), Rgb(210, 255, 225), Clamp01((y + 10) / 22)); });
    // Gloss.
    FillShapeColour(canvas, frame, -16, -18, 0, -6,
                    [](float x, float y) { return SdEllipse(x, y, -8.5f, -12.5f, 6.5f, 3.2f); },
                    Rgb(255, 255, 255, 0.7f));
}

// Builds from the outside in: spiked hull, armour disc, lamps and rivets, energy ring, eye, pupil,
// gloss. Each smaller layer covers the middle of the one before, so the order cannot be changed
// freely.
void PaintBoss(Canvas& canvas, const Frame& frame) {
    // Eight dark armoured spikes around a ring of mint lamps and a cold burning eye:
    // nothing of the Warden is red, so its red shots never hide against it.
    const std::vector<float> spikes = StarPoints(0, 0, 8, 77.0f, 52.0f, -90);
    auto hullShape = [&spikes](float x, float y) { return SdPolygon(x, y, spikes) - 1.5f; };
    Outline(canvas, frame, -80, -80, 80, 80, hullShape, 2.5f, Rgb(8, 6, 16));
    FillShape(canvas, frame, -80, -80, 80, 80, hullShape, [](float x, float y, float d) {
        // The spikes sit at multiples of 45 degrees, so the lit half of each starts at its tip.
        float rel = std::fmod(AngleDeg(x, y) + 90.0f + 360.0f, 45.0f);
        bool lit = rel < 22.5f;
        float r = std::hypot(x, y) / 78.0f;
        Colour c = lit ? Ramp({Rgb(66, 74, 96), Rgb(48, 54, 74), Rgb(34, 38, 56)}, r)
                       : Ramp({Rgb(36, 40, 58), Rgb(26, 29, 44), Rgb(18, 20, 32)}, r);
        if (d > -2.2f) c = Mix(c, Rgb(110, 255, 200), 0.7f);  // glowing edge of every blade
        return c;
    });
    // Armour ring with rivets and lamps.
    auto ring = [](float x, float y) { return SdCircle(x, y, 0, 0, 50.0f); };
    Outline(canvas, frame, -53, -53, 53, 53, ring, 2.0f, Rgb(10, 8, 20));
    FillShape(canvas, frame, -53, -53, 53, 53, ring, [](float x, float y, float) {
        float r = std::hypot(x, y);
        // Brightness peaks at 1.0 toward 225 degrees, the upper left since y points down, and
        // drops to 0.5 on the opposite side.
        float shade = 0.75f + 0.25f * std::cos((AngleDeg(x, y) - 225.0f) * kPi / 180.0f);
        Colour c = Ramp({Rgb(18, 26, 30), Rgb(46, 52, 70), Rgb(64, 72, 92), Rgb(40, 44, 62)}, r / 50.0f);
        return Shade(c, shade);
    });
    for (int k = 0; k < 16; ++k) {
        // The 11.25 degree offset places the dots off the spike tips. Even k, the lamps, come
        // 11.25 degrees after a tip and odd k, the rivets, 33.75 degrees after it.
        float a = (k * 22.5f + 11.25f) * kPi / 180.0f;
        float cx = std::cos(a) * 44.5f, cy = std::sin(a) * 44.5f;
        bool lamp = k % 2 == 0;
        float r = lamp ? 3.6f : 1.8f;
        auto dot = [cx, cy, r](float x, float y) { return SdCircle(x, y, cx, cy, r); };
        if (lamp) Outline(canvas, frame, cx - 6, cy - 6, cx + 6, cy + 6, dot, 1.0f, Rgb(0, 34, 26));
        FillShape(canvas, frame, cx - 6, cy - 6, cx + 6, cy + 6, dot, [lamp, cx, cy, r](float x, float y, float) {
            float t = std::hypot(x - cx + 0.8f, y - cy + 0.8f) / r;
            return lamp ? Ramp({Rgb(240, 255, 250), Rgb(110, 250, 200), Rgb(20, 150, 110)}, t)
                        : Mix(Rgb(150, 160, 180), Rgb(40, 44, 64), t);
        });
    }
    // Energy ring: dark channel with eight burning segments.
    auto channel = [](float x, float y) { return std::fabs(SdCircle(x, y, 0, 0, 33.0f)) - 5.5f; };
    FillShape(canvas, frame, -40, -40, 40, 40, channel, [](float x, float y, float) {
        float rel = std::fmod(AngleDeg(x, y) + 360.0f, 45.0f);
        // Full heat from 9 to 36 degrees of every 45, fading to nothing at 4 and 41. That leaves a
        // fully dark gap of 8 degrees across each multiple of 45.
        float seg = SmoothStep(4, 9, rel) * (1 - SmoothStep(36, 41, rel));
        float across = std::fabs(std::hypot(x, y) - 33.0f) / 5.5f;
        Colour hot = Ramp({Rgb(230, 255, 245), Rgb(70, 230, 180), Rgb(10, 110, 90)}, across);
        return Mix(Rgb(8, 18, 20), hot, seg);
    });
    // The eye, with a slit pupil that turns with the boss.
    auto eye = [](float x, float y) { return SdCircle(x, y, 0, 0, 24.0f); };
    Outline(canvas, frame, -27, -27, 27, 27, eye, 2.0f, Rgb(0, 30, 24));
    FillShape(canvas, frame, -27, -27, 27, 27, eye, [](float x, float y, float) {
        float r = std::hypot(x, y) / 24.0f;
        return Ramp({Rgb(255, 255, 255), Rgb(200, 255, 235), Rgb(80, 230, 190), Rgb(10, 120, 100)}, r);
    });
    FillShapeColour(canvas, frame, -8, -20, 8, 20, [](float x, float y) { return SdEllipse(x, y, 0, 0, 4.6f, 17.0f); },
                    Rgb(0, 36, 30));
    // Painted after the pupil so that the gloss lies over both it and the eye, as a reflection
    // would.
    FillShapeColour(canvas, frame, -14, -16, 0, -4, [](float x, float y) { return SdEllipse(x, y, -8, -10, 3.5f, 2.2f); },
                    Rgb(255, 255, 255, 0.85f));
}

// Looks 0 and 1 return early; any other value draws the ring piece.
void PaintFragment(Canvas& canvas, const Frame& frame, int look) {
    if (look == 0) {
        // Streak: a white-hot head leading, a tapering orange tail.
        auto shape = [](float x, float y) {
            float head = SdCircle(x, y, 0, -10.5f, 4.6f);
            float t = Clamp01((y + 10.5f) / 26.0f);
            // The zero-radius segment gives the distance to the tail's axis, and subtracting a
            // width that shrinks along it makes the taper: 5.0 at the head, 2.8 halfway and 0.6 at
            // the end.
            float tail = SdSegment(x, y, 0, -10.5f, 0, 15.5f, 0) - (4.4f * (1 - t) + 0.6f);
            return Union(head, tail);
        };
        Outline(canvas, frame, -6, -16, 6, 17, shape, 1.2f, Rgb(70, 16, 0));
        FillShape(canvas, frame, -6, -16, 6, 17, shape, [](float x, float y, float) {
            // The |x| term cools the sides sooner than the axis: 4 units off centre adds 0.24.
            float t = Clamp01((y + 14) / 30.0f) + std::fabs(x) * 0.06f;
            return Ramp({Rgb(255, 255, 255), Rgb(255, 240, 140), Rgb(255, 160, 40), Rgb(230, 70, 20)}, t);
        });
        return;
    }
    if (look == 1) {
        // Chip: a tumbling shard of hot metal.
        static const std::vector<float> points = {-10, -3, -2, -10, 9, -6, 10, 4, 1, 9.5f, -8, 6};
        // The lambda captures nothing and can read the points only because they are static.
        auto shape = [](float x, float y) { return SdPolygon(x, y, points) - 0.3f; };
        Outline(canvas, frame, -12, -12, 12, 12, shape, 1.3f, Rgb(60, 16, 0));
        FillShape(canvas, frame, -12, -12, 12, 12, shape, [](float x, float y, float) {
            // Splits the shard along a line through its centre, with light from the upper right:
            // (5, −5) gives 7 and is lit, (−5, 5) gives −7 and is shaded.
            bool lit = x * 0.6f - y * 0.8f > 0;
            float r = std::hypot(x, y) / 11.0f;
            Colour c = Ramp({Rgb(255, 250, 200), Rgb(255, 190, 60), Rgb(240, 100, 20)}, r);
            return lit ? c : Shade(c, 0.72f);
        });
        return;
    }
    // Ring piece: a crescent of healing light, bulging toward +x.
    auto shape = [](float x, float y) {
        float band = std::fabs(SdCircle(x, y, -5, 0, 12.5f)) - 2.6f;
        // Negative where |y| is below 1.05 times the distance right of x = −5, a wedge opening
        // about 46 degrees to each side of +x. Cut with the band it leaves just the right-hand
        // arc: (7.5, 0) is kept, while (−17.5, 0), also on the circle, is not.
        float wedge = std::fabs(y) - (x + 5) * 1.05f;
        return Intersect(band, wedge);
    };
    Outline(canvas, frame, -12, -13, 12, 13, shape, 1.3f, Rgb(0, 50, 26));
    FillShape(canvas, frame, -12, -13, 12, 13, shape, [](float x, float y, float) {
        float across = std::fabs(std::hypot(x + 5, y) - 12.5f) / 2.6f;
        return Ramp({Rgb(255, 255, 255), Rgb(150, 255, 190), Rgb(40, 200, 110)}, across);
    });
    // A small plus sign at x = 7.5, the middle of the band, since −5 + 12.5 = 7.5.
    FillShapeColour(canvas, frame, 3, -4, 11, 4, [](float x, float y) {
        return std::min(SdBox(x, y, 7.5f, 0, 3.2f, 0.7f, 0.5f), SdBox(x, y, 7.5f, 0, 0.7f, 3.2f, 0.5f));
    }, Rgb(255, 255, 255));
}

void MakeGameSprites(Workshop& shop) {
    // Starts fully transparent, so whatever no painter touches stays empty.
    Canvas sheet = MakeCanvas(453, 193, Colour{0, 0, 0, 0});
    for (int i = 0; i < 3; ++i) PaintShip(sheet, Frame{64.0f * i + 32, 24, 1, 0}, i);
    // Centring on 43.5 puts the 7-pixel beam's edges on whole pixels, 40 and 47, so its long sides
    // stay crisp. The ships above end just short of row 40.
    PaintBeam(sheet, Frame{0, 43.5f, 1, 0}, 193);
    PaintHealItem(sheet, Frame{24.5f, 74.5f, 1, 0});
    // Cells are drawn turned about their pivots, so each shape is centred there.
    PaintStar(sheet, Frame{50 + 32.5f, 50 + 34.5f, 1, 0});
    // The sums keep a cell's corner and its pivot apart: corner (120, 50) plus pivot (10, 10.5)
    // puts the small shot's centre at (130, 60.5).
    PaintShot(sheet, Frame{120 + 10.0f, 50 + 10.5f, 1, 0}, 0);
    PaintShot(sheet, Frame{150 + 20.0f, 50 + 17.5f, 1, 0}, 1);
    PaintShot(sheet, Frame{190 + 32.0f, 50 + 31.5f, 1, 0}, 2);
    // Spike 77, rounding 1.5 and outline 2.5 add up to a radius of 81, so the left spike just
    // touches x = 260. A larger boss would spill out of its cell.
    PaintBoss(sheet, Frame{260 + 81.0f, 83.0f, 1, 0});
    PaintLifeIcon(sheet, Frame{16.5f, 135, 1, 0});
    PaintFragment(sheet, Frame{40 + 8.5f, 120 + 17.5f, 1, 0}, 0);
    PaintFragment(sheet, Frame{60 + 12.5f, 120 + 11.5f, 1, 0}, 1);
    PaintFragment(sheet, Frame{90 + 12.5f, 120 + 13.5f, 1, 0}, 2);
    SaveKeyed(shop, "game/chara.png", sheet, SpriteOutline());
}
