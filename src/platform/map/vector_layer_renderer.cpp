#include "vector_layer_renderer.h"

#include "platform/map/web_mercator.h"

#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// Shapes are clipped to the drawn area grown by this much, so the clip's own edges (and the
// strokes along them) stay out of sight.
constexpr double kGuard = 64.0;
// Points closer than this (in device pixels) to the previous kept one are dropped.
constexpr double kTolerance = 0.5;
// No view shows more copies of the world than this (zoom 0.5 in a very wide window).
constexpr int kMaxCopies = 64;
// Device pixels kept round a reusable marker's box in its image, for shadows and text edges.
constexpr int kMarkerPad = 3;
// Past this many pieces an image is laid whole: each piece costs a call.
constexpr int kMostLaidRects = 200;

struct Box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// The copies k of a shape (shifted by k worlds) that can reach the visible box, both in units.
bool copyRange(const QRectF& bounds, double pad, const Box& visible, int& k0, int& k1) {
    if (bounds.bottom() + pad < visible.y0 || bounds.top() - pad > visible.y1)
        return false;
    // Worked out in doubles: a wide pad must not overflow the copy numbers.
    const double lo = std::ceil(visible.x0 - bounds.right() - pad);
    const double hi = std::floor(visible.x1 - bounds.left() + pad);
    if (!(lo <= hi) || std::abs(lo) > 1e7)
        return false;
    k0 = static_cast<int>(lo);
    k1 = static_cast<int>(std::min(hi, lo + kMaxCopies - 1));
    return true;
}

template <typename Inside, typename Cross>
void clipPass(const std::vector<QPointF>& in, std::vector<QPointF>& out, Inside inside,
              Cross cross) {
    out.clear();
    if (in.empty())
        return;
    QPointF prev = in.back();
    bool prevIn = inside(prev);
    for (const QPointF& p : in) {
        const bool pIn = inside(p);
        if (pIn) {
            if (!prevIn)
                out.push_back(cross(prev, p));
            out.push_back(p);
        } else if (prevIn) {
            out.push_back(cross(prev, p));
        }
        prev = p;
        prevIn = pIn;
    }
}

// Sutherland-Hodgman against an axis-parallel rectangle; `io` holds the polygon in and out.
void clipPolygon(std::vector<QPointF>& io, std::vector<QPointF>& tmp, const QRectF& r) {
    const double l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& c) {
            const double s = (x - a.x()) / (c.x() - a.x());
            return QPointF(x, a.y() + s * (c.y() - a.y()));
        };
    };
    auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& c) {
            const double s = (y - a.y()) / (c.y() - a.y());
            return QPointF(a.x() + s * (c.x() - a.x()), y);
        };
    };
    clipPass(
        io, tmp, [l](const QPointF& p) { return p.x() >= l; }, atX(l));
    clipPass(
        tmp, io, [rr](const QPointF& p) { return p.x() <= rr; }, atX(rr));
    clipPass(
        io, tmp, [t](const QPointF& p) { return p.y() >= t; }, atY(t));
    clipPass(
        tmp, io, [b](const QPointF& p) { return p.y() <= b; }, atY(b));
}

// Liang-Barsky: the part of segment a-b inside r, as parameters 0 <= t0 <= t1 <= 1.
bool clipSegment(const QPointF& a, const QPointF& b, const QRectF& r, double& t0, double& t1) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    t0 = 0.0;
    t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double s = q[i] / p[i];
        if (p[i] < 0.0) {
            if (s > t1)
                return false;
            t0 = std::max(t0, s);
        } else {
            if (s < t0)
                return false;
            t1 = std::min(t1, s);
        }
    }
    return true;
}

// A marker box with a width and a height to draw (not empty, nothing infinite or NaN).
bool hasArea(const QSizeF& size) {
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) &&
           std::isfinite(size.height());
}

bool inside(const QRectF& r, const Box& b) {
    return b.x0 >= r.left() && b.x1 <= r.right() && b.y0 >= r.top() && b.y1 <= r.bottom();
}

