#pragma once
// The version reader. Linux executables carry no version block, so the running
// program's block is the table compiled in by the build; any other file has none.

#include <QString>

#include <string>
#include <vector>

struct VersionEntry {
    const char* key;
    const char* value;
};

// The running program's block (generated at build time).
const std::vector<VersionEntry>& ProgramVersionBlock();

class TFileVersion {
public:
    TFileVersion() = default;

    QString FileName() const { return FFileName; }
    // Empty means the running executable; loads that file's block afresh.
    void SetFileName(const QString& fileName);

    bool Empty() const { return FVerData == nullptr; }
    // Empty text without a block or for a key the block does not hold.
    QString VersionValue(const QString& key) const;

    QString OriginalFilename() const { return VersionValue(QStringLiteral("OriginalFilename")); }
    QString FileDescription() const { return VersionValue(QStringLiteral("FileDescription")); }
    QString FileVersion() const { return VersionValue(QStringLiteral("FileVersion")); }
    QString ProductName() const { return VersionValue(QStringLiteral("ProductName")); }
    QString InternalName() const { return VersionValue(QStringLiteral("InternalName")); }
    QString LegalCopyright() const { return VersionValue(QStringLiteral("LegalCopyright")); }
    QString LegalTrademarks() const { return VersionValue(QStringLiteral("LegalTrademarks")); }
    QString ProductVersion() const { return VersionValue(QStringLiteral("ProductVersion")); }
    QString CompanyName() const { return VersionValue(QStringLiteral("CompanyName")); }
    QString Comments() const { return VersionValue(QStringLiteral("Comments")); }

private:
    QString FFileName;
    const std::vector<VersionEntry>* FVerData = nullptr;
};
