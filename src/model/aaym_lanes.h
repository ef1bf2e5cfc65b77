#pragma once
// The month step of the yield search and the lanes that try many pumping
// rates at once. Included by aaym.cpp only: its compile options (no errno, no
// trapping, no contraction) let the lanes become vectors with every rate's
// arithmetic unchanged.

#include "model/aaym.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace yield_lanes {

// The search tries this many rates side by side: each rate's months form one
// long chain of dependent operations; 64 chains fill eight vectors of eight
// doubles and hide each operation's latency. Every rate is still computed
// exactly as alone; rates beyond the one that ends the search are discarded.
constexpr int kLanes = 64;

// ((E/2 + a) / E) with the rise a limited first to at most E/2, then to at least -E/2.
struct EtBase {
    double half;
    double inverse;
    explicit EtBase(double extinction) : half(extinction / 2), inverse(1.0 / extinction) {}
    double operator()(double rise) const
    {
        // std::min and std::max spelled out on values, so that the lanes vectorize.
        const double low = -half;
        double a = half < rise ? half : rise;
        a = a < low ? low : a;
        return (half + a) * inverse;
    }
};

// The evapotranspiration factor for each exponent; x^0 is 1 even for x = 0,
// so the constant case never looks at the extinction depth.
struct FactorConstant {
    double operator()(double value, double) const { return value; }
};
struct FactorLinear {
    EtBase base;
    double operator()(double value, double rise) const { return value * base(rise); }
};
struct FactorPower25 {
    EtBase base;
    double operator()(double value, double rise) const
    {
        const double b = base(rise);
        return value * (b * b * std::sqrt(b));
    }
};
struct FactorPower {
    EtBase base;
    double power;
    double operator()(double value, double rise) const { return value * std::pow(base(rise), power); }
};

template <class Visit> auto WithFactor(const TQuat& q, Visit&& visit)
{
    const double power = q.ET_Pow;
    if (power == 0)
        return visit(FactorConstant{});
    if (power == 1.0)
        return visit(FactorLinear{EtBase(q.ET_Ext)});
    if (power == 2.5)
        return visit(FactorPower25{EtBase(q.ET_Ext)});
    return visit(FactorPower{EtBase(q.ET_Ext), power});
}

// One month of the transient balance at pumping rate qp, from the level of the
// month before. The cut leaves the baseflow at the recharge.
struct TransientMonth {
    double qe;
    double qb;
    double level;
    bool cut;
};

template <class Factor>
inline TransientMonth StepMonth(const Factor& factor, double previous, double gwh, double qr, double qe0,
    double qb0, double qp, double inverseStorage)
{
    double qe = factor(qe0, gwh - previous);
    double qb = qb0;
    // Written without branches: which case a month falls in depends on the data.
    const double shortfall = qr - qe - qb - qp;
    const double qeShort = qr - qb - qp;
    const bool isShort = shortfall < 0;
    const bool isDry = isShort && qeShort < 0;
    const bool cut = isDry && qr - qb < 0;
    qe = isShort ? (isDry ? 0.0 : qeShort) : qe;
    qb = cut ? qr : qb;
    const double level = previous - (qr - qe - qb - qp) * inverseStorage;
    return {qe, qb, level, cut};
}

// One group of rates tried side by side, each lane from the starting level.
struct LaneGroup {
    std::array<double, kLanes> rate;
    std::array<int, kLanes> failedYears;
    std::array<std::size_t, kLanes> tempEnd;  // the first month the work series no longer take
    std::array<double, kLanes> cut;  // 1 once a month of the lane cut the baseflow
};

struct GroupInputs {
    const double* recharge;
    const double* evaporation;
    const double* baseflow;
    const unsigned char* newYear;
    std::size_t months;
    double gwh;
    double inverseStorage;
    double failureDepth;
    double* levels;  // months x kLanes, every lane's level of every month
};