// Douglas-Peucker: drops the points that lie within `tol2` (squared) of the segment kept
// around them. Curves of thousands of points keep a few dozen at the screen's resolution.
void simplify(std::vector<QPointF>& pts, double tol2, std::vector<char>& keep,
              std::vector<std::pair<int, int>>& stack) {
    const int n = static_cast<int>(pts.size());
    if (n < 4)
        return;
    keep.assign(n, 0);
    keep[0] = keep[n - 1] = 1;
    stack.clear();
    stack.emplace_back(0, n - 1);
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b - a < 2)
            continue;
        const QPointF& pa = pts[a];
        const double dx = pts[b].x() - pa.x(), dy = pts[b].y() - pa.y();
        const double len2 = dx * dx + dy * dy;
        const double perLen2 = len2 > 0 ? 1.0 / len2 : 0.0; // a product in the loop, not a quotient
        int best = -1;
        double bestD = tol2;
        for (int i = a + 1; i < b; ++i) {
            // Distance to the segment, not the line through it: a path that turns back on
            // itself keeps its turning point.
            double px = pts[i].x() - pa.x(), py = pts[i].y() - pa.y();
            if (len2 > 0) {
                const double t = std::clamp((px * dx + py * dy) * perLen2, 0.0, 1.0);
                px -= t * dx;
                py -= t * dy;
            }
            const double d2 = px * px + py * py;
            if (d2 > bestD) {
                bestD = d2;
                best = i;
            }
        }
        if (best >= 0) {
            keep[best] = 1;
            stack.emplace_back(a, best);
            stack.emplace_back(best, b);
        }
    }
    int out = 0;
    for (int i = 0; i < n; ++i)
        if (keep[i])
            pts[out++] = pts[i];
    pts.resize(out);
}

// s * a + d * (255 - a) for each channel of two premultiplied pixels.
inline quint32 interpolate(quint32 s, quint32 d, uint a) {
    const uint b = 255 - a;
    quint32 rb = (s & 0xff00ff) * a + (d & 0xff00ff) * b;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 ag = ((s >> 8) & 0xff00ff) * a + ((d >> 8) & 0xff00ff) * b;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return rb | ag;
}

// How much of pixel `cell` the interval a0..a1 covers, 0..255.
uint overlap(double a0, double a1, int cell) {
    const double c = std::clamp(std::min(a1, cell + 1.0) - std::max(a0, double(cell)), 0.0, 1.0);
    return static_cast<uint>(c * 255.0 + 0.5);
}

// Fills an axis-parallel bar (device pixels) with a premultiplied colour, anti-aliased by how
// much of each pixel it covers, as the Source composition would. Qt's rasterizer spends a
// span on every scanline a vertical line crosses; a dense grid of meridians costs it tens of
// milliseconds, this a fraction of that.
void fillBar(QImage& image, const QRectF& r, QRgb premultiplied) {
    const int c0 = std::max(0, static_cast<int>(std::floor(r.left())));
    const int c1 = std::min(image.width() - 1, static_cast<int>(std::ceil(r.right())) - 1);
    const int r0 = std::max(0, static_cast<int>(std::floor(r.top())));
    const int r1 = std::min(image.height() - 1, static_cast<int>(std::ceil(r.bottom())) - 1);
    if (c0 > c1 || r0 > r1)
        return;
    // Only the first and last column can be partly covered.
    const uint first = overlap(r.left(), r.right(), c0);
    const uint last = c1 > c0 ? overlap(r.left(), r.right(), c1) : first;
    const int innerFrom = c0 + 1, innerTo = c1 - 1; // fully covered columns
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    auto put = [premultiplied](quint32& px, uint a) {
        if (a >= 255)
            px = premultiplied;
        else if (a > 0)
            px = interpolate(premultiplied, px, a);
    };
    for (int y = r0; y <= r1; ++y) {
        const uint cy = overlap(r.top(), r.bottom(), y);
        if (cy == 0)
            continue;
        quint32* row = bits + y * stride;
        put(row[c0], first * cy / 255);
        if (c1 > c0)
            put(row[c1], last * cy / 255);
        if (innerTo < innerFrom)
            continue;
        if (cy >= 255) {
            std::fill(row + innerFrom, row + innerTo + 1, premultiplied);
            continue;
        }
        const quint32 faded = interpolate(premultiplied, 0, cy); // over nothing, the usual case
        for (int x = innerFrom; x <= innerTo; ++x)
            row[x] = row[x] ? interpolate(premultiplied, row[x], cy) : faded;
    }
}

} // namespace

struct VectorLayerRenderer::Frame {
    QPainter* painter = nullptr;
    QImage* scratch = nullptr; // same size and pixel ratio as the target image, transparent
    bool targetEmpty = false;  // nothing drawn into the target image yet
    bool drawn = false;        // something was laid onto the target
    // While the target image started empty: the device rectangles drawn into so far, outside
    // which it is still transparent. `laidAnywhere` once something was drawn that has none.
    std::vector<QRect> laid;
    bool laidAnywhere = true;

