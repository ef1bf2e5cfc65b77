#pragma once
// Baseflow estimators that hang under a unit: the Herold separation of a
// monthly river flow series and the chemical mass balance.

#include "model/method_kinds.h"
#include "model/object_base.h"
#include "model/series.h"

#include <cstdint>

class TObjectHerold : public TObjectBase {
public:
    double PG = 0;
    double QGmax = 0;
    double Decay = 0;
    double GroundQ = 0;
    std::int32_t FlowSize = 0;

    // Resizes flow and fit (entries kept, new ones zero); negative counts as 0.
    void SetFlowSize(std::int32_t ASize);
    TTimeSeriesArray& GetFlowArray() { return FFlowData; }
    TTimeSeriesArray& GetFitArray() { return FFitData; }
    const TTimeSeriesArray& GetFlowArray() const { return FFlowData; }
    const TTimeSeriesArray& GetFitArray() const { return FFitData; }

    void CalcBaseflow();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    // Recalculates first, so the page shows current results.
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();

private:
    TTimeSeriesArray FFlowData;
    TTimeSeriesArray FFitData;
};

class TObjectBalance : public TObjectBase {
public:
    double RiverC = 0;
    double RunoffC = 0;
    double GroundC = 0;
    double TotalQ = 0;
    double GroundQ = 0;

    void CalcBaseflow();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();
};

// Each method's row of the method operations (model/method_kinds.h).
extern const MethodOperations kHeroldMethod;
extern const MethodOperations kBalanceMethod;
