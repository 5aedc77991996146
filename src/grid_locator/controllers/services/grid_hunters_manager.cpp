/*
 * Keeps the grid-hunting settings, the set of worked four-character squares and the home location,
 * and turns them into map dots and coverage circles. refresh() reads the preferences first and
 * then the QSO log, which GridScanner reads straight from its bytes. Any failure of that reading
 * leaves no squares. setWorkedGrids bumps a version only when the set really changes, and
 * buildWorkedGridMarkers rebuilds its cached dots only when that version or the zoom's dot size
 * has moved. buildCoverageCircles recomputes its geodesic rings only when the home changes, and
 * the polygons only when the border width changes.
 */
#include "grid_locator/controllers/services/grid_hunters_manager.h"

#include "app/settings/preference_keys.h"
#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/grid_locator_logging.h"
#include "qso/qso_log_codec.h"
#include "qso/qso_record.h"
#include "qso/qso_storage_manager.h"

#include "platform/preferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// The colour's own alpha is replaced by `opacity`.
QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

// Reads the worked squares straight from the log's bytes: a general JSON document of a large
// log costs several times the whole reading. The outcome is that of decoding the document first:
// bytes that are not JSON give no squares at all; an element that is not an object ends the
// collection, though the rest must still be JSON.
class GridScanner {
public:
    // The pointers point into `bytes`, so the array must outlive the scanner.
    explicit GridScanner(const QByteArray& bytes)
        : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

    // Read: a JSON array was read to the end. NotArray: valid JSON whose top level is something
    // else. NotJson: anything else, including empty or blank input.
    enum class Outcome { Read, NotJson, NotArray };
    Outcome scan(QSet<QString>& grids) {
        skipSpace();
        if (m_p == m_end)
            return Outcome::NotJson;
        // A top-level value that is not an array still has to parse and be followed only by blanks
        // to count as NotArray.
        if (*m_p != '[')
            return skipValue() && atEnd() ? Outcome::NotArray : Outcome::NotJson;
        ++m_p;
        bool collecting = true;
        skipSpace();
        // "[]" is a valid log with no squares.
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return atEnd() ? Outcome::Read : Outcome::NotJson;
        }
        while (true) {
            skipSpace();
            if (m_p == m_end)
                return Outcome::NotJson;
            // Once an element that is not an object has appeared, later objects are only skipped,
            // so their squares are not collected. Squares found before it are kept:
            // [{"grid":"FN31"}, 5, {"grid":"JO01"}] gives FN31 only.
            if (*m_p == '{' && collecting) {
                if (!readRecord(grids))
                    return Outcome::NotJson;
            } else {
                // The warning is logged once, for the first element that is not an object.
                if (collecting)
                    qCWarning(lcGridLocator) << "worked grids: a log entry is no record";
                collecting = false;
                if (!skipValue())
                    return Outcome::NotJson;
            }
            skipSpace();
            if (m_p == m_end)
                return Outcome::NotJson;
            // After a trailing comma the loop finds ']', which skipValue refuses, so "[{},]" is
            // NotJson.
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != ']')
                return Outcome::NotJson;
            ++m_p;
            return atEnd() ? Outcome::Read : Outcome::NotJson;
        }
    }