    void touched(const QRect& where) {
        targetEmpty = false;
        drawn = true;
        if (!laidAnywhere)
            laid.push_back(where);
    }
    void touchedAnywhere() {
        targetEmpty = false;
        drawn = true;
        laidAnywhere = true;
    }
    bool untouched(const QRect& where) const {
        return !laidAnywhere && std::none_of(laid.begin(), laid.end(),
                                             [&](const QRect& r) { return r.intersects(where); });
    }
    // The device pixels that logical `bounds` grown by `pad` cover, a pixel more all round.
    QRect deviceRect(const Box& bounds, double pad) const {
        const QRectF logical(QPointF(bounds.x0 - pad, bounds.y0 - pad),
                             QPointF(bounds.x1 + pad, bounds.y1 + pad));
        const QRectF mapped = painter->transform().mapRect(logical);
        return QRectF(mapped.topLeft() * dpr, mapped.size() * dpr)
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1);
    }
    qreal dpr = 1.0;
    double world = 1.0;
    double cx = 0, cy = 0, hw = 0, hh = 0, cs = 1, sn = 0;
    QRectF area, guard;
    Box visibleUnits; // the guarded area in world units
    double tol2 = 0.25;
    std::vector<QPointF> pts, tmp, piece;
    std::vector<QLineF> lines;
    std::vector<char> keep;
    std::vector<std::pair<int, int>> stack;

    void thin() { simplify(pts, tol2 * 0.36, keep, stack); }

    QPointF toScreen(double wx, double wy) const {
        const double dx = wx - cx, dy = wy - cy;
        return {hw + cs * dx - sn * dy, hh + sn * dx + cs * dy};
    }

    // Appends the points, shifted by `shift` worlds, in view coordinates, thinned to the
    // tolerance; `box` grows over what was appended. The last point is always kept.
    void append(const std::vector<QPointF>& unit, double shift, Box& box) {
        const size_t n = unit.size();
        for (size_t i = 0; i < n; ++i) {
            const QPointF s = toScreen((unit[i].x() + shift) * world, unit[i].y() * world);
            box.add(s.x(), s.y());
            if (!pts.empty()) {
                const double dx = s.x() - pts.back().x(), dy = s.y() - pts.back().y();
                if (dx * dx + dy * dy < tol2) {
                    if (i + 1 == n && pts.size() > 1)
                        pts.back() = s;
                    continue;
                }
            }
            pts.push_back(s);
        }
    }

    // Paints what `paint` draws in `colour`. Qt's raster engine hands every large batch of
    // translucent spans to a thread pool and waits for it, which on a busy machine costs ten
    // times the blending itself; opaque spans, and any drawn with the Source composition, it
    // blends inline. So a translucent shape is drawn with Source into the empty scratch image
    // and the touched rectangle laid over the target, which gives the same pixels.
    template <typename Paint>
    void paintIn(const QColor& colour, const Box& bounds, double pad, Paint&& paint) {
        if (colour.alpha() == 255 || !scratch) {
            paint(*painter, colour);
            if (scratch)
                touched(deviceRect(bounds, pad));
            else
                touchedAnywhere();
            return;
        }
        const QRect dirty = deviceRect(bounds, pad) & scratch->rect();
        if (targetEmpty || untouched(dirty)) {
            // Over nothing, Source gives the same pixels straight away.
            painter->save();
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            paint(*painter, colour);
            painter->restore();
            touched(dirty);
            return;
        }
        if (dirty.isEmpty())
            return;
        {
            // Source blends inline whatever the alpha; in the empty scratch it lays the shape's
            // own pixels, which are then laid over the image once.
            QPainter p(scratch);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setTransform(painter->transform());
            paint(p, colour);
        }
        painter->save();
        painter->resetTransform();
        painter->drawImage(QRectF(QPointF(dirty.topLeft()) / dpr, QSizeF(dirty.size()) / dpr),
                           *scratch, QRectF(dirty));
        painter->restore();
        touched(dirty);
        for (int y = dirty.top(); y <= dirty.bottom(); ++y)
            std::fill_n(reinterpret_cast<quint32*>(scratch->scanLine(y)) + dirty.left(),
                        dirty.width(), 0u);
    }
};

int VectorLayerRenderer::marginFor(const QSizeF& viewSize) {
    const double side = std::max(viewSize.width(), viewSize.height());
    return static_cast<int>(std::clamp(std::round(side * 0.05), 32.0, 256.0));
}

