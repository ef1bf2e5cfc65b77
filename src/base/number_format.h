#pragma once
// The general number format of the logs and comma-separated reports: up to 15
// significant digits, no trailing zeros, "." as the decimal separator,
// scientific notation ("1.5E20", "1E-5"; "0.0001" stays fixed) only for very large or small values.

#include <string>

std::string FormatGeneral(double value);
