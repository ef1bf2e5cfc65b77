#pragma once
// The monthly aquifer yield model of one unit: recharge, the ambient, steady
// and transient balances and the search for the firm yield.

#include "model/series.h"

#include <string>
#include <vector>

struct TQuat {
    bool SY_Check = false;
    std::string PH_Name;
    double PH_Area = 0;
    double PH_River = 0;
    double PH_Dist = 0;
    double GW_h = 0;
    double GW_i = 0;
    double GW_T = 0;
    double GW_Sy = 0;
    double GW_Q = 0;
    double GW_U = 0;
    double GW_dH = 0;
    double GW_Hm = 0;
    double RE_Precip = 0;
    double RE_Percent = 0;
    double RE_Limit = 0;
    double BF_Baseflow = 0;
    double BF_NoFlow = 0;
    double ET_Ext = 0;
    double ET_Rip = 0;
    double ET_Pow = 0;
    double ET_Jan = 0;
    double ET_Feb = 0;
    double ET_Mar = 0;
    double ET_Apr = 0;
    double ET_May = 0;
    double ET_Jun = 0;
    double ET_Jul = 0;
    double ET_Aug = 0;
    double ET_Sep = 0;
    double ET_Oct = 0;
    double ET_Nov = 0;
    double ET_Dec = 0;
    double CP_Qrp = 0;
    double CP_Qre = 0;
    double CP_Avg_AQe = 0;
    double CP_Avg_AQb = 0;
    double CP_Avg_AQn = 0;
    double CP_Avg_AQp = 0;
    double CP_Avg_SQe = 0;
    double CP_Avg_SQb = 0;
    double CP_Avg_SQn = 0;
    double CP_Avg_SQp = 0;
    double CP_Avg_TQe = 0;
    double CP_Avg_TQb = 0;
    double CP_Avg_TQn = 0;
    double CP_Avg_TQp = 0;
    TTimeSeriesArray TS_Rainfall;
    TTimeSeriesArray TS_Recharge;
    TTimeSeriesArray TS_NatFlow;
    TTimeSeriesArray TS_AmbientHd;
    TTimeSeriesArray TS_AmbientQr;
    TTimeSeriesArray TS_AmbientQe;
    TTimeSeriesArray TS_AmbientQb;
    TTimeSeriesArray TS_AmbientQn;
    TTimeSeriesArray TS_AmbientQp;
    TTimeSeriesArray TS_SteadyHd;
    TTimeSeriesArray TS_SteadyQr;
    TTimeSeriesArray TS_SteadyQe;
    TTimeSeriesArray TS_SteadyQb;
    TTimeSeriesArray TS_SteadyQn;
    TTimeSeriesArray TS_SteadyQp;
    TTimeSeriesArray TS_TempHd;
    TTimeSeriesArray TS_TempQr;
    TTimeSeriesArray TS_TempQe;
    TTimeSeriesArray TS_TempQb;
    TTimeSeriesArray TS_TempQn;
    TTimeSeriesArray TS_TempQp;
    TTimeSeriesArray TS_TransHd;
    TTimeSeriesArray TS_TransQr;
    TTimeSeriesArray TS_TransQe;
    TTimeSeriesArray TS_TransQb;
    TTimeSeriesArray TS_TransQn;
    TTimeSeriesArray TS_TransQp;
    TTimeSeriesArray TS_TransHy;
    TValueSeriesArray TS_TransQy;
    TValueSeriesArray TS_TransQa;
};

enum TBaseflowModification : int {
    bmNone = 0,
    bmAmbient = 1,
    bmSteady = 2,
    bmTransient = 3,
};

// The instructions the yield search's lanes run on. Every choice gives the same
// results bit for bit; Widest takes the widest vectors this processor has.
enum class TLaneCode { Widest, Plain, Avx2, Avx512 };

class TAAYM {
public:
    TAAYM() = default;
    ~TAAYM() = default;
    TAAYM(const TAAYM&) = delete;
    TAAYM& operator=(const TAAYM&) = delete;

    TQuat Quat;

    // The yield search stops after this many pumping rates even when the
    // assurance is still 10 % or more (a very large GW_dH would run for hours).
    static constexpr int MaxSearchPasses = 1000000;

    // Sets the length of the 28 dated series; values become 0, kept entries keep their dates.
    void SetArraySize(int ASize);
    // Recharge, ambient, steady, transient; the TBaseflowModification code.
    // On input that Validate refuses it returns 0 at once with every result 0.
    int Run();
    // Why the inputs in Quat cannot be run, as text; empty when they can.
    std::string Validate() const;
    // Whether the last Run stopped its search at MaxSearchPasses.
    bool SearchCapped() const { return FSearchCapped; }
    // Sets the instructions of the search's lanes; false, and nothing
    // changed, when this processor lacks them.
    bool UseLaneCode(TLaneCode code);

private:
    double SeriesMean(const TTimeSeriesArray& series) const;
    double MonthEvaporation(double date) const;
    double EvaporationFactor(double value, double rise) const;
    void StampDates(int i);
    void BuildRecharge();
    bool RunAmbient();
    bool RunSteady();
    bool RunTransient();

    void ClearResults();
    template <class Factor> bool Search(const Factor& factor);

    bool FSearchCapped = false;
    TLaneCode FLaneCode = TLaneCode::Widest;
};