private:
    bool atEnd() {
        skipSpace();
        return m_p == m_end;
    }
    // Only the four JSON whitespace characters are skipped.
    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // One object; its "grid" value, when it has one, is added as a square.
    bool readRecord(QSet<QString>& grids) {
        ++m_p; // '{'
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        // The grid stays unset when the object has no "grid" key, and the object then adds
        // nothing.
        std::optional<QString> grid;
        while (true) {
            skipSpace();
            bool isGrid = false;
            // Every key must be a string, so a trailing comma such as {"a":1,} fails here.
            if (!readString(nullptr, &isGrid))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            skipSpace();
            if (isGrid) {
                // A repeated key: the last one counts, as in a decoded object.
                QString text;
                if (!readGridValue(&text))
                    return false;
                grid = text;
            } else if (!skipValue()) {
                return false;
            }
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != '}')
                return false;
            ++m_p;
            break;
        }
        // Case is folded and only the first four characters are kept: "fn31pr" adds "FN31". A
        // value shorter than four characters, such as "FN3", adds nothing.
        if (grid) {
            const QString upper = grid->toUpper();
            if (upper.size() >= 4)
                grids.insert(upper.left(4));
        }
        return true;
    }

    // The text form of a value, as QsoRecord::textForm gives it for the decoded value.
    bool readGridValue(QString* text) {
        if (m_p == m_end)
            return false;
        if (*m_p == '"')
            return readString(text, nullptr);
        // Any other value is first skipped to find its extent; the slice is exactly that value's
        // bytes.
        const char* start = m_p;
        if (!skipValue())
            return false;
        const QByteArray slice(start, m_p - start);
        // Rare: numbers, truth values, null, arrays and objects go through the decoder.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray("[") + slice + QByteArray("]"));
        *text = QsoRecord::textForm(doc.array().at(0));
        return true;
    }

    // A string at m_p; its text into `out` when asked, and whether it is exactly "grid".
    bool readString(QString* out, bool* isGrid) {
        if (m_p == m_end || *m_p != '"')
            return false;
        // `start` is the first byte after the opening quote.
        const char* start = ++m_p;
        bool escaped = false;
        while (m_p < m_end && *m_p != '"') {
            const unsigned char c = uchar(*m_p);
            if (c < 0x20)
                return false;
            // The byte after a backslash is stepped over as well, so an escaped quote does not end
            // the string.
            if (c == '\\') {
                escaped = true;
                if (++m_p == m_end)
                    return false;
            }
            ++m_p;
        }
        if (m_p == m_end)
            return false;
        const char* stop = m_p++;
        // Without escapes, the raw bytes are the text. The key test is then a byte comparison,
        // with no QString built unless `out` asks for one.
        if (!escaped) {
            if (isGrid)
                *isGrid = stop - start == 4 && std::memcmp(start, "grid", 4) == 0;
            if (out)
                *out = QString::fromUtf8(start, stop - start);
            return true;
        }
        QString text;
        if (!unescape(start, stop, &text))
            return false;
        if (isGrid)
            *isGrid = text == QLatin1String("grid");
        if (out)
            *out = text;
        return true;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    static bool unescape(const char* p, const char* end, QString* out) {
        QByteArray plain;
        QString text;
        auto flush = [&] {
            text += QString::fromUtf8(plain);
            plain.clear();
        };
        while (p < end) {
            if (*p != '\\') {
                plain += *p++;
                continue;
            }
            ++p;
            // readString has already made sure that a byte follows every backslash inside the
            // string.
            const char e = *p++;
            switch (e) {
            case '"':
                plain += '"';
                break;
            case '\\':
                plain += '\\';
                break;
            case '/':
                plain += '/';
                break;
            case 'b':
                plain += '\b';
                break;
            case 'f':
                plain += '\f';
                break;
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            case 't':
                plain += '\t';
                break;
            // Each escape adds one UTF-16 unit, so a surrogate pair written as two escapes ends up
            // as the pair in the QString.
            case 'u': {
                if (end - p < 4)
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(p[i]);
                    if (h < 0)
                        return false;
                    code = code * 16 + h;
                }
                p += 4;
                flush();
                text += QChar(char16_t(code));
                break;
            }
            default:
                return false;
            }
        }
        flush();
        *out = text;
        return true;
    }

    // The literal must be spelled in full; "tru" fails.
    bool skipLiteral(const char* word) {
        const size_t n = std::strlen(word);
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }
    // Accepts an optional '-', digits, an optional fraction and an optional exponent. "1." and "-"
    // fail because digits must follow.
    bool skipNumber() {
        const char* start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        auto digits = [this] {
            const char* d = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > d;
        };
        if (!digits())
            return false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return m_p > start;
    }

    // One value of any kind, nested ones without recursion (a deeply nested log cannot
    // exhaust the stack).
    bool skipValue() {
        std::vector<char> open; // the containers entered: '[' or '{'
        // Set after '{' or after a comma inside an object, when a key and ':' must come before the
        // next value.
        bool expectKey = false;
        while (true) {
            skipSpace();
            if (m_p == m_end)
                return false;
            if (expectKey) {
                if (!readString(nullptr, nullptr))
                    return false;
                skipSpace();
                if (m_p == m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipSpace();
                expectKey = false;
                if (m_p == m_end)
                    return false;
            }
            const char c = *m_p;
            // Entering a container pushes it. An empty "[]" or "{}" is closed at once and counts
            // as a finished value.
            if (c == '[' || c == '{') {
                open.push_back(c);
                ++m_p;
                skipSpace();
                if (m_p < m_end && *m_p == (c == '[' ? ']' : '}')) {
                    ++m_p;
                    open.pop_back();
                } else {
                    expectKey = c == '{';
                    continue;
                }
            } else if (c == '"') {
                if (!readString(nullptr, nullptr))
                    return false;
            } else if (c == 't') {
                if (!skipLiteral("true"))
                    return false;
            } else if (c == 'f') {
                if (!skipLiteral("false"))
                    return false;
            } else if (c == 'n') {
                if (!skipLiteral("null"))
                    return false;
            } else if (!skipNumber()) {
                return false;
            }
            // After a value: close containers or go on to the next member.
            while (true) {
                // An empty stack means the outermost value is complete, and m_p stays just after
                // it.
                if (open.empty())
                    return true;
                skipSpace();
                if (m_p == m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    // After a comma, the next member needs a key only when the innermost open
                    // container is an object.
                    expectKey = open.back() == '{';
                    break;
                }
                // The closing bracket must match the innermost open container, so "[1}" fails.
                if (*m_p != (open.back() == '[' ? ']' : '}'))
                    return false;
                ++m_p;
                open.pop_back();
            }
        }
    }

    const char* m_p;
    const char* m_end;
};

