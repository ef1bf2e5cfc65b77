// Inspector pages of the recharge and baseflow methods. The edit handler
// finds result rows again by these captions after a recalculation.
#include "model/baseflow_methods.h"
#include "model/page_rows.h"
#include "model/recharge_methods.h"

using namespace page;

namespace {
// Associates, then adds the caption and the name under it; returns the caption's handle.
int Begin(ObjectInspector& inspector, TObjectBase& object, const char* caption)
{
    // The object is associated before its first row is added, and every page in this file keeps
    // that order.
    inspector.Associate(object);
    // AddRow returns the new row's handle, and the caller passes that handle as the parent so the
    // name and the later rows sit under this caption.
    const int top = inspector.AddRow(Caption(caption));
    inspector.AddRow(Name(top));
    return top;
}

// Captions used by several pages are kept here so that every page spells them the same way.
const char* const kRecharge = "Recharge (%)";
const char* const kSpecificYield = "Specific Yield";
const char* const kInflow = "Inflow (m\xC2\xB3/d)";
const char* const kOutflow = "Outflow (m\xC2\xB3/d)";
const char* const kBaseflow = "Baseflow (Mm\xC2\xB3/a)";
} // namespace

// No calculation runs first, so CalcCL and RechCL show whatever values the object already holds.
void TObjectChloride::Process(ObjectInspector& inspector)
{
    const int top = Begin(inspector, *this, "Chloride Method");
    inspector.AddRow(Input("Distance to Sea (km))", top, "SeaDist").Range(0, 10000).Step(100));
    inspector.AddRow(Result("Estimated Rain Cl (mg/l)", top, "CalcCL"));
    inspector.AddRow(Input("Rainfall Cl (mg/l)", top, "RainCL").Range(0, 1000).Step(0.1));
    inspector.AddRow(Input("Borehole Cl (mg/l)", top, "BoreCL").Range(0, 10000));
    inspector.AddRow(Result(kRecharge, top, "RechCL"));
}

void TObjectEarth::Process(ObjectInspector& inspector)
{
    // Recalculates before any row is built so the page shows current values; on this page the
    // recharge row is an editable input, not a result.
    CalcRecharge();
    const int top = Begin(inspector, *this, "EARTH Method");
    inspector.AddRow(Input(kRecharge, top, "RechERH").Range(0.1, 100).Step(0.1));
    inspector.AddRow(Input("Resistance", top, "Resistance").Range(1, 10000).Step(1));
    // The specific-yield step of 0.0001 equals its minimum, so the smallest value it accepts is
    // one step.
    inspector.AddRow(Input(kSpecificYield, top, "SYield").Range(0.0001, 1).Step(0.0001));
}

void TObjectSVF::Process(ObjectInspector& inspector)
{
    // As on the EARTH page, the recharge is recalculated first and stays editable.
    CalcRecharge();
    const int top = Begin(inspector, *this, "SVF Method");
    inspector.AddRow(Input(kRecharge, top, "RechSVF").Range(0.1, 100).Step(0.1));
    inspector.AddRow(Input(kSpecificYield, top, "SYield").Range(0.0001, 1).Step(0.0001));
    inspector.AddRow(Input(kInflow, top, "Inflow").Range(0, 86400).Step(10));
    inspector.AddRow(Input(kOutflow, top, "Outflow").Range(0, 86400).Step(10));
}

void TObjectCRD::Process(ObjectInspector& inspector)
{
    CalcRecharge();
    const int top = Begin(inspector, *this, "CRD Method");
    // Here RechCRD is read-only, unlike the recharge rows on the EARTH and SVF pages.
    inspector.AddRow(Result(kRecharge, top, "RechCRD"));
    inspector.AddRow(Input("Fraction", top, "Fraction").Range(0.01, 1).Step(0.01));
    inspector.AddRow(Input("Cutoff (mm/a)", top, "Cutoff").Range(1, 1000).Step(1));
    inspector.AddRow(Input(kSpecificYield, top, "SYield").Range(0.0001, 1).Step(0.0001));
    inspector.AddRow(Input(kInflow, top, "Inflow").Range(0, 86400).Step(10));
    inspector.AddRow(Input(kOutflow, top, "Outflow").Range(0, 86400).Step(10));
}

void TObjectIsotope::Process(ObjectInspector& inspector)
{
    // As with Chloride, nothing is recalculated before the rows are built.
    const int top = Begin(inspector, *this, "Isotope Method");
    inspector.AddRow(Input("\xC2\xB2H Difference from MWL", top, "Diff2H").Range(0, 1000).Step(0.1));
    inspector.AddRow(Result(kRecharge, top, "RechISO"));
}

void TObjectHerold::Process(ObjectInspector& inspector)
{
    // CalcBaseflow runs first, so GroundQ shows a value that matches the current inputs.
    CalcBaseflow();
    const int top = Begin(inspector, *this, "Herold Method");
    inspector.AddRow(Input("PG (%)", top, "PG").Range(0, 10).Step(0.1));
    inspector.AddRow(Input("QGMax", top, "QGmax").Range(0, 10).Step(0.1));
    inspector.AddRow(Input("Decay", top, "Decay").Range(0, 1).Step(0.01));
    inspector.AddRow(Result(kBaseflow, top, "GroundQ"));
}

void TObjectBalance::Process(ObjectInspector& inspector)
{
    // GroundQ is shown as it is held; no calculation runs while this page is built.
    const int top = Begin(inspector, *this, "Mass Balance Method");
    inspector.AddRow(Input("River (mg/l)", top, "RiverC").Range(0, 10000));
    inspector.AddRow(Input("Runoff (mg/l)", top, "RunoffC").Range(0, 10000));
    inspector.AddRow(Input("Groundwater (mg/l)", top, "GroundC").Range(0, 10000));
    inspector.AddRow(Input("River Flow (Mm\xC2\xB3/a)", top, "TotalQ").Range(0, 10000));
    inspector.AddRow(Result(kBaseflow, top, "GroundQ"));
}
