#include "model/aaym.h"
#include "base/day_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Rows of October ... September, every month dated the first of the month in
// the row's year, as the yield run loads them.
void LoadRainfall(TAAYM& model, const std::vector<int>& years, const std::vector<double>& rainfall)
{
    model.SetArraySize(0);
    model.SetArraySize(static_cast<int>(years.size() * 12));
    for (std::size_t row = 0; row < years.size(); ++row) {
        for (int k = 0; k < 12; ++k) {
            const std::size_t i = row * 12 + static_cast<std::size_t>(k);
            model.Quat.TS_Rainfall[i].t = EncodeDate(years[row], (k + 9) % 12 + 1, 1);
            model.Quat.TS_Rainfall[i].f = rainfall.size() == 1 ? rainfall[0] : rainfall[i];
        }
    }
}

// One square kilometre, Sy 0.01 (1 mm of recharge is 1000 m3, 10,000 m3 move
// the level by one metre), level 10 m, no evapotranspiration, no baseflow.
void SetPlainUnit(TAAYM& model, double allowedDrop)
{
    TQuat& q = model.Quat;
    q.PH_Area = 1;
    q.GW_Sy = 0.01;
    q.GW_h = 10;
    q.GW_dH = allowedDrop;
    q.RE_Percent = 10;
    q.RE_Limit = 0;
    q.ET_Rip = 0;
    q.ET_Ext = 1;
    q.ET_Pow = 0;
}

// Three years of 50 mm every month: 5000 m3 of recharge a month.
void SetHandRun(TAAYM& model)
{
    SetPlainUnit(model, 1);
    LoadRainfall(model, {2000, 2001, 2002}, {50});
}

std::vector<TTimeSeriesArray*> DatedSeries(TQuat& q)
{
    return {&q.TS_Rainfall, &q.TS_Recharge, &q.TS_NatFlow, &q.TS_AmbientHd, &q.TS_AmbientQr, &q.TS_AmbientQe,
        &q.TS_AmbientQb, &q.TS_AmbientQn, &q.TS_AmbientQp, &q.TS_SteadyHd, &q.TS_SteadyQr, &q.TS_SteadyQe,
        &q.TS_SteadyQb, &q.TS_SteadyQn, &q.TS_SteadyQp, &q.TS_TempHd, &q.TS_TempQr, &q.TS_TempQe, &q.TS_TempQb,
        &q.TS_TempQn, &q.TS_TempQp, &q.TS_TransHd, &q.TS_TransQr, &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn,
        &q.TS_TransQp, &q.TS_TransHy};
}

std::vector<double> Assurances(const TQuat& q)
{
    std::vector<double> out;
    for (const TValueSeries& point : q.TS_TransQa)
        out.push_back(point.y);
    return out;
}

} // namespace

