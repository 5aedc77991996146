#include "platform/number_format.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace NumberFormat {

QString fixed(double value, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    decimals = std::max(0, std::min(decimals, 20));
    const bool negative = std::signbit(value);
    // Every finite double has an exact decimal expansion of at most 1074 fraction digits, which
    // glibc prints exactly; rounding is done here on those digits, so a tie is a true tie.
    static thread_local std::string buffer(2000, '\0');
    const int n = std::snprintf(buffer.data(), buffer.size(), "%.1080f", std::fabs(value));
    std::string digits(buffer.data(), n > 0 ? size_t(n) : 0);
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1);
    std::string kept = whole + fraction.substr(0, size_t(decimals));
    if (fraction[size_t(decimals)] >= '5') {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    std::string out = kept.substr(0, kept.size() - size_t(decimals));
    if (decimals > 0)
        out += "." + kept.substr(kept.size() - size_t(decimals));
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    if (negative && !zero)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

} // namespace NumberFormat
