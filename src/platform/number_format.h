#pragma once

#include <QString>

// Reals shown with a fixed number of decimals, rounded half away from zero on the value the
// double really holds: 2.25 gives "2.3" at one decimal and 0.125 "0.13" at two, but 1.005 gives
// "1.00", since that double lies just below 1.005. Not finite: "NaN", "Infinity", "-Infinity".
namespace NumberFormat {
QString fixed(double value, int decimals);
inline QString oneDecimal(double value) {
    return fixed(value, 1);
}
} // namespace NumberFormat