// The months of one group. The lanes' state lives in local arrays of doubles
// only, so that the lane loop becomes whole vectors of the processor; a lane's
// arithmetic is the same operations in the same order as one rate alone.
template <class Factor>
[[gnu::always_inline]] inline void SimulateGroupBody(const Factor& factor, const GroupInputs& in, LaneGroup& group)
{
    double rate[kLanes];
    double level[kLanes];
    double failedMonths[kLanes];
    double cut[kLanes];
    for (int j = 0; j < kLanes; ++j) {
        rate[j] = group.rate[j];
        level[j] = in.gwh;
        failedMonths[j] = 0;
        cut[j] = 0;
        group.failedYears[j] = 0;
        group.tempEnd[j] = in.months;
    }
    // Locals, not members of in: a store to the levels could otherwise change them.
    const double gwh = in.gwh;
    const double inverseStorage = in.inverseStorage;
    const double failureDepth = in.failureDepth;
    for (std::size_t i = 0; i < in.months; ++i) {
        if (in.newYear[i]) {
            for (int j = 0; j < kLanes; ++j) {
                if (failedMonths[j] > 0) {
                    if (group.failedYears[j]++ == 0)
                        group.tempEnd[j] = i;  // the work series are written no further
                    failedMonths[j] = 0;
                }
            }
        }
        const double qr = in.recharge[i];
        const double qe0 = in.evaporation[i];
        const double qb0 = in.baseflow[i];
        double* const levels = in.levels + i * kLanes;
        for (int j = 0; j < kLanes; ++j) {
            const TransientMonth m = StepMonth(factor, level[j], gwh, qr, qe0, qb0, rate[j], inverseStorage);
            level[j] = m.level;
            levels[j] = m.level;
            cut[j] = m.cut ? 1.0 : cut[j];
            failedMonths[j] += m.level >= failureDepth ? 1.0 : 0.0;
        }
    }
    for (int j = 0; j < kLanes; ++j)
        group.cut[j] = cut[j];
}

template <class Factor> using SimulateGroupFn = void (*)(const Factor&, const GroupInputs&, LaneGroup&);

template <class Factor> void SimulateGroupPlain(const Factor& factor, const GroupInputs& in, LaneGroup& group)
{
    SimulateGroupBody(factor, in, group);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same body for wider vectors, picked at run time where the processor has
// them. No fused multiply-add: every product is rounded as in the plain body.
template <class Factor>
[[gnu::target("avx2")]] void SimulateGroupAvx2(const Factor& factor, const GroupInputs& in, LaneGroup& group)
{
    SimulateGroupBody(factor, in, group);
}
template <class Factor>
[[gnu::target("avx512f")]] void SimulateGroupAvx512(const Factor& factor, const GroupInputs& in, LaneGroup& group)
{
    SimulateGroupBody(factor, in, group);
}
#endif

// Whether this processor runs the lane code; the plain code runs everywhere.
inline bool LaneCodeAvailable(TLaneCode code)
{
    switch (code) {
    case TLaneCode::Widest:
    case TLaneCode::Plain:
        return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case TLaneCode::Avx2:
        return __builtin_cpu_supports("avx2");
    case TLaneCode::Avx512:
        return __builtin_cpu_supports("avx512f");
#else
    case TLaneCode::Avx2:
    case TLaneCode::Avx512:
        return false;
#endif
    }
    return false;
}

template <class Factor> SimulateGroupFn<Factor> PickSimulateGroup(TLaneCode code)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (code == TLaneCode::Widest)
        code = LaneCodeAvailable(TLaneCode::Avx512) ? TLaneCode::Avx512
            : LaneCodeAvailable(TLaneCode::Avx2)    ? TLaneCode::Avx2
                                                    : TLaneCode::Plain;
    if (code == TLaneCode::Avx512)
        return &SimulateGroupAvx512<Factor>;
    if (code == TLaneCode::Avx2)
        return &SimulateGroupAvx2<Factor>;
#endif
    return &SimulateGroupPlain<Factor>;
}

} // namespace yield_lanes
