#pragma once
// A small vector painter for the generated pictures: shapes are signed distance functions in
// pixels (negative inside), painted with one sample a pixel and anti-aliased edges onto a
// premultiplied float canvas. Everything is plain arithmetic, so the same input always gives
// the same pixels.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0-255
};

Rgb mix(Rgb a, Rgb b, double t);
Rgb shade(Rgb c, double f);  // f < 1 darker, > 1 lighter (towards white)
Rgb rgb(Uint8 r, Uint8 g, Uint8 b);

struct Point {
    double x = 0, y = 0;
};

using Shape = std::function<double(double x, double y)>;
using Paint = std::function<Rgb(double x, double y)>;

Shape circle(double cx, double cy, double r);
Shape ellipse(double cx, double cy, double rx, double ry);
// The same turned by `angle` radians (clockwise on the screen).
Shape ellipse(double cx, double cy, double rx, double ry, double angle);
Shape roundRect(double x, double y, double w, double h, double radius);
Shape polygon(std::vector<Point> points);
// A star of `points` tips between radius `outer` and `inner`, the first tip straight up.
Shape star(double cx, double cy, double outer, double inner, int points);
Shape unite(Shape a, Shape b);
Shape cut(Shape a, Shape b);        // a without b
Shape meet(Shape a, Shape b);       // where both are
Shape grow(Shape s, double by);     // outwards by `by` pixels (negative shrinks)
Shape ring(Shape s, double width);  // a band of `width` centred on the edge

Paint flat(Rgb c);
// From `top` at y0 to `bottom` at y1.
Paint vertical(Rgb top, Rgb bottom, double y0, double y1);
// From `inner` at the centre to `outer` at radius r.
Paint radial(Rgb inner, Rgb outer, double cx, double cy, double r);

class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints the inside of `shape` with `paint` at opacity `alpha` (0-1).
    void fill(const Shape& shape, const Paint& paint, double alpha = 1);
    // A soft light that fades out over `radius` pixels outside `shape` (and `inner` inside).
    void glow(const Shape& shape, Rgb colour, double radius, double alpha, double inner = 0);
    // A blurred dark copy of `shape` moved by (dx, dy).
    void shadow(const Shape& shape, double dx, double dy, double blur, double alpha);
    // Lays `src` (any SDL surface) into the rectangle at (x, y) of size w x h, averaged
    // over its pixels when smaller, at opacity `alpha` and brightness `tint` (1 = as is).
    void draw(SDL_Surface* src, double x, double y, double w, double h, double alpha = 1,
              double tint = 1, double saturation = 1);
    // Lays `src` in, its colour replaced by `colour`, its alpha kept (text).
    void drawMask(SDL_Surface* src, int x, int y, Rgb colour, double alpha = 1);

    // Lays another canvas over this one with its top-left corner at (x, y).
    void paste(const Canvas& src, int x, int y);

    // Colour changes of the whole picture: pressed copies darker, greyed ones without colour.
    void scale(double brightness, double saturation, double alpha = 1);
    // Keeps only the rectangle; everything outside it becomes clear.
    void clip(int x, int y, int w, int h);

    // Straight-alpha RGBA pixels for saving (alpha forced to 255 when `opaque`).
    void store(SDL_Surface* dst, int x, int y, bool opaque) const;

private:
    struct Px {
        float r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0-1
    };
    void blend(int x, int y, Rgb c, double a);
    int w_, h_;
    std::vector<Px> px_;
};

}  // namespace art
