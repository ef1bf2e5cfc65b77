#pragma once
// A well field: the boreholes pumped together, the length of the pumping
// steps, the limits of the risk inputs and the risk thresholds.

#include "model/object_base.h"

class TObjectWellfield : public TObjectBase {
public:
    std::int32_t PumpSteps = 1;
    double PumpHours = 24;
    double DrawdownF = 0.136;
    double DrawdownU = 0.9;
    double BlowYieldF = 30;
    double BlowYieldU = 3;
    double PumpingF = 0.15;
    double PumpingU = 0.9;
    double AquiferF = 0.15;
    double AquiferU = 0.0001;
    double RechargeF = 35;
    double RechargeU = 1;
    double AbsHigh = -1;
    double RecHigh = -1;
    double RecLow = -1;
    double AbsLow = -1;

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);

    void Process(ObjectInspector& inspector);

    static const PropertyTable& Properties();
};