VectorLayerRenderer::ShapePtr VectorLayerRenderer::makeShape(const QList<LatLng>& points,
                                                             bool ring) {
    std::vector<LatLng> p;
    p.reserve(points.size());
    for (const LatLng& q : points)
        if (WebMercator::isDrawable(q))
            p.push_back(q);
    if (p.size() < 2)
        return nullptr;
    auto shape = std::make_shared<Shape>();
    shape->source = points;
    const size_t n = p.size();
    if (ring && n >= 3) {
        // A ring takes the short way between neighbours, so one given in wrapped longitudes
        // draws like one that runs on past 180. Winding once around the globe makes it a cap.
        double given = p[0].longitude;
        for (size_t i = 1; i < n; ++i) {
            double d = p[i].longitude - given;
            if (std::abs(d) >= 180.0) // rare: most neighbours lie close
                d -= 360.0 * std::round(d / 360.0);
            given = p[i].longitude;
            p[i].longitude = p[i - 1].longitude + d;
        }
        double closing = p[0].longitude - given;
        closing -= 360.0 * std::round(closing / 360.0);
        const double total = p[n - 1].longitude - p[0].longitude + closing;
        if (std::abs(total) > 180.0) {
            shape->winding = total > 0 ? 1 : -1;
            double minLat = 90, maxLat = -90;
            for (const LatLng& q : p) {
                minLat = std::min(minLat, q.latitude);
                maxLat = std::max(maxLat, q.latitude);
            }
            // The ring parts the globe in two; the cap is the part with the nearer pole.
            shape->pole = (90.0 - maxLat) <= (minLat + 90.0) ? 1 : -1;
        }
    }
    // The projection grows with longitude and falls with latitude, point by point: the
    // extremes give the bounds the projected points would.
    size_t west = 0, east = 0, north = 0, south = 0;
    for (size_t i = 1; i < n; ++i) {
        if (p[i].longitude < p[west].longitude)
            west = i;
        if (p[i].longitude > p[east].longitude)
            east = i;
        if (p[i].latitude > p[north].latitude)
            north = i;
        if (p[i].latitude < p[south].latitude)
            south = i;
    }
    const LatLng extremes[] = {p[west], p[east], p[north], p[south]};
    QPointF corners[4];
    WebMercator::projectAll(extremes, 4, corners);
    shape->bounds =
        QRectF(QPointF(corners[0].x(), corners[2].y()), QPointF(corners[1].x(), corners[3].y()));
    shape->count = n;
    shape->pending = std::move(p);
    return shape;
}

const std::vector<QPointF>& VectorLayerRenderer::Shape::unit() const {
    if (!pending.empty()) {
        projected.resize(pending.size());
        WebMercator::projectAll(pending.data(), pending.size(), projected.data());
        pending = {};
    }
    return projected;
}

bool VectorLayerRenderer::setLayers(const std::vector<MapLayer>& layers) {
    std::vector<const MapLayer*> incoming;
    for (const MapLayer& l : layers)
        if (!std::holds_alternative<TileLayer>(l))
            incoming.push_back(&l);
    bool same = incoming.size() == m_layers.size();
    for (size_t i = 0; same && i < incoming.size(); ++i)
        same = *incoming[i] == m_layers[i].data;
    if (same) {
        // Nothing drawn changes, but what a tap does may. Lines and rings keep the lists their
        // projections were made from, so those are found again next time.
        for (size_t i = 0; i < incoming.size(); ++i)
            if (std::holds_alternative<MarkerLayer>(*incoming[i]))
                m_layers[i].data = *incoming[i];
        return false;
    }

    QHash<const LatLng*, ShapePtr> oldLines, oldRings;
    for (const Layer& l : m_layers)
        for (const ShapePtr& s : l.shapes)
            if (s)
                (std::holds_alternative<PolygonLayer>(l.data) ? oldRings : oldLines)
                    .insert(s->source.constData(), s);
    auto shapeFor = [](QHash<const LatLng*, ShapePtr>& old, const QList<LatLng>& points,
                       bool ring) {
        const ShapePtr known = points.isEmpty() ? nullptr : old.value(points.constData());
        if (known && known->source.size() == points.size())
            return known;
        return makeShape(points, ring);
    };

    std::vector<Layer> next;
    next.reserve(incoming.size());
    for (const MapLayer* in : incoming) {
        Layer layer{*in, {}};
        if (const auto* lines = std::get_if<PolylineLayer>(in)) {
            for (const MapPolyline& pl : lines->polylines)
                layer.shapes.push_back(shapeFor(oldLines, pl.points, false));
        } else if (const auto* polygons = std::get_if<PolygonLayer>(in)) {
            for (const MapPolygon& pg : polygons->polygons)
                layer.shapes.push_back(shapeFor(oldRings, pg.points, true));
        }
        next.push_back(std::move(layer));
    }
    m_layers = std::move(next);
    m_dirty = true;
    return true;
}