TEST(AquiferYield, HandComputedRun)
{
    TAAYM model;
    SetHandRun(model);
    TQuat& q = model.Quat;
    for (TTimeSeries& month : q.TS_NatFlow)
        month.f = 123;

    EXPECT_EQ(model.Validate(), "");
    EXPECT_EQ(model.Run(), bmNone);
    EXPECT_FALSE(model.SearchCapped());

    EXPECT_DOUBLE_EQ(q.GW_Hm, 10);
    EXPECT_DOUBLE_EQ(q.GW_Q, 5184);
    ASSERT_EQ(q.TS_TransQa.size(), 23u);
    ASSERT_EQ(q.TS_TransQy.size(), 23u);
    for (std::size_t k = 0; k < 23; ++k) {
        const double rate = 259.2 * static_cast<double>(k + 1);
        const double assurance = k < 20 ? 100 : k < 22 ? 50 : 0;
        SCOPED_TRACE(k);
        EXPECT_NEAR(q.TS_TransQa[k].x, rate, 1e-9);
        EXPECT_DOUBLE_EQ(q.TS_TransQa[k].y, assurance);
        EXPECT_NEAR(q.TS_TransQy[k].x, rate, 1e-9);
        EXPECT_NEAR(q.TS_TransQy[k].y, rate * assurance / 100, 1e-9);
    }
    EXPECT_DOUBLE_EQ(q.CP_Qrp, 5184);
    EXPECT_DOUBLE_EQ(q.CP_Qre, 5184);

    for (std::size_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(q.TS_Recharge[i].f, 5);
        EXPECT_DOUBLE_EQ(q.TS_AmbientHd[i].f, 10);
        EXPECT_DOUBLE_EQ(q.TS_SteadyQr[i].f, 5000);
        // The firm yield's month by month state: the level sinks 0.0184 m a month.
        EXPECT_NEAR(q.TS_TransHd[i].f, 10 + 0.0184 * static_cast<double>(i + 1), 1e-9);
        EXPECT_DOUBLE_EQ(q.TS_TransQr[i].f, 5000);
        EXPECT_DOUBLE_EQ(q.TS_TransQe[i].f, 0);
        EXPECT_DOUBLE_EQ(q.TS_TransQp[i].f, 5184);
        EXPECT_DOUBLE_EQ(q.TS_TransQn[i].f, 5184);
        // The last rate tried (5961.6) sinks the level 0.09616 m a month.
        EXPECT_NEAR(q.TS_TransHy[i].f, 10 + 0.09616 * static_cast<double>(i + 1), 1e-9);
        // The work series keep, per month, the last rate that wrote it: the
        // 23rd rate stopped writing when its first year failed, the 21st and
        // 22nd when their second year did.
        const double workRate = i < 12 ? 259.2 * 23 : i < 24 ? 259.2 * 22 : 5184;
        EXPECT_NEAR(q.TS_TempQn[i].f, workRate, 1e-9);
        EXPECT_NEAR(q.TS_TempQp[i].f, 259.2 * 23, 1e-9);
        // The input flow is only dated.
        EXPECT_EQ(q.TS_NatFlow[i].f, 123);
        for (TTimeSeriesArray* series : DatedSeries(q))
            EXPECT_EQ((*series)[i].t, q.TS_Rainfall[i].t);
    }
}

TEST(AquiferYield, SetArraySizeKeepsDatesAndClearsValues)
{
    TAAYM model;
    LoadRainfall(model, {2000}, {50});
    TQuat& q = model.Quat;
    q.TS_TransHy[3].t = 7;
    q.TS_TransHy[3].f = 9;
    q.TS_TransQy.push_back({1, 2});

    model.SetArraySize(14);
    for (TTimeSeriesArray* series : DatedSeries(q))
        ASSERT_EQ(series->size(), 14u);
    EXPECT_EQ(q.TS_Rainfall[0].t, EncodeDate(2000, 10, 1));
    EXPECT_EQ(q.TS_Rainfall[0].f, 0);
    EXPECT_EQ(q.TS_TransHy[3].t, 7);
    EXPECT_EQ(q.TS_TransHy[3].f, 0);
    EXPECT_EQ(q.TS_Rainfall[13].t, 0);
    EXPECT_EQ(q.TS_TransQy.size(), 1u);

    model.SetArraySize(0);
    for (TTimeSeriesArray* series : DatedSeries(q))
        EXPECT_TRUE(series->empty());
}

TEST(AquiferYield, RechargeRules)
{
    struct Case {
        double percent, limit, rainfall, recharge;
    };
    const double caveAt35 = (148 * std::log(420.0) - 880) / 12;
    const Case cases[] = {
        {-1, -1, 35, caveAt35},  // the lowest monthly rainfall with cave recharge
        {-1, -1, 34.99, 0},
        {-1, -1, 100, (148 * std::log(1200.0) - 880) / 12},
        {10, 20, 20, 0},  // exactly at the threshold
        {10, 20, 19.99, 0},
        {10, 20, 50, 3},
        {-0.5, 0, 40, -0.2},  // only -1 exactly selects the cave rule
    };
    EXPECT_NEAR(caveAt35, 1.16, 0.005);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rainfall);
        TAAYM model;
        SetPlainUnit(model, 1);
        model.Quat.RE_Percent = c.percent;
        model.Quat.RE_Limit = c.limit;
        LoadRainfall(model, {2000, 2001}, {c.rainfall});
        model.Run();
        EXPECT_DOUBLE_EQ(model.Quat.TS_Recharge[5].f, c.recharge);
    }
}

