#pragma once
// A unit: the area (a quaternary catchment or an integrated unit of analysis)
// for which recharge, baseflow, aquifer yield and the reserve are worked out.
// Every value starts 0 or empty; the creating command or the record fills it.

#include "model/aaym.h"
#include "model/object_base.h"

#include <memory>
#include <string>

// The value a "Default"/"GRA2"/"Calculated" selector picks: "Default" and
// "GRA2" take their own, anything else the calculated one.
inline double SelectedValue(const std::string& selection, double byDefault, double gra2, double calculated)
{
    if (selection == "Default")
        return byDefault;
    if (selection == "GRA2")
        return gra2;
    return calculated;
}

class TObjectUnit : public TObjectBase {
public:
    TObjectUnit();

    ShapeRef Shape;  // the unit's polygon in "[UNIT]"; not owned, not stored
    std::string WKT;
    std::string Zone;
    std::string Quat;
    double Scale = 0;
    double Area = 0;
    double Level = 0;
    double DSL = 0;
    std::string SYieldSel;
    double SYieldDef = 0;
    double SYieldGRA = 0;
    double SYieldCal = 0;
    double ExistingUse = 0;
    double FirmYield = 0;
    double NormalYield = 0;
    std::string RechargeSel;
    double RechargeDef = 0;
    double RechargeGRA = 0;
    double RechargeCal = 0;
    std::string RechargeThr;
    double RechargeLim = 0;
    double HydroMAP = 0;
    double HydroMAR = 0;
    double HydroMAE = 0;
    std::string BaseSelect;
    double BaseDefault = 0;
    double BaseHughes = 0;
    double BasePitman = 0;
    double BaseSchultz = 0;
    double BaseVTonder = 0;
    double BaseCalculate = 0;
    double BaseNoFlow = 0;
    std::string ET_Model;
    double ET_Extinct = 0;
    double ET_Riparian = 0;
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
    double RD_Pop = 0;
    double RD_BHN = 0;
    double RD_Dep = 0;
    double CalBHN = 0;
    double CalUSE = 0;
    double CalBFV = 0;
    double CalAAY = 0;
    double CalNEW = 0;
    double CalRDM = 0;
    double CalOLD = 0;
    double CalRES = 0;
    std::string AquiferType;
    std::string Indicator;
    std::string VostLevel;
    std::string ClassSLC;
    std::string ClassEIC;
    std::string ClassWQC;

    // The unit's own yield model, never null; the yield run fills it and the
    // record does not keep it.
    std::unique_ptr<TAAYM> FAAYM;
    TAAYM& AAYM() { return *FAAYM; }
    const TAAYM& AAYM() const { return *FAAYM; }

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);

    // Derives VostLevel, then builds the page; AUnit is the reserve unit text
    // that six captions end in.
    void Process(ObjectInspector& inspector, const std::string& AUnit);
    // VostLevel from AquiferType and Indicator.
    void CalcLevel();

    static const PropertyTable& Properties();
};
