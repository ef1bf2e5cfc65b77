#pragma once
// A borehole of a well field: a pumping point with its aquifer values, the
// result it is evaluated on, and its computed drawdown and risk curves.

#include "model/object_base.h"
#include "model/series.h"

#include <string>

class TObjectBorehole : public TObjectBase {
public:
    ShapeRef Shape;  // the point in "[BOREHOLE]"; not owned, not stored
    std::string WKT;
    double X = 0;
    double Y = 0;
    double Z = 0;
    double Q = 0;
    double QInc = 0.1;
    double StatWL = 5;
    double Strike = 50;
    double Yield = 5;
    std::string TSel = "Default";
    double TDef = 10;
    double TCal = 10;
    std::string SSel = "Default";
    double SDef = 0.001;
    double SCal = 0.001;
    std::string RadSel = "Default";
    double RadDef = 0.08;
    double RadCal = 0.08;
    double RadiusDD = 0;
    std::string Micro = "None";
    std::string Param = "None";
    double ParVal = -1;
    double ParMin = -1;
    double ParMax = -1;
    double ParAvg = -1;
    double ParLast = -1;
    double AbsHigh = -1;
    double RecHigh = -1;
    double RecLow = -1;
    double AbsLow = -1;

    // Sizes both curves to AStep entries, keeping the entries below the old
    // length and zeroing new ones. Throws std::invalid_argument for AStep < 0.
    void SetPumpStep(std::int32_t AStep);
    std::int32_t PumpStep() const { return FPumpStep; }

    // The curves themselves: callers fill entries in place but never resize them.
    TValueSeriesArray& GetHeadArray() { return FHeadData; }
    TValueSeriesArray& GetRiskArray() { return FRiskData; }
    const TValueSeriesArray& GetHeadArray() const { return FHeadData; }
    const TValueSeriesArray& GetRiskArray() const { return FRiskData; }

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);

    void Process(ObjectInspector& inspector);

    static const PropertyTable& Properties();

private:
    std::int32_t FPumpStep = 0;
    TValueSeriesArray FHeadData;  // x hours since pumping began, y drawdown (m)
    TValueSeriesArray FRiskData;  // x hours, y sustainability risk (%)
};
