#pragma once
// The properties store: the option values of the ribbon items marked as
// stored, read from "Props.ini" when the window is created and written back
// whenever one of them changes. Each value is a group named after its
// component with one key for its property ("Checked", "Value", "ItemIndex",
// "ColorValue"); a missing, unreadable or out-of-range value keeps the default.

#include "app/shell/settings_files.h"

#include <QString>
#include <QStringList>

namespace ribbon {
class Ribbon;
}

class OptionStore {
public:
    OptionStore(ribbon::Ribbon& ribbon, SettingsFiles files, QString fileName);

    QStringList StoredKeys() const;
    void Restore();
    // Written to SettingsFiles' write path; false when the file cannot be written.
    bool Save() const;
    bool Restoring() const { return restoring_; }

private:
    ribbon::Ribbon& ribbon_;
    SettingsFiles files_;
    QString fileName_;
    bool restoring_ = false;
};