bool VectorLayerRenderer::draw(QPainter& painter, const MapCamera& camera, const QRectF& area,
                               bool targetIsEmpty) const {
    return drawReporting(painter, camera, area, targetIsEmpty, nullptr);
}

bool VectorLayerRenderer::drawReporting(QPainter& painter, const MapCamera& camera,
                                        const QRectF& area, bool targetIsEmpty,
                                        std::optional<QRegion>* laid) const {
    Frame f;
    f.painter = &painter;
    f.world = camera.worldSize();
    const QPointF c = camera.centerPixel();
    f.cx = c.x();
    f.cy = c.y();
    f.hw = camera.size().width() / 2.0;
    f.hh = camera.size().height() / 2.0;
    const double a = camera.rotation() * M_PI / 180.0;
    f.cs = std::cos(a);
    f.sn = std::sin(a);
    f.area = area;
    f.guard = area.adjusted(-kGuard, -kGuard, kGuard, kGuard);
    const QPointF corners[] = {f.guard.topLeft(), f.guard.topRight(), f.guard.bottomLeft(),
                               f.guard.bottomRight()};
    for (const QPointF& corner : corners) {
        const QPointF w = camera.screenToWorldPixel(corner) / f.world;
        f.visibleUnits.add(w.x(), w.y());
    }
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    f.dpr = dpr;
    const double tol = kTolerance / std::max(1.0, dpr);
    f.tol2 = tol * tol;
    if (painter.device() && painter.device()->devType() == QInternal::Image &&
        painter.transform().isAffine() && painter.transform().type() <= QTransform::TxTranslate) {
        const auto* target = static_cast<const QImage*>(painter.device());
        if (m_scratch.size() != target->size()) {
            m_scratch = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
            m_scratch.fill(Qt::transparent);
        }
        m_scratch.setDevicePixelRatio(dpr);
        f.scratch = &m_scratch;
        f.targetEmpty = targetIsEmpty;
        f.laidAnywhere = !targetIsEmpty;
    }

    for (MarkerImage& m : m_markerImages)
        m.used = false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Layer& layer : m_layers) {
        if (const auto* lines = std::get_if<PolylineLayer>(&layer.data))
            drawPolylines(f, *lines, layer.shapes);
        else if (const auto* polygons = std::get_if<PolygonLayer>(&layer.data))
            drawPolygons(f, *polygons, layer.shapes);
        else if (const auto* markers = std::get_if<MarkerLayer>(&layer.data))
            drawMarkers(f, *markers);
    }
    painter.restore();
    // Painters no longer drawn let their images go.
    for (auto it = m_markerImages.begin(); it != m_markerImages.end();)
        it = it->used ? std::next(it) : m_markerImages.erase(it);
    if (laid) {
        laid->reset();
        if (!f.laidAnywhere) {
            QRegion region;
            for (const QRect& r : f.laid)
                region += r;
            *laid = region;
        }
    }
    return f.drawn;
}

