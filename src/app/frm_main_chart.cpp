// The main window's chart reset, where every chart of the program starts.
#include "app/frm_main.h"

#include "platform/chart/chart_view.h"

void TfrmMain::ChartReset()
{
    // The reusable objects live for the whole run: they leave the chart
    // before it frees everything else attached to it.
    for (chart::Series* series : {static_cast<chart::Series*>(FLineSeries.get()),
                                  static_cast<chart::Series*>(FBarSeries.get()),
                                  static_cast<chart::Series*>(FFitSeries.get())})
        if (series && series->parentChart())
            series->parentChart()->detach(*series);
    for (chart::BandTool* band : {FLowExceed.get(), FLowWarning.get(), FMidComply.get(), FTopExceed.get(),
                                  FTopWarning.get()})
        if (band && band->parentChart())
            band->parentChart()->detach(*band);
    Chart->reset();
}
