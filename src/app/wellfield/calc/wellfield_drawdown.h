#pragma once
// The well-field drawdown run: each pumping borehole's drawdown under stepped
// pumping (Cooper-Jacob, superposed over the rate increments), with image
// wells for no-flow boundaries (added) and rivers (subtracted) and the
// interference of the other boreholes. Distances and line-of-sight answers
// come from the caller, which measures them on the map's geometries.

#include "model/series.h"

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TObjectBorehole;

// A run that cannot be made as asked (a distance that cannot be had, or one
// that would divide by zero); the message names the objects.
class WellfieldRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run was asked to stop; the boreholes keep what they held.
class WellfieldRunStopped : public std::runtime_error {
public:
    WellfieldRunStopped() : std::runtime_error("The well-field run was stopped.") {}
};

// How a run shares out its work and reports it. Boreholes are computed on
// Threads workers (1: on the calling thread); the results are the same
// whatever the count. Done counts the interference sources and the rated
// boreholes finished, and Wake is called from a worker after each (it must
// be safe to call from any thread). Stop is looked at between boreholes.
struct WellfieldRunControl {
    int Threads = 1;
    std::atomic<bool> Stop{false};
    std::atomic<int> Done{0};
    std::function<void()> Wake;

    void Step()
    {
        ++Done;
        if (Wake)
            Wake();
    }
    void CheckStop() const
    {
        if (Stop)
            throw WellfieldRunStopped();
    }
};

// The values of one taking-part borehole, with T, S and the effective radius
// already chosen by their selectors.
struct DrawdownWell {
    std::string ObjName;
    double Q = 0;     // l/s in the first step
    double QInc = 0;  // l/s added at the start of every later step
    double T = 0;     // m²/d
    double S = 0;
    double r = 0;     // effective radius, m
};

// What the run needs of the map, by list position. A distance the caller
// could not measure is left empty; the run refuses only when it needs it.
struct DrawdownGeometry {
    std::vector<std::string> NoflowNames;  // for messages; may be empty
    std::vector<std::string> RiverNames;
    // [boundary][borehole]: metres from the borehole to the boundary.
    std::vector<std::vector<std::optional<double>>> NoflowDistance;
    std::vector<std::vector<std::optional<double>>> RiverDistance;
    // [source][target]: metres between two boreholes.
    std::vector<std::vector<std::optional<double>>> WellDistance;
    // [source][target]: true when a no-flow or river boundary cuts the
    // straight line between the two boreholes.
    std::vector<std::vector<bool>> SightBlocked;
};

// Both curves of every borehole of the list, in list order.
struct DrawdownResult {
    std::vector<TValueSeriesArray> Head;
    std::vector<TValueSeriesArray> Risk;
};

// T, S and the effective radius chosen by the borehole's selectors ("Default"
// takes the default value, anything else the calculated one).
double BoreholeT(const TObjectBorehole& borehole);
double BoreholeS(const TObjectBorehole& borehole);
double BoreholeRadius(const TObjectBorehole& borehole);
DrawdownWell DrawdownWellOf(const TObjectBorehole& borehole);

// Whether a ticked borehole joins its well field's run.
bool BoreholeTakesPart(const TObjectBorehole& borehole, double PumpHours);
// Why a ticked borehole does not join it, in the inspector's words; empty when it does.
std::string BoreholeLeftOutReason(const TObjectBorehole& borehole, double PumpHours);

// One Cooper-Jacob term, in metres, for a rate increment dQ in l/s at
// distance rho (m) after tau days; 0 while the logarithm is negative.
double CooperJacobTerm(double dQ, double rho, double tau, double T, double S);

// The passes, in the order the run makes them. Each head array must already
// hold steps × 60 + 1 entries. Each pass checks what it needs before it
// writes anything. The pumping and image passes work borehole by borehole.
// In interference each target adds its sources' terms in list order, and a
// source's rate is read from its own curve once every earlier source's terms
// are on it; the targets go side by side, each waiting only for the rates it
// needs next.
void WellfieldDrawdownPumping(const std::vector<DrawdownWell>& wells, DrawdownResult& result, int steps,
                              double stepHours, WellfieldRunControl* control = nullptr);
void WellfieldDrawdownNoflow(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                             DrawdownResult& result, int steps, double stepHours,
                             WellfieldRunControl* control = nullptr);
void WellfieldDrawdownRiver(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                            DrawdownResult& result, int steps, double stepHours,
                            WellfieldRunControl* control = nullptr);
void WellfieldInterference(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                           DrawdownResult& result, int steps, double stepHours,
                           WellfieldRunControl* control = nullptr);

// The four passes over fresh arrays. Throws WellfieldRunError (nothing is
// returned, so the boreholes keep what they held) when a needed distance is
// missing or zero, a pumping borehole has no effective radius, T, S or the
// step length is not above 0, or a source's step-length logarithm is zero;
// WellfieldRunStopped when control's Stop was set.
DrawdownResult WellfieldDrawdownRun(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                                    int steps, double stepHours, WellfieldRunControl* control = nullptr);
