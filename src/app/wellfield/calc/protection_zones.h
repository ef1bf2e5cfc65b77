#pragma once
// Widths in metres of the protection zones drawn around a well field's
// objects. Each answers nothing when a guard fails: the object then gets no
// buffer.

#include <optional>
#include <string>

// Radius of influence of a borehole: T (m²/d), S, t the step length in days
// (PumpHours / 24), Q in l/s, RadiusDD the drawdown (m) that defines the
// radius, 0 when none is given.
std::optional<double> ZoneInfluenceRadius(double T, double S, double t, double Q, double RadiusDD);

// Fracture radius of a borehole, scaled by its "Micro" value.
std::optional<double> ZoneFractureRadius(double T, const std::string& Micro);

// The unit's recharge as a fraction for the river and wetland buffers: 0
// unless RechargeSel is "Default", "GRA2" or "Calculated".
double ZoneRecharge(const std::string& RechargeSel, double RechargeDef, double RechargeGRA, double RechargeCal);

// Buffer along a river: T (m²/d), i the groundwater gradient, recharge the
// fraction above, HydroMAP the mean annual precipitation (mm/a).
std::optional<double> ZoneRiverBuffer(double T, double i, double recharge, double HydroMAP);

// Buffer around a wetland whose outline is L metres long.
std::optional<double> ZoneWetlandBuffer(double T, double i, double recharge, double HydroMAP, double L);

// The Transverse Mercator system whose central meridian is the longitude x
// truncated to whole degrees, in which a width is laid out as a segment from
// (0, -2700000) to (width, -2700000) before conversion to map units.
std::string ZoneMeridianWkt(double x);
constexpr double kZoneSegmentNorthing = -2700000;
