#pragma once

#include <string>

namespace json {

// The one text form of floating-point numbers that everything written by this project uses
// (wire messages, the profile checksum, analytics): the shortest digits that read back as the
// same value, fixed notation with ".0" on whole numbers ("100.0", "0.6", "-0.0"), and exponent
// notation when the decimal exponent is 15 or more or -5 or less ("1E+20", "1E-05",
// "1.5E-07"); not-a-number and the infinities as "NaN", "Infinity" and "-Infinity".
std::string FormatFloat(float value);
std::string FormatFloat(double value);

// Appends the JSON token of a value: the number text above, or for the three non-finite
// values the same words as JSON strings (with quotation marks).
void AppendFloatToken(std::string& out, float value);
void AppendFloatToken(std::string& out, double value);

}  // namespace json
