/*
 * Reads and writes the QSO log as a JSON array of flat objects, one object per contact, working on
 * the bytes directly. decode first checks that the bytes are well-formed UTF-8, then runs Parser
 * over them. Parser walks the input with a single cursor, keeps the thirteen known keys, skips
 * every other value, and throws DecodeError on the first problem; decode turns that into
 * std::nullopt and an error text holding the byte offset. encode writes each record's twelve texts
 * and its timestamp as JSON strings under the same keys, with no whitespace. Both directions share
 * kKeys, so its order must match the field order encode lists and the order the first twelve slots
 * are passed to QsoRecord::fromTexts.
 */
#include "qso/qso_log_codec.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// Slot i of a record is kKeys[i]. The first twelve are the text fields, in the order encode writes
// them and fromTexts receives them.
constexpr const char* kKeys[] = {"callsign",   "satellite", "qsoDate",  "timeOn", "mode",
                                 "grid",       "txBand",    "txFreq",   "rxBand", "rxFreq",
                                 "myCallsign", "myGrid",    "timestamp"};
// Index of "timestamp" in kKeys, and the only slot whose value may be something other than a
// string or null.
constexpr int kTimestampSlot = 12;
// Nesting inside values of unknown keys; deeper documents are refused rather than recursed.
constexpr int kMaxDepth = 512;

// Thrown by Parser::fail and caught only in decode, so parsing stops at the first error without
// passing failure codes back through every helper.
struct DecodeError {
    QString message;
};

// A recursive-descent reader over [begin, end). m_p is the cursor, and every helper advances it
// past what it consumed. The bytes must outlive the parser, because m_lastRaw keeps views into
// them.
class Parser {
public:
    Parser(const char* begin, const char* end) : m_p(begin), m_begin(begin), m_end(end) {}

    // Accepts only a top-level array of objects followed by nothing but blanks. For example, "[]"
    // gives an empty list, while "[1]" or "[{}] x" fail.
    QList<QsoRecord> records() {
        // A leading byte order mark is skipped, as QJsonDocument does.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        QList<QsoRecord> out;
        skipBlanks();
        if (!take('['))
            fail(QStringLiteral("The log is not a JSON array"));
        skipBlanks();
        if (take(']')) {
            finish();
            return out;
        }
        // About 260 bytes a record: enough room without a reallocation on the way.
        out.reserve((m_end - m_p) / 200 + 1);
        for (;;) {
            skipBlanks();
            // peek() gives '\0' at the end, so a truncated input such as "[{}," also fails here.
            if (peek() != '{')
                fail(QStringLiteral("An element of the log is not an object"));
            out.append(record());
            skipBlanks();
            if (take(','))
                continue;
            if (take(']'))
                break;
            fail(QStringLiteral("Expected \",\" or \"]\""));
        }
        finish();
        return out;
    }

private:
    enum class Kind { Absent, Null, Text, Other };

