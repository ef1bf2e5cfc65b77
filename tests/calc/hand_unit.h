#pragma once
// A unit small enough to work out by hand: one square kilometre, Sy 0.01
// (10,000 m3 move the level one metre), level 10 m, 1 m allowed, 10 % of
// 50 mm each month (5000 m3), no evapotranspiration; a target baseflow of
// 0.012 Mm3/a (1000 m3/month) from a flow of 2000 m3 a month: a firm yield
// of 1.7 l/s. Name, zone and catchment are the caller's.

#include "app/yield/calc/yield_run.h"
#include "model/object_unit.h"

inline void SetHandUnitValues(TObjectUnit& unit)
{
    unit.Scale = 1;
    unit.Area = 1;
    unit.Level = 10;
    unit.DSL = 1;
    unit.SYieldSel = "Default";
    unit.SYieldDef = 0.01;
    unit.ExistingUse = 0.5;
    unit.RechargeSel = "Default";
    unit.RechargeDef = 10;
    unit.RechargeLim = 0;
    unit.HydroMAP = 500;
    unit.BaseSelect = "Default";
    unit.BaseDefault = 0.012;
    unit.ET_Model = "Constant";
    unit.ET_Extinct = 1;
    unit.RD_Pop = 2000;
    unit.RD_BHN = 25;
    unit.RD_Dep = 40;
}

// A reference row of the year with every month at the value.
inline YieldRow Row(int year, double value)
{
    YieldRow row;
    row.YEAR = year;
    row.Values.fill(value);
    return row;
}