void VectorLayerRenderer::drawPolylines(Frame& f, const PolylineLayer& layer,
                                        const std::vector<ShapePtr>& shapes) const {
    // Lines of one pen in a row are laid on together.
    QPen pen;
    bool havePen = false;
    Box run;
    std::vector<std::vector<QPointF>> polylines;
    auto flush = [&] {
        if (f.lines.empty() && polylines.empty())
            return;
        f.paintIn(pen.color(), run, pen.widthF() + 2.0, [&](QPainter& p, const QColor& colour) {
            // Straight lines along the pixel grid are laid as bars; their round caps as dots.
            QImage* image = p.device() && p.device()->devType() == QInternal::Image
                                ? static_cast<QImage*>(p.device())
                                : nullptr;
            const QTransform device = p.deviceTransform();
            const bool bars = image && device.type() <= QTransform::TxScale &&
                              image->format() == QImage::Format_ARGB32_Premultiplied;
            const double w = pen.widthF();
            const double half = w / 2.0;
            const QRgb premultiplied = qPremultiply(colour.rgba());
            const QRectF visible =
                device.inverted().mapRect(QRectF(image ? image->rect() : QRect()));
            // Qt strokes round-capped lines through its general stroker, which for many long
            // lines takes seconds; flat-capped ones it rasterizes directly. So the lines go
            // flat, and a round cap becomes a dot at each end that can be seen.
            const bool dotted = pen.capStyle() == Qt::RoundCap && w * f.dpr > 1.0;
            std::vector<QPointF> dots;
            auto dot = [&](const QPointF& end) {
                if (visible.adjusted(-w, -w, w, w).contains(end))
                    dots.push_back(end);
            };
            size_t others = 0;
            for (const QLineF& l : f.lines) {
                const bool vertical = l.x1() == l.x2(), horizontal = l.y1() == l.y2();
                if (!bars || !(vertical || horizontal)) {
                    f.lines[others++] = l;
                    if (dotted) {
                        dot(l.p1());
                        dot(l.p2());
                    }
                    continue;
                }
                const double ext = pen.capStyle() == Qt::SquareCap ? half : 0.0;
                const QRectF bar =
                    vertical ? QRectF(QPointF(l.x1() - half, std::min(l.y1(), l.y2()) - ext),
                                      QPointF(l.x1() + half, std::max(l.y1(), l.y2()) + ext))
                             : QRectF(QPointF(std::min(l.x1(), l.x2()) - ext, l.y1() - half),
                                      QPointF(std::max(l.x1(), l.x2()) + ext, l.y1() + half));
                fillBar(*image, device.mapRect(bar), premultiplied);
                if (pen.capStyle() == Qt::RoundCap) {
                    dot(l.p1());
                    dot(l.p2());
                }
            }
            f.lines.resize(others);
            QPen q = pen;
            q.setColor(colour);
            p.setBrush(Qt::NoBrush);
            if (!f.lines.empty()) {
                QPen flat = q;
                if (dotted)
                    flat.setCapStyle(Qt::FlatCap);
                p.setPen(flat);
                p.drawLines(f.lines.data(), static_cast<int>(f.lines.size()));
            }
            p.setPen(q);
            for (const std::vector<QPointF>& l : polylines)
                p.drawPolyline(l.data(), static_cast<int>(l.size()));
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (const QPointF& d : dots)
                p.drawEllipse(d, half, half);
        });
        f.lines.clear();
        polylines.clear();
        run = Box();
    };
    auto addPiece = [&](const std::vector<QPointF>& piece) {
        if (piece.size() < 2)
            return;
        for (const QPointF& p : piece)
            run.add(p.x(), p.y());
        if (piece.size() == 2)
            f.lines.emplace_back(piece[0], piece[1]);
        else
            polylines.push_back(piece);
    };

    for (qsizetype i = 0; i < layer.polylines.size(); ++i) {
        const MapPolyline& line = layer.polylines.at(i);
        const Shape* shape = shapes[i].get();
        if (!shape || line.color.alpha() == 0 || !(line.width > 0) || !std::isfinite(line.width))
            continue;
        int k0, k1;
        if (!copyRange(shape->bounds, line.width / f.world, f.visibleUnits, k0, k1))
            continue;
        const QPen next(line.color, line.width, Qt::SolidLine, line.cap, line.join);
        if (!havePen || next != pen) {
            flush();
            pen = next;
            havePen = true;
        }
        for (int k = k0; k <= k1; ++k) {
            f.pts.clear();
            Box box;
            f.append(shape->unit(), k, box);
            if (f.pts.size() < 2)
                continue;
            f.thin();
            if (inside(f.guard, box)) {
                addPiece(f.pts);
                continue;
            }
            // Cut into the pieces that cross the guarded area.
            f.piece.clear();
            bool open = false;
            for (size_t j = 0; j + 1 < f.pts.size(); ++j) {
                const QPointF& p = f.pts[j];
                const QPointF& q = f.pts[j + 1];
                double t0, t1;
                if (!clipSegment(p, q, f.guard, t0, t1)) {
                    addPiece(f.piece);
                    f.piece.clear();
                    open = false;
                    continue;
                }
                if (!open || t0 > 0.0) {
                    addPiece(f.piece);
                    f.piece.clear();
                    f.piece.push_back(p + (q - p) * t0);
                }
                f.piece.push_back(p + (q - p) * t1);
                open = t1 >= 1.0;
            }
            addPiece(f.piece);
        }
    }
    flush();
}

