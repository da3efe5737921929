/*
 * A small software rasteriser. Shapes are functions giving the signed distance in pixels to an
 * edge, negative inside, and paints are functions giving a colour at a point; both are built by
 * wrapping simpler ones. The canvas evaluates them at pixel centres and lays the result over what
 * is already there, so the order of calls is the order of layers. Pixels are kept as floats from 0
 * to 1 with the colour already multiplied by alpha, and turn into 8-bit straight alpha only when
 * stored.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Coverage of a pixel whose centre lies `d` pixels from the edge.
double coverage(double d) {
    // A ramp one pixel wide that smooths edges: 1 from half a pixel inside, 0.5 on the edge, 0
    // from half a pixel outside.
    return clamp01(0.5 - d);
}

// Clamps before the cast, because brightening can push a channel past the byte range.
Uint8 byte(double v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

// t is not clamped: a value above 1 goes past b, which lets a saturation above 1 in draw
// strengthen colours.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb shade(Rgb c, double f) {
    if (f <= 1) {
        return {c.r * f, c.g * f, c.b * f};
    }
    return mix(c, {255, 255, 255}, std::min(1.0, f - 1));
}

Rgb rgb(Uint8 r, Uint8 g, Uint8 b) {
    return {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)};
}

Shape circle(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape ellipse(double cx, double cy, double rx, double ry) {
    // Scaled circle distance: exact enough for edges, which is all it is used for.
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        const double k = std::hypot(dx, dy);
        // At the centre the gradient below is zero too, and the division would give no number.
        if (k == 0) {
            return -std::min(rx, ry);
        }
        const double grad = std::hypot(dx / rx, dy / ry);
        // The scaled distance k - 1 divided by the length of its gradient, which is grad / k,
        // brings it back to pixels. With rx = 20, ry = 10 and a point 30 to the right, k is 1.5
        // and grad 0.075, giving 0.5 * 1.5 / 0.075 = 10, the true distance.
        return (k - 1) * k / grad;
    };
}

// Turns the point back by the angle into the upright ellipse's frame. As y runs downwards, a
// positive angle turns the ellipse clockwise on screen.
Shape ellipse(double cx, double cy, double rx, double ry, double angle) {
    const Shape upright = ellipse(0, 0, rx, ry);
    const double c = std::cos(angle), s = std::sin(angle);
    return [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        return upright(dx * c + dy * s, -dx * s + dy * c);
    };
}

// Measures the distance to a rectangle shrunk by the radius, then takes the radius off, which
// rounds the corners. For w = 100, h = 40 and radius 10, the outer corner point has qx = qy = 10,
// so it lies 14.1 - 10 = 4.1 pixels outside. The radius should not exceed half the shorter side.
Shape roundRect(double x, double y, double w, double h, double radius) {
    const double cx = x + w / 2, cy = y + h / 2;
    const double hx = w / 2 - radius, hy = h / 2 - radius;
    return [=](double px, double py) {
        const double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - radius;
    };
}

// The distance is that to the nearest edge, the sign comes from counting the edges crossed by a
// ray to the right. j trails i by one, so the list closes itself. An empty list skips the loop and
// counts as far outside everywhere.
Shape polygon(std::vector<Point> v) {
    return [v = std::move(v)](double x, double y) {
        double d = 1e18;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            const double wx = x - v[i].x, wy = y - v[i].y;
            // Clamping keeps the nearest point on the segment instead of on the endless line
            // through it.
            const double t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            // Comparing both ends with the same strict test counts a shared corner once and skips
            // level edges, whose height would be a zero divisor below.
            if ((v[i].y > y) != (v[j].y > y) &&
                x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
                inside = !inside;
            }
        }
        return inside ? -d : d;
    };
}

// Outer and inner corners alternate, in steps of 36 degrees for five points. The quarter turn
// taken off puts the first tip at the top.
Shape star(double cx, double cy, double outer, double inner, int points) {
    std::vector<Point> v;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = std::numbers::pi * i / points - std::numbers::pi / 2;
        const double r = i % 2 == 0 ? outer : inner;
        v.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return polygon(std::move(v));
}

Shape unite(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) {
        return std::min(a(x, y), b(x, y));
    };
}

// Negating b swaps its inside and outside, so this keeps what is in a and not in b. Near the new
// corners the maximum can be less than the true distance, which matters for glows and shadows more
// than for edges.
Shape cut(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) {
        return std::max(a(x, y), -b(x, y));
    };
}

Shape meet(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) {
        return std::max(a(x, y), b(x, y));
    };
}

// A negative amount shrinks the shape.
Shape grow(Shape s, double by) {
    return [s = std::move(s), by](double x, double y) { return s(x, y) - by; };
}

// The band is centred on the edge: a width of 4 covers 2 pixels inside and 2 outside.
Shape ring(Shape s, double width) {
    return [s = std::move(s), width](double x, double y) { return std::abs(s(x, y)) - width / 2; };
}

Paint flat(Rgb c) {
    return [c](double, double) { return c; };
}

// The colour holds steady beyond both ends. y0 and y1 must differ, as their difference is the
// divisor.
Paint vertical(Rgb top, Rgb bottom, double y0, double y1) {
    return [=](double, double y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

Paint radial(Rgb inner, Rgb outer, double cx, double cy, double r) {
    return [=](double x, double y) {
        return mix(inner, outer, clamp01(std::hypot(x - cx, y - cy) / r));
    };
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

// Lays a colour of 0-255 over the pixel. Half-opaque red over a clear pixel stores r = 0.5 and a =
// 0.5, and a second coat makes both 0.75, still pure red once divided. There is no bounds check,
// so x and y must lie in the canvas.
void Canvas::blend(int x, int y, Rgb c, double a) {
    if (a <= 0) {
        return;
    }
    Px& p = px_[static_cast<size_t>(y) * w_ + x];
    const double keep = 1 - a;
    p.r = static_cast<float>(c.r / 255 * a + p.r * keep);
    p.g = static_cast<float>(c.g / 255 * a + p.g * keep);
    p.b = static_cast<float>(c.b / 255 * a + p.b * keep);
    p.a = static_cast<float>(a + p.a * keep);
}

void Canvas::fill(const Shape& shape, const Paint& paint, double alpha) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double a = coverage(shape(cx, cy)) * alpha;
            if (a > 0) {
                blend(x, y, paint(cx, cy), a);
            }
        }
    }
}

// Fades with the square of the distance: with a radius of 10, full strength at the edge, a quarter
// at 5 pixels and nothing from 10 on. The inside stays untouched unless `inner` gives it a fade of
// its own. The radius is a divisor and must be above zero.
void Canvas::glow(const Shape& shape, Rgb colour, double radius, double alpha, double inner) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const double d = shape(x + 0.5, y + 0.5);
            double a = 0;
            if (d >= 0) {
                a = std::pow(clamp01(1 - d / radius), 2);
            } else if (inner > 0) {
                a = std::pow(clamp01(1 + d / inner), 2);
            }
            blend(x, y, colour, a * alpha);
        }
    }
}

// Sampling the shape shifted back moves the shadow forward by dx, dy. It also darkens the area
// under the shape, so it belongs before the shape's own fill.
void Canvas::shadow(const Shape& shape, double dx, double dy, double blur, double alpha) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const double d = shape(x + 0.5 - dx, y + 0.5 - dy);
            // The fade is centred on the edge: with a blur of 8 it runs from full at 4 pixels
            // inside to nothing at 4 outside, eased at both ends. The minimum of 1 avoids a zero
            // divisor.
            const double t = clamp01(0.5 - d / std::max(blur, 1.0));
            blend(x, y, {0, 0, 0}, t * t * (3 - 2 * t) * alpha);
        }
    }
}

// Scales the picture into the box, by interpolation when it grows both ways and by averaging
// otherwise. The source is left as it is, and a failed conversion draws nothing. w and h must not
// be zero.
void Canvas::draw(SDL_Surface* src, double x0, double y0, double w, double h, double alpha,
                  double tint, double saturation) {
    // This format has the bytes in the order r, g, b, a on every platform, which the indexing
    // below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) {
        return;
    }
    const auto* in = static_cast<const Uint8*>(s->pixels);
    // Source pixels per canvas pixel: a picture 200 wide in a box of 50 gives 4.
    const double sx = s->w / w, sy = s->h / h;
    // The box is cut to the canvas here because blend does not check its coordinates.
    const int px0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int px1 = std::min(w_, static_cast<int>(std::ceil(x0 + w)));
    const int py1 = std::min(h_, static_cast<int>(std::ceil(y0 + h)));
    // Sums of colour times alpha, alpha and the area they cover, laid in as one pixel.
    const auto put = [&](int x, int y, double r, double g, double b, double a, double area) {
        if (a <= 0 || area <= 0) {
            return;
        }
        // Weighting by alpha keeps the colour of clear source pixels from bleeding in. One opaque
        // red and one clear pixel sum to r = 255, a = 1 over an area of 2: the colour stays full
        // red, at an opacity of 0.5.
        Rgb c{r / a * tint, g / a * tint, b / a * tint};
        if (saturation != 1) {
            const double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            c = mix({grey, grey, grey}, c, saturation);
        }
        blend(x, y, c, std::min(1.0, a / area) * alpha);
    };
    // Coordinates past the border repeat the border pixel, which interpolation needs at the rim.
    const auto pixel = [&](int u, int v) {
        return in + std::clamp(v, 0, s->h - 1) * s->pitch + std::clamp(u, 0, s->w - 1) * 4;
    };
    const bool enlarge = sx < 1 && sy < 1;
    for (int y = py0; y < py1; ++y) {
        for (int x = px0; x < px1; ++x) {
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            if (enlarge) {
                // Bilinear between the four nearest source pixels, so that edges stay smooth.
                const double u = (x + 0.5 - x0) * sx - 0.5, v = (y + 0.5 - y0) * sy - 0.5;
                if (u < -0.5 || v < -0.5 || u > s->w - 0.5 || v > s->h - 0.5) {
                    continue;
                }
                // Floor is needed since u can be negative: -0.25 must become column -1 with a
                // fraction of 0.75, where a plain cast would give 0.
                const int u0 = static_cast<int>(std::floor(u)),
                          v0 = static_cast<int>(std::floor(v));
                const double fu = u - u0, fv = v - v0;
                // The low bit of k steps right, the high one down. The four weights add up to 1,
                // hence the area of 1 passed on.
                for (int k = 0; k < 4; ++k) {
                    const Uint8* p = pixel(u0 + k % 2, v0 + k / 2);
                    const double wt = (k % 2 ? fu : 1 - fu) * (k / 2 ? fv : 1 - fv);
                    const double pa = p[3] / 255.0 * wt;
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    a += pa;
                }
                put(x, y, r, g, b, a, 1);
                continue;
            }
            // The source area under this pixel, averaged (box filter) with partial edges.
            const double ax = (x - x0) * sx, bx = (x + 1 - x0) * sx;
            // With sx = 2.5 and x0 = 0, canvas column 1 covers the source from 2.5 to 5: half of
            // column 2 and all of columns 3 and 4.
            const double ay = (y - y0) * sy, by = (y + 1 - y0) * sy;
            for (int v = std::max(0, static_cast<int>(ay));
                 v < std::min(s->h, static_cast<int>(std::ceil(by))); ++v) {
                const double wy = std::min<double>(v + 1, by) - std::max<double>(v, ay);
                for (int u = std::max(0, static_cast<int>(ax));
                     u < std::min(s->w, static_cast<int>(std::ceil(bx))); ++u) {
                    const double wx = std::min<double>(u + 1, bx) - std::max<double>(u, ax);
                    const Uint8* p = pixel(u, v);
                    const double pa = p[3] / 255.0 * wx * wy;
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    a += pa;
                    area += wx * wy;
                }
            }
            put(x, y, r, g, b, a, area);
        }
    }
    SDL_FreeSurface(s);
}

// Uses only the alpha of the source as a stencil for the given colour, unscaled. Parts outside the
// canvas are dropped.
void Canvas::drawMask(SDL_Surface* src, int x0, int y0, Rgb colour, double alpha) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) {
        return;
    }
    const auto* in = static_cast<const Uint8*>(s->pixels);
    for (int v = 0; v < s->h; ++v) {
        for (int u = 0; u < s->w; ++u) {
            const int x = x0 + u, y = y0 + v;
            if (x >= 0 && y >= 0 && x < w_ && y < h_) {
                blend(x, y, colour, in[v * s->pitch + u * 4 + 3] / 255.0 * alpha);
            }
        }
    }
    SDL_FreeSurface(s);
}

void Canvas::paste(const Canvas& src, int x0, int y0) {
    for (int v = 0; v < src.h_; ++v) {
        for (int u = 0; u < src.w_; ++u) {
            const int x = x0 + u, y = y0 + v;
            if (x < 0 || y < 0 || x >= w_ || y >= h_) {
                continue;
            }
            const Px& s = src.px_[static_cast<size_t>(v) * src.w_ + u];
            Px& d = px_[static_cast<size_t>(y) * w_ + x];
            const float keep = 1 - s.a;
            // Both sides are already multiplied by alpha, so the source is simply added to what it
            // lets through.
            d = {s.r + d.r * keep, s.g + d.g * keep, s.b + d.b * keep, s.a + d.a * keep};
        }
    }
}

// Saturation 0 gives grey, 1 changes nothing. The grey weights add up to 1, so neutral colours
// keep their brightness. Alpha scales all four channels to keep the colour multiplied by it.
void Canvas::scale(double brightness, double saturation, double alpha) {
    for (Px& p : px_) {
        double r = p.r * brightness, g = p.g * brightness, b = p.b * brightness;
        const double grey = 0.3 * r + 0.59 * g + 0.11 * b;
        r = grey + (r - grey) * saturation;
        g = grey + (g - grey) * saturation;
        b = grey + (b - grey) * saturation;
        p = {static_cast<float>(r * alpha), static_cast<float>(g * alpha),
             static_cast<float>(b * alpha), static_cast<float>(p.a * alpha)};
    }
}

// Erases what has been drawn outside the rectangle so far; later drawing is not limited by it.
void Canvas::clip(int x, int y, int w, int h) {
    for (int v = 0; v < h_; ++v) {
        for (int u = 0; u < w_; ++u) {
            if (u < x || v < y || u >= x + w || v >= y + h) {
                px_[static_cast<size_t>(v) * w_ + u] = {};
            }
        }
    }
}

// Overwrites the target rather than blending. The target must have four bytes per pixel in the
// order r, g, b, a and room for the whole canvas at x0, y0, as nothing is checked.
void Canvas::store(SDL_Surface* dst, int x0, int y0, bool opaque) const {
    auto* out = static_cast<Uint8*>(dst->pixels);
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const Px& p = px_[static_cast<size_t>(y) * w_ + x];
            Uint8* o = out + (y0 + y) * dst->pitch + (x0 + x) * 4;
            const double a = opaque ? 1.0 : p.a;
            // Opaque pictures lie on black where nothing was painted.
            const double div = opaque || p.a <= 0 ? 1.0 : p.a;
            // Dividing by alpha restores the straight colour: r = 0.75 at a = 0.75 is written as
            // 255 with alpha 191.
            o[0] = byte(p.r / div * 255);
            o[1] = byte(p.g / div * 255);
            o[2] = byte(p.b / div * 255);
            o[3] = byte(a * 255);
            if (!opaque && o[3] == 0) {
                o[0] = o[1] = o[2] = 0;  // clear pixels hold no colour, which packs better
            }
        }
    }
}

}  // namespace art