// Each diameter gets its own painter. Halving the border out of the radius keeps the stroke inside
// the box: diameter 16 and border 1.5 give r = 7.25, and the stroke reaches out to 8.
MarkerPainter dotPainter(int diameter) {
    return MarkerPainter([diameter](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        const double border = diameter > 8 ? 1.5 : 1.0;
        const QPointF c = box.center();
        const double r = diameter / 2.0 - border / 2;
        // The shadow: black at alpha 77, one unit down, softened over two units.
        p.setPen(Qt::NoPen);
        // i = 2 draws radius r + 1 at alpha 25, and i = 1 draws r + 0.5 at alpha 38, so the shadow
        // grows lighter outwards.
        for (int i = 2; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 77 / (i + 1)));
            p.drawEllipse(c + QPointF(0, 1), r + i * 0.5, r + i * 0.5);
        }
        p.setBrush(QColor(0, 0, 0, 77));
        p.drawEllipse(c + QPointF(0, 1), r, r);
        // The fill uses MaterialColors::blue's red, green and blue parts at alpha 153.
        p.setBrush(QColor(0x21, 0x96, 0xF3, 153));
        p.setPen(QPen(QColor(255, 255, 255, 204), border));
        p.drawEllipse(c, r, r);
    });
}

} // namespace

// Created on the first call; every call returns the same object.
GridHuntersManager* GridHuntersManager::_instance() {
    static auto* instance = new GridHuntersManager;
    return instance;
}

void GridHuntersManager::loadSettings() {
    try {
        const Preferences* prefs = Preferences::instance();
        // A missing preference reads as off.
        isEnabled = prefs->getBool(PrefKeys::gridHuntingEnabled).value_or(false);
        placeWorkedGrids = prefs->getBool(PrefKeys::placeWorkedGrids).value_or(false);
        placeCoverageCircles = prefs->getBool(PrefKeys::placeCoverageCircles).value_or(false);
        placeGridLines = prefs->getBool(PrefKeys::placeGridLines).value_or(false);
        const QString home = prefs->getString(PrefKeys::defaultGridLocation).value_or(QString());
        // An empty text keeps the home; one that cannot be read removes it.
        if (!home.isEmpty())
            m_homeLocation = CoordinateUtils::parseGridOrCoordinates(home);
    } catch (const std::exception& e) {
        // The settings read before the exception keep their new values; the rest keep their
        // earlier ones.
        qCWarning(lcGridLocator) << "grid-hunting settings unreadable:" << e.what();
    }
}

// Every path ends in setWorkedGrids, so a disabled feature, a missing or unreadable log, or a bad
// log all leave the set empty.
void GridHuntersManager::loadWorkedGrids() {
    QSet<QString> grids;
    if (!isEnabled) {
        setWorkedGrids(grids);
        return;
    }
    const QString path = QsoStorageManager::_instance()->_getQsoFile();
    if (path.isEmpty()) {
        qCInfo(lcGridLocator) << "worked grids: no documents folder";
        setWorkedGrids(grids);
        return;
    }
    QFile file(path);
    // A log that does not exist yet is the normal state before the first contact, so it is not
    // logged.
    if (!file.exists()) {
        setWorkedGrids(grids);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcGridLocator) << "worked grids: log unreadable:" << file.errorString();
        setWorkedGrids(grids);
        return;
    }
    const QByteArray bytes = file.readAll();
    GridScanner scanner(bytes);
    // A decoder refuses bytes that are not UTF-8; so does this reading.
    const GridScanner::Outcome outcome =
        QsoLogCodec::isValidUtf8(bytes) ? scanner.scan(grids) : GridScanner::Outcome::NotJson;
    switch (outcome) {
    case GridScanner::Outcome::Read:
        break;
    case GridScanner::Outcome::NotJson:
        qCWarning(lcGridLocator) << "worked grids: the log is no JSON";
        // Squares gathered before the scan failed are dropped, so a broken log gives none at all.
        grids.clear();
        break;
    case GridScanner::Outcome::NotArray:
        qCWarning(lcGridLocator) << "worked grids: the log is no JSON array";
        grids.clear();
        break;
    }
    setWorkedGrids(std::move(grids));
}

