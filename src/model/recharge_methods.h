#pragma once
// Recharge estimators that hang under a unit: the chloride mass balance and
// the deuterium relation (single values), and the EARTH, SVF and CRD methods,
// which simulate a water level month by month from rainfall so that the user
// can calibrate against the observed levels.

#include "model/method_kinds.h"
#include "model/object_base.h"
#include "model/series.h"

#include <cstdint>

class TObjectChloride : public TObjectBase {
public:
    double SeaDist = 0;
    double CalcCL = 0;
    double RainCL = 0;
    double BoreCL = 0;
    double RechCL = 0;

    // Rain chloride estimated from the distance to the sea; 0 when the
    // distance is 0 or less, where the estimate has no value.
    void CalcRainCL();
    void CalcRecharge();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();
};

class TObjectIsotope : public TObjectBase {
public:
    double MAP = 0;
    double Diff2H = 0;
    double RechISO = 0;

    void CalcRecharge();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();
};

// What the three water-level methods share: the rainfall, observed level and
// fitted level series. The accessors hand out the object's own storage; only
// the size setters and CalcRecharge change lengths.
class TWaterLevelMethod : public TObjectBase {
public:
    std::int32_t RainSize = 0;
    std::int32_t LevelSize = 0;

    // Resizes rainfall and fit (entries kept, new ones zero); negative counts as 0.
    void SetRainSize(std::int32_t ASize);
    void SetLevelSize(std::int32_t ASize);

    TTimeSeriesArray& GetRainArray() { return FRainData; }
    TTimeSeriesArray& GetLevelArray() { return FLevelData; }
    TTimeSeriesArray& GetFitArray() { return FFitData; }
    const TTimeSeriesArray& GetRainArray() const { return FRainData; }
    const TTimeSeriesArray& GetLevelArray() const { return FLevelData; }
    const TTimeSeriesArray& GetFitArray() const { return FFitData; }

protected:
    void writeSeries(StreamWriter& stream) const;
    void readSeries(StreamReader& stream);
    // The first observed level, or 0 when none was observed (the fit then
    // shows the simulated change from the start).
    double firstLevel() const;
    // Stores a computed fit; a fit that overflowed is dropped. True when stored.
    bool storeFit(TTimeSeriesArray& fit);

    TTimeSeriesArray FRainData;
    TTimeSeriesArray FLevelData;
    TTimeSeriesArray FFitData;
};

class TObjectEarth : public TWaterLevelMethod {
public:
    double RechERH = 0;
    double Resistance = 0;
    double SYield = 0;

    void CalcRecharge();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    // Recalculates first, so the page shows current results.
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();
};

class TObjectSVF : public TWaterLevelMethod {
public:
    double Area = 0;  // copied from the parent unit; not stored
    double RechSVF = 0;
    double SYield = 0;
    double Inflow = 0;
    double Outflow = 0;

    void CalcRecharge();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    // Recalculates first, so the page shows current results.
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();
};

class TObjectCRD : public TWaterLevelMethod {
public:
    double MAP = 0;   // copied from the parent unit; not stored
    double Area = 0;  // copied from the parent unit; not stored
    double RechCRD = 0;
    double Fraction = 0;
    double Cutoff = 0;
    double SYield = 0;
    double Inflow = 0;
    double Outflow = 0;

    void CalcRecharge();

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);
    // Recalculates first, so the page shows current results.
    void Process(ObjectInspector& inspector);
    static const PropertyTable& Properties();
};

// Each method's row of the method operations (model/method_kinds.h).
extern const MethodOperations kChlorideMethod;
extern const MethodOperations kIsotopeMethod;
extern const MethodOperations kEarthMethod;
extern const MethodOperations kSVFMethod;
extern const MethodOperations kCRDMethod;
