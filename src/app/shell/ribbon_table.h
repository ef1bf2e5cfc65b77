#pragma once
// The one table of the main window's commands: every ribbon tab, group and
// item, the application menu, the context menus and the page toolbars, each
// with the window's handler once its workflow exists (none: present, disabled).

#include "platform/ribbon/ribbon_item.h"

#include <vector>

class TfrmMain;

struct RibbonRow {
    ribbon::ItemSpec spec;
    void (TfrmMain::*handler)() = nullptr;
};

const std::vector<RibbonRow>& RibbonTable();

// The ribbon tabs in order; the first cannot be hidden.
inline constexpr const char* kTabSpatial = "Spatial";
inline constexpr const char* kTabMonitoring = "Monitoring";
inline constexpr const char* kTabAquifer = "Aquifer Yield";
inline constexpr const char* kTabWellField = "Well Field";
inline constexpr const char* kTabOptions = "Options";
