#pragma once
// Where the settings kept beside the program are read and written: beside the
// program when its folder is writable, else in the user's config folder (a copy
// written there is read back in preference to the program folder's).

#include <QString>

class SettingsFiles {
public:
    SettingsFiles(QString programFolder, QString userFolder);

    // The user's config folder for Karvelin's settings.
    static QString DefaultUserFolder();

    QString ReadPath(const QString& fileName) const;
    QString WritePath(const QString& fileName) const;
    bool ProgramFolderWritable() const;
    const QString& ProgramFolder() const { return programFolder_; }

private:
    QString programFolder_;
    QString userFolder_;
};

// The tab flag of the INI file named after the executable: an integer
// (decimal, or hexadecimal after "0x"); 0 hides the tab, any other integer,
// a missing key or a value that is not an integer shows it.
bool TabFlagShows(const QString& value, bool present);

struct TabVisibility {
    bool Monitoring = true;
    bool Aquifer = true;
    bool WellField = true;
    bool Options = true;
};
TabVisibility ReadTabVisibility(const QString& iniPath);
