#include "app/n2yo/json_number.h"

#include <charconv>
#include <cmath>

std::string JsonNumber::toStdString(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Fixed notation without a precision is the shortest fixed text that round-trips; the
    // largest double needs 309 digits and the smallest subnormal 324 decimals.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

QString JsonNumber::toText(double value) {
    return QString::fromStdString(toStdString(value));
}
