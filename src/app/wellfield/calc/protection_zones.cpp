/*
 * Computes widths in metres for protection-zone buffers and the projection in which they are laid
 * out. Each width function returns nothing when its positivity guard fails or its result is not
 * finite. They share no state: ZoneRecharge supplies the recharge fraction taken by the river and
 * wetland buffers.
 */
#include "app/wellfield/calc/protection_zones.h"

#include <cmath>

namespace {
// 4 × 3.142857 and 3.142857: the zones' own approximations of π.
constexpr double kFourPi = 12.571428;
constexpr double kPi = 3.142857;

// A width that overflowed (an extreme rate or gradient) is no width.
std::optional<double> width(double w)
{
    if (!std::isfinite(w))
        return std::nullopt;
    return w;
}
} // namespace

std::optional<double> ZoneInfluenceRadius(double T, double S, double t, double Q, double RadiusDD)
{
    if (!(T > 0 && t > 0 && S > 0))
        return std::nullopt;
    // With no drawdown, the radius is 1.5·√(T·t/S). For example, T = 100, t = 1 and S = 0.0001
    // give 1.5 × 1000 = 1500 m.
    if (RadiusDD == 0)
        return width(1.5 * std::sqrt(T * t / S));
    double q = Q * 86.4;
    // A zero pumping rate becomes 0.01, so the division below stays finite.
    if (q == 0)
        q = 0.01;
    const double x = kFourPi * T * RadiusDD / (2.3 * q);
    return width(std::sqrt(2.25 * T * t / (S * std::pow(10.0, x))));
}

std::optional<double> ZoneFractureRadius(double T, const std::string& Micro)
{
    if (!(T > 0))
        return std::nullopt;
    // For T = 100 this is 81 m. "High" doubles it to 162, "None" halves it to 40.5, and any other
    // string leaves 81.
    double w = 0.28 * T + 53;
    if (Micro == "High")
        w *= 2;
    else if (Micro == "Low")
        w *= 1;
    else if (Micro == "None")
        w *= 0.5;
    return width(w);
}

double ZoneRecharge(const std::string& RechargeSel, double RechargeDef, double RechargeGRA, double RechargeCal)
{
    double r = 0;
    if (RechargeSel == "Default")
        r = RechargeDef / 100;
    if (RechargeSel == "GRA2")
        r = RechargeGRA / 100;
    if (RechargeSel == "Calculated")
        r = RechargeCal / 100;
    return r;
}

std::optional<double> ZoneRiverBuffer(double T, double i, double recharge, double HydroMAP)
{
    // The mean annual precipitation becomes metres per day: 730 mm/a gives 0.002.
    const double p = HydroMAP / 365 / 1000;
    if (!(T > 0 && i > 0 && recharge * p > 0))
        return std::nullopt;
    return width(T * i / (recharge * p));
}

std::optional<double> ZoneWetlandBuffer(double T, double i, double recharge, double HydroMAP, double L)
{
    const double p = HydroMAP / 365 / 1000;
    if (!(T > 0 && i > 0 && recharge * p > 0))
        return std::nullopt;
    return width(std::sqrt(L * kPi * i / (recharge * p)));
}

std::string ZoneMeridianWkt(double x)
{
    const double degrees = std::trunc(x);
    // A longitude of 27.9 gives "27" and -27.9 gives "-27". A non-finite or huge value gives "0".
    const std::string meridian = std::isfinite(degrees) && std::fabs(degrees) < 1e9
        ? std::to_string(static_cast<long long>(degrees))
        : std::string("0");
    return "PROJCS[\"Transverse_Mercator\",GEOGCS[\"WGS_84\",DATUM[\"World_Geodetic_System_1984\","
           "SPHEROID[\"WGS_1984\",6378137,298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],"
           "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\",AUTHORITY[\"EPSG\",\"9807\"]],"
           "PARAMETER[\"Central_Meridian\","
        + meridian
        + "],PARAMETER[\"Latitude_Of_Origin\",0],PARAMETER[\"False_Easting\",0],PARAMETER[\"False_Northing\",0],"
          "PARAMETER[\"Scale_Factor\",1],UNIT[\"Meter\",1,AUTHORITY[\"EPSG\",\"9001\"]]]";
}