    // The offset counts from the buffer start, with any byte order mark included, and points at
    // where the cursor stood when the error was found.
    [[noreturn]] void fail(const QString& message) const {
        throw DecodeError{QStringLiteral("%1 at byte %2").arg(message).arg(m_p - m_begin)};
    }
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    bool take(char c) {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c))
            fail(QStringLiteral("Expected \"%1\"").arg(QLatin1Char(c)));
    }
    // Only the four JSON whitespace characters are skipped; any other byte ends the run and is
    // left for the grammar to reject.
    void skipBlanks() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    void finish() {
        skipBlanks();
        if (m_p != m_end)
            fail(QStringLiteral("Garbage after the array"));
    }

    // Reads one object into thirteen slots. Each slot records whether its key was absent, null, a
    // string or some other value.
    QsoRecord record() {
        expect('{');
        std::array<QString, 13> texts;
        std::array<Kind, 13> kinds{};
        kinds.fill(Kind::Absent);
        skipBlanks();
        if (!take('}')) {
            for (;;) {
                skipBlanks();
                const int slot = keySlot();
                skipBlanks();
                expect(':');
                skipBlanks();
                // Values under unknown keys are still parsed in full, so a malformed value there
                // fails the decode.
                if (slot < 0) {
                    skipValue(1);
                } else {
                    // A repeated key: the last one counts, as in a decoded document.
                    const char c = peek();
                    // Because kinds is overwritten on each occurrence, {"mode":1,"mode":"FM"} is
                    // accepted as FM, while {"mode":"FM","mode":1} fails in the check after the
                    // loop.
                    if (c == '"') {
                        texts[slot] = slotString(slot);
                        kinds[slot] = Kind::Text;
                    } else if (c == 'n') {
                        literal("null");
                        texts[slot].clear();
                        kinds[slot] = Kind::Null;
                    } else {
                        // Only the timestamp keeps the text of a non-string value. For the other
                        // slots the text is dropped, since the check after the loop refuses them
                        // anyway.
                        const char* start = m_p;
                        skipValue(1);
                        kinds[slot] = Kind::Other;
                        texts[slot] = slot == kTimestampSlot ? textForm(start, m_p) : QString();
                    }
                }
                skipBlanks();
                if (take(','))
                    continue;
                if (take('}'))
                    break;
                fail(QStringLiteral("Expected \",\" or \"}\""));
            }
        }
        // Only the twelve text fields must be strings or null. A null or absent field leaves an
        // empty text.
        for (int i = 0; i < kTimestampSlot; ++i)
            if (kinds[i] == Kind::Other)
                fail(QStringLiteral("The key \"%1\" does not hold a text")
                         .arg(QLatin1StringView(kKeys[i])));
        std::array<QString, 12> twelve;
        for (int i = 0; i < kTimestampSlot; ++i)
            twelve[i] = std::move(texts[i]);
        // The timestamp text is empty when the key was absent or null. Otherwise it is the string,
        // or the textForm of the value.
        return QsoRecord::fromTexts(std::move(twelve), texts[kTimestampSlot]);
    }

    // The slot of the key that follows, -1 for a key of no interest.
    int keySlot() {
        if (peek() != '"')
            fail(QStringLiteral("Expected a key"));
        // The fast path scans to the closing quote. If a backslash comes first, the key goes
        // through string(), which starts again at the opening quote because m_p has not moved.
        const char* start = m_p + 1;
        const char* q = start;
        while (q < m_end && *q != '"' && *q != '\\')
            ++q;
        // Lengths are compared first, so a key that merely starts with a known name does not
        // match.
        if (q < m_end && *q == '"') {
            const qsizetype length = q - start;
            m_p = q + 1;
            for (int i = 0; i < 13; ++i)
                if (qsizetype(std::strlen(kKeys[i])) == length &&
                    std::memcmp(kKeys[i], start, length) == 0)
                    return i;
            return -1;
        }
        // A key with escapes: decode it and compare the text.
        const QString key = string();
        for (int i = 0; i < 13; ++i)
            if (key == QLatin1StringView(kKeys[i]))
                return i;
        return -1;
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

    char16_t hex4() {
        if (m_end - m_p < 4)
            fail(QStringLiteral("A short \\u escape"));
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(m_p[i]);
            if (digit < 0)
                fail(QStringLiteral("A bad \\u escape"));
            value = value * 16 + digit;
        }
        m_p += 4;
        return char16_t(value);
    }

    // A string value of a known key. Many contacts share their satellite, mode, bands and own
    // callsign: a value equal to the one before under the same key shares its text instead of
    // allocating another.
    QString slotString(int slot) {
        // The same fast scan as keySlot. raw holds the string's bytes without the quotes.
        const char* start = m_p + 1;
        const char* q = start;
        while (q < m_end && *q != '"' && *q != '\\')
            ++q;
        // On an escape or a missing closing quote, the full reader decodes the string or reports
        // the error. The cache for this slot is left as it was.
        if (q >= m_end || *q != '"')
            return string();
        const QByteArrayView raw(start, q - start);
        m_p = q + 1;
        // Bytes are compared, so only an identical spelling reuses the cached text. QString copies
        // share their data, so repeated values point to one buffer.
        if (raw != m_lastRaw[slot]) {
            m_lastRaw[slot] = raw;
            m_lastText[slot] = QString::fromUtf8(raw);
        }
        return m_lastText[slot];
    }

    // A JSON string at m_p (the bytes are valid UTF-8, checked before parsing). Read as leniently
    // as QJsonDocument reads it: raw control characters are taken as they are.
    QString string() {
        // The first run up to a quote or backslash is converted in one step. Only strings with
        // escapes go through the loop below.
        expect('"');
        const char* run = m_p;
        while (m_p < m_end && *m_p != '"' && *m_p != '\\')
            ++m_p;
        if (m_p < m_end && *m_p == '"') {
            QString text = QString::fromUtf8(run, m_p - run);
            ++m_p;
            return text;
        }
        QString text = QString::fromUtf8(run, m_p - run);
        for (;;) {
            if (m_p >= m_end)
                fail(QStringLiteral("An unterminated string"));
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return text;
            }
            if (c != '\\') {
                run = m_p;
                while (m_p < m_end && *m_p != '"' && *m_p != '\\')
                    ++m_p;
                text += QString::fromUtf8(run, m_p - run);
                continue;
            }
            ++m_p;
            if (m_p >= m_end)
                fail(QStringLiteral("An unterminated string"));
            const char e = *m_p++;
            switch (e) {
            case '"':
                text += u'"';
                break;
            case '\\':
                text += u'\\';
                break;
            case '/':
                text += u'/';
                break;
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'u':
                text += QChar(hex4());
                break;
            default:
                // Like QJsonDocument: an unknown escape of an ASCII character stands for it.
                if (static_cast<unsigned char>(e) >= 0x80)
                    fail(QStringLiteral("A bad escape"));
                text += QLatin1Char(e);
            }
        }
    }

    // Matches the whole word byte for byte. A prefix such as "nul" at the end of the input fails
    // without reading past it.
    void literal(const char* word) {
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            fail(QStringLiteral("An unknown value"));
        m_p += length;
    }

    // Checks the JSON number grammar without converting the value: an optional minus, then 0 or a
    // digit run not starting with 0, an optional fraction and an optional exponent. "01" stops
    // after the 0, and the caller then fails on the 1; "1." and "1e" fail here.
    void number() {
        take('-');
        if (take('0')) {
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++m_p;
        } else {
            fail(QStringLiteral("A bad number"));
        }
        if (take('.')) {
            if (!(peek() >= '0' && peek() <= '9'))
                fail(QStringLiteral("A bad number"));
            while (peek() >= '0' && peek() <= '9')
                ++m_p;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_p;
            if (!take('+'))
                take('-');
            if (!(peek() >= '0' && peek() <= '9'))
                fail(QStringLiteral("A bad number"));
            while (peek() >= '0' && peek() <= '9')
                ++m_p;
        }
    }

    // Depth counts containers starting from the value under a record key, so an unknown key may
    // hold at most 512 nested arrays or objects before the decode is refused.
    void skipValue(int depth) {
        if (depth > kMaxDepth)
            fail(QStringLiteral("Too deeply nested"));
        switch (peek()) {
        case '"':
            string();
            return;
        case 't':
            literal("true");
            return;
        case 'f':
            literal("false");
            return;
        case 'n':
            literal("null");
            return;
        case '[':
        case '{': {
            // One loop reads both arrays and objects; objects also need a string key and a colon
            // before each value.
            const bool object = *m_p == '{';
            const char close = object ? '}' : ']';
            ++m_p;
            skipBlanks();
            if (take(close))
                return;
            for (;;) {
                skipBlanks();
                if (object) {
                    if (peek() != '"')
                        fail(QStringLiteral("Expected a key"));
                    string();
                    skipBlanks();
                    expect(':');
                    skipBlanks();
                }
                skipValue(depth + 1);
                skipBlanks();
                if (take(','))
                    continue;
                if (take(close))
                    return;
                fail(QStringLiteral("Expected \",\" or \"%1\"").arg(QLatin1Char(close)));
            }
        }
        // Anything that is not a string, literal or container must be a number. An unexpected
        // byte, or the end of the input, fails as a bad number.
        default:
            number();
        }
    }

    // The text form of a value other than a string or null: a number as its shortest decimal
    // (as QsoRecord::textForm gives it), anything else as it stands in the file.
    static QString textForm(const char* start, const char* end) {
        const char c = *start;
        if (c == '-' || (c >= '0' && c <= '9')) {
            qint64 integer = 0;
            // An integer that fits qint64 and fills the whole token keeps its decimal form; for
            // example, "-0" gives "0".
            const auto asInteger = std::from_chars(start, end, integer);
            if (asInteger.ec == std::errc() && asInteger.ptr == end)
                return QString::number(integer);
            // Otherwise the value is read as a double and written back in its shortest round-trip
            // form. This covers cases such as "1.50", which gives "1.5", or an integer too large
            // for qint64.
            double real = 0;
            const auto asReal = std::from_chars(start, end, real);
            if (asReal.ec == std::errc()) {
                char buffer[64];
                // 64 bytes is more than the shortest form of any double needs.
                const auto written = std::to_chars(buffer, buffer + sizeof buffer, real);
                return QString::fromLatin1(buffer, written.ptr - buffer);
            }
        }
        // true, false, containers, and numbers that do not fit a double are kept byte for byte.
        return QString::fromUtf8(start, end - start);
    }

    // Per slot, the bytes and text of the last unescaped string read under that key, used by
    // slotString.
    std::array<QByteArrayView, 13> m_lastRaw;
    std::array<QString, 13> m_lastText;
    const char* m_p;
    const char* m_begin;
    const char* m_end;
};