TEST(AquiferYield, AmbientEvapotranspirationByExponent)
{
    struct Case {
        double power, extinction, fraction;
    };
    // The factor at the initial level is 1/2 and enters twice.
    const Case cases[] = {
        {0, 5, 1},
        {0, 0, 1},  // a constant factor needs no extinction depth
        {1.0, 5, 0.25},
        {2.5, 5, 0.03125},
        {2.0, 5, 0.0625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        TAAYM model;
        SetPlainUnit(model, 1);
        TQuat& q = model.Quat;
        q.RE_Percent = 50;  // 50 mm a month, more than any month's evapotranspiration
        q.ET_Rip = 10;
        q.ET_Pow = c.power;
        q.ET_Ext = c.extinction;
        double* byMonth[] = {&q.ET_Jan, &q.ET_Feb, &q.ET_Mar, &q.ET_Apr, &q.ET_May, &q.ET_Jun, &q.ET_Jul,
            &q.ET_Aug, &q.ET_Sep, &q.ET_Oct, &q.ET_Nov, &q.ET_Dec};
        for (int m = 0; m < 12; ++m)
            *byMonth[m] = 10.0 * (m + 1);
        LoadRainfall(model, {2000, 2001}, {100});
        ASSERT_EQ(model.Validate(), "");
        EXPECT_EQ(model.Run(), bmNone);
        for (std::size_t i = 0; i < q.TS_AmbientQe.size(); ++i) {
            SCOPED_TRACE(i);
            // month's ET in metres x ET_Rip/100 x A x the factor twice
            const double full = 10.0 * MonthOf(q.TS_Rainfall[i].t) / 1000 * 0.1 * 1e6;
            EXPECT_DOUBLE_EQ(q.TS_AmbientQe[i].f, full * c.fraction);
            EXPECT_DOUBLE_EQ(q.TS_AmbientHd[i].f, 10);
        }
    }
}

TEST(AquiferYield, BaseflowAboveRechargeIsCutInTheAmbientState)
{
    TAAYM model;
    SetHandRun(model);
    TQuat& q = model.Quat;
    for (TTimeSeries& month : q.TS_AmbientQb)
        month.f = 1000;
    q.TS_AmbientQb[5].f = 8000;

    EXPECT_EQ(model.Run(), bmAmbient);
    EXPECT_EQ(q.TS_AmbientQe[5].f, 0);
    EXPECT_EQ(q.TS_AmbientQb[5].f, 5000);
    EXPECT_EQ(q.TS_AmbientQb[4].f, 1000);
    EXPECT_DOUBLE_EQ(q.TS_AmbientQn[5].f, 5000);
    EXPECT_DOUBLE_EQ(q.TS_AmbientHd[5].f, 10);
}

TEST(AquiferYield, SearchEnds)
{
    struct Case {
        const char* name;
        int years;
        double allowedDrop;
        double firstMonthRainfall;  // mm; every other month has none
        double firmYield;
        std::vector<double> assurances;
    };
    const Case cases[] = {
        // The first rate sinks the level 0.02592 m a month below the failure depth
        // of 10.01 m at once: every year fails.
        {"first rate fails", 3, 0.01, 0, 0, {0}},
        // 22 mm in the first month (2200 m3 of recharge) hold the first year
        // above 10.1 m at the first rate; the nine later evaluated years fail:
        // an assurance of exactly 10 % goes on.
        {"ten per cent goes on", 11, 0.1, 22, 0, {10, 0}},
        // The first rate reaches 10.63 m only in the 25th month, in the last
        // year, which is never evaluated.
        {"last year not evaluated", 3, 0.63, 0, 259.2, {100, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAAYM model;
        SetPlainUnit(model, c.allowedDrop);
        std::vector<int> years;
        for (int y = 0; y < c.years; ++y)
            years.push_back(1990 + y);
        std::vector<double> rainfall(static_cast<std::size_t>(c.years) * 12, 0.0);
        rainfall[0] = c.firstMonthRainfall;
        LoadRainfall(model, years, rainfall);
        const TQuat& q = model.Quat;

        EXPECT_EQ(model.Run(), bmNone);
        EXPECT_DOUBLE_EQ(q.GW_Q, c.firmYield);
        const std::vector<double> got = Assurances(q);
        ASSERT_EQ(got.size(), c.assurances.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.assurances[k], 1e-9);
        if (c.firmYield == 0) {
            // No rate passed: the firm-yield state stays empty.
            EXPECT_EQ(q.CP_Qrp, 0);
            EXPECT_EQ(q.CP_Qre, 0);
            for (auto* series : {&q.TS_TransHd, &q.TS_TransQr, &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn,
                     &q.TS_TransQp})
                for (const TTimeSeries& month : *series)
                    EXPECT_EQ(month.f, 0);
            EXPECT_GT(q.TS_TransHy.back().f, 10);
        } else {
            EXPECT_NEAR(q.TS_TransHd.back().f, 10 + 0.02592 * 36, 1e-9);
            EXPECT_DOUBLE_EQ(q.CP_Qre, c.firmYield);
        }
    }
}

TEST(AquiferYield, SearchStopsAtThePassCap)
{
    TAAYM model;
    SetPlainUnit(model, 1e12);  // no rate ever reaches the failure depth
    LoadRainfall(model, {2000, 2001}, {50});
    EXPECT_EQ(model.Run(), bmNone);
    EXPECT_TRUE(model.SearchCapped());
    EXPECT_EQ(model.Quat.TS_TransQa.size(), static_cast<std::size_t>(TAAYM::MaxSearchPasses));
    EXPECT_NEAR(model.Quat.GW_Q, 259.2 * TAAYM::MaxSearchPasses, 1);

    SetHandRun(model);
    model.Run();
    EXPECT_FALSE(model.SearchCapped());
}

TEST(AquiferYield, InputsOutsideTheLimitsAreRefusedWithoutSearching)
{
    struct Case {
        const char* reason;
        void (*spoil)(TAAYM&);
    };
    const Case cases[] = {
        {"fewer than two calendar years", [](TAAYM& m) { LoadRainfall(m, {2000}, {50}); }},
        {"fewer than two calendar years",
            [](TAAYM& m) {
                // undated months all fall on 1899-12-30
                for (TTimeSeries& month : m.Quat.TS_Rainfall)
                    month.t = 0;
            }},
        {"empty", [](TAAYM& m) { m.SetArraySize(0); }},
        {"PH_Area", [](TAAYM& m) { m.Quat.PH_Area = 0; }},
        {"PH_Area", [](TAAYM& m) { m.Quat.PH_Area = -3; }},
        {"GW_Sy", [](TAAYM& m) { m.Quat.GW_Sy = 0; }},
        {"ET_Ext", [](TAAYM& m) {
             m.Quat.ET_Ext = 0;
             m.Quat.ET_Pow = 2.5;
         }},
        {"GW_dH", [](TAAYM& m) { m.Quat.GW_dH = std::numeric_limits<double>::quiet_NaN(); }},
        {"GW_dH", [](TAAYM& m) { m.Quat.GW_dH = std::numeric_limits<double>::infinity(); }},
        {"ET_Pow", [](TAAYM& m) { m.Quat.ET_Pow = -1; }},
        {"ET_Mar", [](TAAYM& m) { m.Quat.ET_Mar = std::numeric_limits<double>::quiet_NaN(); }},
        {"rainfall of month 5", [](TAAYM& m) { m.Quat.TS_Rainfall[4].f = std::numeric_limits<double>::quiet_NaN(); }},
        {"baseflow of month 1", [](TAAYM& m) { m.Quat.TS_AmbientQb[0].f = std::numeric_limits<double>::infinity(); }},
        {"as long as", [](TAAYM& m) { m.Quat.TS_TransHy.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TAAYM model;
        SetHandRun(model);
        ASSERT_EQ(model.Run(), bmNone);  // leaves results to be cleared
        ASSERT_GT(model.Quat.GW_Q, 0);
        c.spoil(model);

        EXPECT_NE(model.Validate().find(c.reason), std::string::npos) << model.Validate();
        EXPECT_EQ(model.Run(), bmNone);
        const TQuat& q = model.Quat;
        EXPECT_FALSE(model.SearchCapped());
        EXPECT_TRUE(q.TS_TransQa.empty());
        EXPECT_TRUE(q.TS_TransQy.empty());
        for (double result : {q.GW_Q, q.GW_Hm, q.CP_Qrp, q.CP_Qre, q.CP_Avg_AQn, q.CP_Avg_SQn, q.CP_Avg_TQn})
            EXPECT_EQ(result, 0);
        for (const TTimeSeries& month : q.TS_TransHd)
            EXPECT_EQ(month.f, 0);
        for (const TTimeSeries& month : q.TS_Recharge)
            EXPECT_EQ(month.f, 0);
    }
}

TEST(AquiferYield, SteadyEvapotranspirationFollowsTheLevel)
{
    // Evapotranspiration only in September: the steady level sinks by the mean
    // outflow m / (Sy A) in the eleven months before, so September's factor
    // sees the level 11 m / 10,000 below GW_h.
    struct Case {
        double power, extinction, ambientQe;
    };
    const Case cases[] = {
        {1.0, 2, 5000},
        {1.0, 0.5, 5000},  // the drop exceeds E/2: the factor is 0
        {2.5, 2, 625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        SCOPED_TRACE(c.extinction);
        TAAYM model;
        SetPlainUnit(model, 1);
        TQuat& q = model.Quat;
        q.RE_Percent = 50;
        q.ET_Rip = 100;
        q.ET_Sep = 20;
        q.ET_Pow = c.power;
        q.ET_Ext = c.extinction;
        LoadRainfall(model, {2000, 2001}, {100});
        model.Run();

        const double mean = 2 * c.ambientQe / 24;
        const double drop = 11 * mean / 10000;
        const double a = std::max(-drop, -c.extinction / 2);
        const double factor = std::pow((c.extinction / 2 + a) / c.extinction, c.power);
        EXPECT_DOUBLE_EQ(q.TS_AmbientQe[11].f, c.ambientQe);
        EXPECT_NEAR(q.TS_SteadyHd[10].f, 10 + drop, 1e-12);
        EXPECT_NEAR(q.GW_Hm, 10 + drop, 1e-12);
        EXPECT_NEAR(q.TS_SteadyQe[11].f, c.ambientQe * factor, 1e-9);
        EXPECT_NEAR(q.TS_SteadyQe[23].f, c.ambientQe * factor, 1e-9);
        EXPECT_NEAR(q.TS_SteadyHd[23].f, 10, 1e-12);
    }
}

namespace {

// The yield search told month by month for one rate after the other, with the
// plain divisions and pow, to hold the model's faster search against.
struct SearchResult {
    double firmYield = 0;
    std::vector<TValueSeries> yieldCurve, assuranceCurve;
    std::vector<std::vector<double>> work, trans;  // Hd, Qr, Qe, Qb, Qn, Qp
    std::vector<double> lastLevels;
    bool cut = false;
};

SearchResult SearchOneRateAfterTheOther(const TQuat& q)
{
    const std::size_t n = q.TS_Rainfall.size();
    const double e = q.ET_Ext;
    auto factor = [&](double value, double rise) {
        const double a = std::max(std::min(rise, e / 2), -e / 2);
        return value * std::pow((e / 2 + a) / e, q.ET_Pow);
    };
    SearchResult r;
    r.work.assign(6, std::vector<double>(n, 0.0));
    r.trans.assign(6, std::vector<double>(n, 0.0));
    r.lastLevels.assign(n, 0.0);
    const double depth = q.GW_Hm + q.GW_dH;
    double qp = 0;
    for (;;) {
        qp += 259.2;
        const int firstYear = YearOf(q.TS_Rainfall[0].t);
        int year = firstYear, failedMonths = 0, failedYears = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double qr = q.TS_SteadyQr[i].f;
            double qe = q.TS_SteadyQe[i].f;
            double qb = q.TS_SteadyQb[i].f;
            const double previous = i == 0 ? q.GW_h : r.lastLevels[i - 1];
            qe = factor(qe, q.GW_h - previous);
            if (qr - qe - qb - qp < 0) {
                qe = qr - qb - qp;
                if (qe < 0) {
                    qe = 0;
                    if (qr - qb < 0) {
                        qb = qr;
                        r.cut = true;
                    }
                }
            }
            const double h = previous - (qr - qe - qb - qp) / (q.GW_Sy * q.PH_Area * 1e6);
            r.lastLevels[i] = h;
            if (YearOf(q.TS_Rainfall[i].t) > year) {
                year = YearOf(q.TS_Rainfall[i].t);
                if (failedMonths > 0) {
                    ++failedYears;
                    failedMonths = 0;
                }
            }
            if (h >= depth)
                ++failedMonths;
            if (failedYears == 0) {
                const double values[] = {h, qr, qe, qb, qe + qb + qp};
                for (int s = 0; s < 5; ++s)
                    r.work[static_cast<std::size_t>(s)][i] = values[s];
                std::fill(r.work[5].begin(), r.work[5].end(), qp);
            }
        }
        if (failedYears == 0)
            r.trans = r.work;
        const int evaluated = year - firstYear;
        const double ratio = 1 - static_cast<double>(failedYears) / evaluated;
        if (qp * ratio == qp)
            r.firmYield = qp;
        r.yieldCurve.push_back({qp, qp * ratio});
        r.assuranceCurve.push_back({qp, ratio * 100});
        if (10 * failedYears > 9 * evaluated)
            return r;
    }
}

} // namespace

namespace {

// Twenty square kilometres over twelve years with evapotranspiration of the
// given exponent: wet summers, dry winters and some dry years, so that rates
// fail in some years and not in others, and some months run short.
void SetSeasonalUnit(TAAYM& model, double power)
{
    TQuat& q = model.Quat;
    q.PH_Area = 20;
    q.GW_Sy = 0.02;
    q.GW_h = 8;
    q.GW_dH = 1.5;
    q.RE_Percent = 8;
    q.RE_Limit = 10;
    q.ET_Rip = 3;
    q.ET_Ext = 4;
    q.ET_Pow = power;
    double* byMonth[] = {&q.ET_Jan, &q.ET_Feb, &q.ET_Mar, &q.ET_Apr, &q.ET_May, &q.ET_Jun, &q.ET_Jul,
        &q.ET_Aug, &q.ET_Sep, &q.ET_Oct, &q.ET_Nov, &q.ET_Dec};
    for (int m = 0; m < 12; ++m)
        *byMonth[m] = 60 + 8 * std::abs(m - 6);
    std::vector<int> years;
    for (int y = 0; y < 12; ++y)
        years.push_back(1980 + y);
    std::vector<double> rainfall;
    for (int y = 0; y < 12; ++y)
        for (int m = 0; m < 12; ++m)
            rainfall.push_back((y % 4 == 3 ? 0.3 : 1.0) * (m < 6 ? 90 + 13 * ((y * 7 + m * 5) % 9) : 4.0 * (m % 3)));
    LoadRainfall(model, years, rainfall);
    for (std::size_t i = 0; i < q.TS_AmbientQb.size(); ++i)
        q.TS_AmbientQb[i].f = i % 12 == 2 ? 4e5 : 2e4;
}

} // namespace

TEST(AquiferYield, SearchMatchesOneRateAfterTheOther)
{
    for (double power : {0.0, 1.0, 2.5}) {
        SCOPED_TRACE(power);
        TAAYM model;
        TQuat& q = model.Quat;
        SetSeasonalUnit(model, power);
        model.Run();
        const SearchResult expected = SearchOneRateAfterTheOther(q);

        ASSERT_EQ(q.TS_TransQa.size(), expected.assuranceCurve.size());
        EXPECT_GT(q.TS_TransQa.size(), 20u);
        EXPECT_NEAR(q.GW_Q, expected.firmYield, 1e-6);
        for (std::size_t k = 0; k < expected.assuranceCurve.size(); ++k) {
            EXPECT_NEAR(q.TS_TransQa[k].y, expected.assuranceCurve[k].y, 1e-9);
            EXPECT_NEAR(q.TS_TransQy[k].y, expected.yieldCurve[k].y, 1e-6);
        }
        const TTimeSeriesArray* work[] = {&q.TS_TempHd, &q.TS_TempQr, &q.TS_TempQe, &q.TS_TempQb, &q.TS_TempQn,
            &q.TS_TempQp};
        const TTimeSeriesArray* trans[] = {&q.TS_TransHd, &q.TS_TransQr, &q.TS_TransQe, &q.TS_TransQb,
            &q.TS_TransQn, &q.TS_TransQp};
        for (std::size_t s = 0; s < 6; ++s) {
            for (std::size_t i = 0; i < q.TS_Rainfall.size(); ++i) {
                EXPECT_NEAR((*work[s])[i].f, expected.work[s][i], 1e-6 * (1 + std::abs(expected.work[s][i])));
                EXPECT_NEAR((*trans[s])[i].f, expected.trans[s][i], 1e-6 * (1 + std::abs(expected.trans[s][i])));
            }
        }
        for (std::size_t i = 0; i < q.TS_Rainfall.size(); ++i)
            EXPECT_NEAR(q.TS_TransHy[i].f, expected.lastLevels[i], 1e-9);
    }
}

// The search's lanes run on the widest vectors the processor has. Each width
// must give the plain code's results bit for bit: a fused multiply-add or a
// reordered step in one of them would not. The seasonal unit with a larger
// allowed drop tries several hundred rates, so the search spans many groups.
TEST(AquiferYield, EveryLaneCodeGivesThePlainResultsBitForBit)
{
    auto outputs = [](const TQuat& q) {
        std::vector<double> out = {q.GW_Q, q.GW_Hm, q.CP_Qrp, q.CP_Qre, q.CP_Avg_TQe, q.CP_Avg_TQb, q.CP_Avg_TQn,
            q.CP_Avg_TQp};
        for (const TTimeSeriesArray* series : {&q.TS_TempHd, &q.TS_TempQe, &q.TS_TempQb, &q.TS_TempQn,
                 &q.TS_TempQp, &q.TS_TransHd, &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn, &q.TS_TransQp,
                 &q.TS_TransHy})
            for (const TTimeSeries& month : *series)
                out.push_back(month.f);
        for (const TValueSeriesArray* curve : {&q.TS_TransQy, &q.TS_TransQa})
            for (const TValueSeries& point : *curve) {
                out.push_back(point.x);
                out.push_back(point.y);
            }
        return out;
    };
    for (double power : {0.0, 1.0, 2.5, 1.7}) {
        SCOPED_TRACE(power);
        TAAYM plain;
        ASSERT_TRUE(plain.UseLaneCode(TLaneCode::Plain));
        SetSeasonalUnit(plain, power);
        plain.Quat.GW_dH = 6;
        const int plainCode = plain.Run();
        ASSERT_GT(plain.Quat.TS_TransQa.size(), 200u);
        const std::vector<double> expected = outputs(plain.Quat);
        for (TLaneCode code : {TLaneCode::Widest, TLaneCode::Avx2, TLaneCode::Avx512}) {
            SCOPED_TRACE(static_cast<int>(code));
            TAAYM wide;
            if (!wide.UseLaneCode(code))
                continue;  // not on this processor
            SetSeasonalUnit(wide, power);
            wide.Quat.GW_dH = 6;
            EXPECT_EQ(wide.Run(), plainCode);
            const std::vector<double> got = outputs(wide.Quat);
            ASSERT_EQ(got.size(), expected.size());
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)), 0);
        }
    }
}
