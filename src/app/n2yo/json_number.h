#pragma once

#include <QString>

#include <string>

// Reals as the records and requests of this application write them: the shortest decimal text
// that reads back as the same double, never in exponent form, and always with a fractional part
// (45.0, 123.25, 23.597916666666666, -33.8688, 0.0000001). Non-finite values give "NaN",
// "Infinity" and "-Infinity".
namespace JsonNumber {
std::string toStdString(double value);
QString toText(double value);
} // namespace JsonNumber