// The version is bumped only on a real change, which keeps the dots cache valid across refreshes
// of an unchanged log.
void GridHuntersManager::setWorkedGrids(QSet<QString> grids) {
    if (grids == m_workedGrids)
        return;
    m_workedGrids = std::move(grids);
    ++m_gridsVersion;
}

void GridHuntersManager::refresh() {
    // The order matters: loadWorkedGrids depends on isEnabled, which loadSettings sets.
    loadSettings();
    loadWorkedGrids();
}

// The settings flags are kept as they are.
void GridHuntersManager::clear() {
    setWorkedGrids({});
    m_homeLocation.reset();
}

// Only four-character squares are accepted. The fixed subsquare pair "mm" turns "FN31" into
// "FN31mm", so the point lies inside the square instead of at its corner.
std::optional<LatLng> GridHuntersManager::getGridCenter(const QString& square) {
    if (square.size() != 4)
        return std::nullopt;
    return CoordinateUtils::maidenheadToLatLng(square + QStringLiteral("mm"));
}

// Two-step bands of zoom: 7.5 gives 12, 11 gives 16, and anything below 2 gives 6.
int GridHuntersManager::dotDiameter(double zoom) {
    if (zoom >= 10)
        return 16;
    if (zoom >= 8)
        return 14;
    if (zoom >= 6)
        return 12;
    if (zoom >= 4)
        return 10;
    if (zoom >= 2)
        return 8;
    return 6;
}

// For example, zoom 4 gives 0.3.
double GridHuntersManager::circleBorderWidth(double zoom) {
    return zoom < 3 ? 0.1 : zoom < 5 ? 0.3 : 0.5;
}

QList<MapMarker> GridHuntersManager::buildWorkedGridMarkers(bool gridOn, double zoom) {
    // This early return does not touch the cache, so turning the layer back on can reuse the dots
    // built before.
    if (!isEnabled || !placeWorkedGrids || !gridOn || m_workedGrids.isEmpty())
        return {};
    const int diameter = dotDiameter(zoom);
    // The cached list is valid only while both the squares and the zoom band's diameter are
    // unchanged.
    if (m_dotsVersion == m_gridsVersion && m_dotsDiameter == diameter)
        return m_dots;
    // Painters are kept per diameter, so all dots of one size share a single painter.
    MarkerPainter& painter = m_dotPainters[diameter];
    if (!painter)
        painter = dotPainter(diameter);
    // In a fixed order, so that the same squares give the same list.
    QStringList squares(m_workedGrids.begin(), m_workedGrids.end());
    squares.sort();
    QList<MapMarker> dots;
    dots.reserve(squares.size());
    // A square whose centre cannot be found gets no dot.
    for (const QString& square : squares)
        if (const std::optional<LatLng> centre = getGridCenter(square))
            dots.append(MapMarker{*centre, QSizeF(diameter, diameter), painter, {}});
    m_dots = dots;
    m_dotsVersion = m_gridsVersion;
    m_dotsDiameter = diameter;
    return m_dots;
}

QList<MapPolygon> GridHuntersManager::buildCoverageCircles(bool gridOn, double zoom) {
    if (!isEnabled || !placeCoverageCircles || !gridOn || !m_homeLocation)
        return {};
    const double border = circleBorderWidth(zoom);
    // The rings depend only on the home, so a zoom change reuses them.
    if (m_ringHome != m_homeLocation) {
        m_ringHome = m_homeLocation;
        m_innerRing =
            CoordinateUtils::generateGeodesicBoundary(*m_homeLocation, kInnerRadiusMetres);
        m_outerRing =
            CoordinateUtils::generateGeodesicBoundary(*m_homeLocation, kOuterRadiusMetres);
        // No border width from circleBorderWidth is negative, so -1 forces the polygons below to
        // be rebuilt around the new rings.
        m_circlesBorder = -1;
    }
    if (m_circlesBorder != border) {
        m_circlesBorder = border;
        // The inner ring is filled and bordered more strongly than the outer one.
        m_circles = {MapPolygon{m_innerRing, withOpacity(kInnerColour, 0.10),
                                withOpacity(kInnerColour, 0.50), border},
                     MapPolygon{m_outerRing, withOpacity(kOuterColour, 0.05),
                                withOpacity(kOuterColour, 0.40), border}};
    }
    return m_circles;
}
