#pragma once
// Stored results are rounded to a fixed number of decimals by scaling with a
// power of ten and rounding ties to even.

double RoundTo(double value, int decimals);