// Writes the text as a JSON string from its UTF-8 bytes. Non-ASCII bytes pass through unchanged;
// the quote, the backslash and control characters below 0x20 are escaped.
void appendEscaped(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    while (p < end) {
        const char* run = p;
        // Copies the longest run of bytes that need no escape in one append.
        while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out += '"';
}

} // namespace

// Accepts only well-formed UTF-8: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF, no stray continuation bytes and no sequence cut short at the end.
bool QsoLogCodec::isValidUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: logs are mostly ASCII.
        while (i + 8 <= n) {
            // memcpy avoids an unaligned read, and the mask tests the top bit of all eight bytes
            // at once.
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // low and high bound the second byte, and the lead byte narrows them. For example, E0
        // needs A0..BF so a three-byte form cannot encode what two bytes could, and ED stops at 9F
        // so surrogates are refused.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only start overlong two-byte forms, and 80..BF cannot start a sequence,
        // so these bytes fall to the refusing else branch.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F0 starts at 90 to refuse overlong forms, F4 stops at 8F to stay within U+10FFFF,
            // and F5 and above are refused.
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off by the end is refused without reading
        // past the buffer.
        if (i + length > n || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

// Validation runs first so the parser can convert byte runs with QString::fromUtf8 on checked
// bytes. error is optional and is written only on failure.
std::optional<QList<QsoRecord>> QsoLogCodec::decode(const QByteArray& bytes, QString* error) {
    if (!isValidUtf8(bytes)) {
        if (error)
            *error = QStringLiteral("The log is not UTF-8 text");
        return std::nullopt;
    }
    try {
        return Parser(bytes.constData(), bytes.constData() + bytes.size()).records();
    } catch (const DecodeError& e) {
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}

// Reserves about 300 bytes a record; the estimate only affects how often the buffer is
// reallocated.
QByteArray QsoLogCodec::encode(const QList<QsoRecord>& records) {
    QByteArray out;
    out.reserve(records.size() * 300 + 2);
    out += '[';
    bool first = true;
    for (const QsoRecord& r : records) {
        if (!first)
            out += ',';
        first = false;
        // Pointers into the record in kKeys order. Every field is written as a string, even an
        // empty one, so each of the twelve keys appears in every object.
        const QString* texts[] = {&r.callsign(), &r.satellite(), &r.qsoDate(),    &r.timeOn(),
                                  &r.mode(),     &r.grid(),      &r.txBand(),     &r.txFreq(),
                                  &r.rxBand(),   &r.rxFreq(),    &r.myCallsign(), &r.myGrid()};
        char separator = '{';
        for (int i = 0; i < 12; ++i) {
            out += separator;
            separator = ',';
            out += '"';
            out += kKeys[i];
            out += "\":";
            appendEscaped(out, *texts[i]);
        }
        // The timestamp is written as a string of its text form, although decode also accepts a
        // non-string value here.
        out += ",\"timestamp\":";
        appendEscaped(out, r.timestamp().toText());
        out += '}';
    }
    out += ']';
    return out;
}