void VectorLayerRenderer::drawPolygons(Frame& f, const PolygonLayer& layer,
                                       const std::vector<ShapePtr>& shapes) const {
    for (qsizetype i = 0; i < layer.polygons.size(); ++i) {
        const MapPolygon& polygon = layer.polygons.at(i);
        const Shape* shape = shapes[i].get();
        if (!shape || shape->count < 3)
            continue;
        const bool fill = polygon.fillColor.alpha() > 0;
        const bool border = polygon.borderWidth > 0 && std::isfinite(polygon.borderWidth) &&
                            polygon.borderColor.alpha() > 0;
        if (!fill && !border)
            continue;
        const double pad = (border ? polygon.borderWidth : 0.0) / f.world;

        auto paint = [&f, &polygon, fill, border](const Box& unclipped) {
            f.thin();
            if (!inside(f.guard, unclipped))
                clipPolygon(f.pts, f.tmp, f.guard);
            if (f.pts.size() < 3)
                return;
            Box box;
            for (const QPointF& p : f.pts)
                box.add(p.x(), p.y());
            const int n = static_cast<int>(f.pts.size());
            if (fill)
                f.paintIn(polygon.fillColor, box, 2.0, [&f, n](QPainter& p, const QColor& c) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(c);
                    p.drawPolygon(f.pts.data(), n, Qt::WindingFill);
                });
            auto stroke = [&f, n, &polygon](QPainter& p, const QColor& c) {
                p.setPen(QPen(c, polygon.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPolygon(f.pts.data(), n);
            };
            if (border && polygon.borderWidth * f.dpr <= 1.0) {
                stroke(*f.painter, polygon.borderColor); // one-pixel lines are drawn inline
                f.touched(f.deviceRect(box, polygon.borderWidth + 2.0));
            } else if (border)
                f.paintIn(polygon.borderColor, box, polygon.borderWidth + 2.0, stroke);
        };

        if (shape->pole == 0) {
            int k0, k1;
            if (!copyRange(shape->bounds, pad, f.visibleUnits, k0, k1))
                continue;
            for (int k = k0; k <= k1; ++k) {
                f.pts.clear();
                Box box;
                f.append(shape->unit(), k, box);
                paint(box);
            }
            continue;
        }

        // A cap: the ring repeated once per world into one chain that runs past the visible
        // area on both sides, closed over the pole beyond it. Drawn as one shape, copies meet
        // without seams.
        const QRectF& b = shape->bounds;
        const Box& v = f.visibleUnits;
        if (shape->pole > 0 ? b.bottom() + pad < v.y0 : b.top() - pad > v.y1)
            continue;
        const int w = shape->winding;
        int k0, k1;
        if (w > 0) {
            k0 = static_cast<int>(std::ceil(v.x0 - 1.0 - b.right()));
            k1 = static_cast<int>(std::floor(v.x1 + 1.0 - b.left()));
        } else {
            k0 = static_cast<int>(std::ceil(b.left() - v.x1 - 1.0));
            k1 = static_cast<int>(std::floor(b.right() - v.x0 + 1.0));
        }
        if (k1 - k0 >= kMaxCopies + 2)
            k1 = k0 + kMaxCopies + 1;
        f.pts.clear();
        Box box;
        for (int k = k0; k <= k1; ++k)
            f.append(shape->unit(), static_cast<double>(k) * w, box);
        const double firstX = (shape->unit().front().x() + static_cast<double>(k0) * w) * f.world;
        const double lastX = (shape->unit().back().x() + static_cast<double>(k1) * w) * f.world;
        const double capY = shape->pole > 0 ? std::min(v.y0, b.top()) * f.world - kGuard
                                            : std::max(v.y1, b.bottom()) * f.world + kGuard;
        for (const QPointF& p : {f.toScreen(lastX, capY), f.toScreen(firstX, capY)}) {
            f.pts.push_back(p);
            box.add(p.x(), p.y());
        }
        paint(box);
    }
}

void VectorLayerRenderer::drawMarkers(Frame& f, const MarkerLayer& layer) const {
    for (const MapMarker& marker : layer.markers) {
        if (!marker.painter || !hasArea(marker.size) || !WebMercator::isDrawable(marker.point))
            continue;
        const QPointF u = WebMercator::project(marker.point);
        const double half = std::max(marker.size.width(), marker.size.height()) / f.world;
        const QRectF bounds(u, QSizeF(0, 0));
        int k0, k1;
        if (!copyRange(bounds, half, f.visibleUnits, k0, k1))
            continue;
        for (int k = k0; k <= k1; ++k) {
            const QPointF s = f.toScreen((u.x() + k) * f.world, u.y() * f.world);
            const QRectF box(s.x() - marker.size.width() / 2.0, s.y() - marker.size.height() / 2.0,
                             marker.size.width(), marker.size.height());
            if (!box.intersects(f.area))
                continue;
            if (marker.painter.isReusable() &&
                f.painter->transform().type() <= QTransform::TxTranslate) {
                const QImage& image = markerImage(marker, f.dpr);
                // Whole device pixels, so the image is copied as it is, not resampled.
                const QPointF at = f.painter->transform().map(box.topLeft()) * f.dpr;
                const QPointF snapped(std::round(at.x()) - kMarkerPad,
                                      std::round(at.y()) - kMarkerPad);
                f.painter->save();
                f.painter->resetTransform();
                f.painter->drawImage(snapped / f.dpr, image);
                f.painter->restore();
                f.touched(QRect(snapped.toPoint(), image.size()));
            } else {
                // A painter may reach past its box.
                f.painter->save();
                marker.painter(*f.painter, box);
                f.painter->restore();
                f.touchedAnywhere();
            }
        }
    }
}

const QImage& VectorLayerRenderer::markerImage(const MapMarker& marker, qreal dpr) const {
    MarkerImage& entry = m_markerImages[marker.painter.identity()];
    entry.used = true;
    if (!entry.image.isNull() && entry.size == marker.size && entry.dpr == dpr)
        return entry.image;
    entry.painter = marker.painter;
    entry.size = marker.size;
    entry.dpr = dpr;
    const QSize px(static_cast<int>(std::ceil(marker.size.width() * dpr)) + 2 * kMarkerPad,
                   static_cast<int>(std::ceil(marker.size.height() * dpr)) + 2 * kMarkerPad);
    entry.image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    entry.image.fill(Qt::transparent);
    entry.image.setDevicePixelRatio(dpr);
    QPainter p(&entry.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(kMarkerPad / dpr, kMarkerPad / dpr);
    marker.painter(p, QRectF(QPointF(0, 0), marker.size));
    return entry.image;
}

void VectorLayerRenderer::rebuild(const MapCamera& camera, qreal dpr) {
    static quint64 images = 0;
    ++m_rebuilds;
    m_generation = ++images;
    m_dirty = false;
    m_imageCamera = camera;
    m_imageDpr = dpr;
    const QSizeF size = camera.size();
    if (size.isEmpty()) {
        m_image = QImage();
        return;
    }
    const int m = marginFor(size);
    m_imageMargin = m;
    const QSize px(static_cast<int>(std::ceil((size.width() + 2 * m) * dpr)),
                   static_cast<int>(std::ceil((size.height() + 2 * m) * dpr)));
    if (m_image.size() != px)
        m_image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    QPainter p(&m_image);
    p.translate(m, m);
    m_imageBlank = !drawReporting(
        p, camera, QRectF(-m, -m, size.width() + 2 * m, size.height() + 2 * m), true, &m_laid);
}

void VectorLayerRenderer::prepare(const MapCamera& camera, qreal dpr) {
    if (m_layers.empty())
        return;
    if (m_image.isNull() || m_dirty || m_imageDpr != dpr || m_imageCamera != camera)
        rebuild(camera, dpr);
}

void VectorLayerRenderer::paint(QPainter& painter, const MapCamera& camera, qreal dpr,
                                bool gesture) {
    if (m_layers.empty())
        return;
    const bool have =
        !m_image.isNull() && !m_dirty && m_imageDpr == dpr && m_imageCamera.size() == camera.size();
    if (!have || (!gesture && m_imageCamera != camera))
        rebuild(camera, dpr);
    if (m_image.isNull() || m_imageBlank)
        return;
    const double m = m_imageMargin;
    const QSizeF size = camera.size();
    if (m_imageCamera == camera) {
        const QRect shown(
            QPoint(int(m * dpr), int(m * dpr)),
            QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))));
        if (!m_laid || (*m_laid & shown).rectCount() > kMostLaidRects) {
            painter.drawImage(QRectF(QPointF(0, 0), size), m_image,
                              QRectF(m * dpr, m * dpr, size.width() * dpr, size.height() * dpr));
            return;
        }
        // Only where something was drawn: the rest of the image is transparent, and laying a
        // view's worth of it costs as much as the footprints themselves.
        for (const QRect& r : *m_laid& shown) {
            const QRectF source(r);
            painter.drawImage(QRectF(source.topLeft() / dpr - QPointF(m, m), source.size() / dpr),
                              m_image, source);
        }
        return;
    }
    // A gesture is under way: carry the image along with the map until it ends.
    const double scale = camera.worldSize() / m_imageCamera.worldSize();
    const double shift = std::round(camera.centerPixel().x() / camera.worldSize() -
                                    m_imageCamera.centerPixel().x() / m_imageCamera.worldSize());
    QTransform t = m_imageCamera.worldToScreen().inverted();
    t *= QTransform::fromScale(scale, scale);
    t *= QTransform::fromTranslate(shift * camera.worldSize(), 0);
    t *= camera.worldToScreen();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(t, true);
    painter.drawImage(QRectF(-m, -m, size.width() + 2 * m, size.height() + 2 * m), m_image);
    painter.restore();
}
