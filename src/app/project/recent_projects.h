#pragma once
// The recent project files: at most MaxItems entries, most recent first, kept
// in the user's settings store under RegistryPath ("Software\Karvelin" maps to
// the native store of organisation "Karvelin") as values "MRU1", "MRU2", ...,
// and shown in the application menu's extra pane, written back whenever
// the list changes and at the end. Entries are file paths on a
// file system that tells letter case apart: two entries are the same file when
// their canonical paths are equal, letter case included.

#include "platform/ribbon/ribbon.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>

class TpelDevExpressMRU : public QObject {
    Q_OBJECT
public:
    explicit TpelDevExpressMRU(QObject* owner = nullptr);
    // Writes the list back (the store's own end-of-life write).
    ~TpelDevExpressMRU() override;

    std::uint32_t MaxItems() const { return FMaxItems; }
    void SetMaxItems(std::uint64_t value);
    bool ShowFullPath() const { return FShowFullPath; }
    void SetShowFullPath(bool value);
    QString RegistryPath() const { return FRegistryPath; }
    void SetRegistryPath(const QString& value);
    ribbon::ExtraPane* ParentMenuItem() const { return FParentMenuItem; }
    void SetParentMenuItem(ribbon::ExtraPane* menu);

    void AddItem(const QString& fileName);
    bool RemoveItem(const QString& fileName);
    QString GetItem(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    const QStringList& Items() const { return FItems; }

    void LoadFromRegistry();
    void SaveToRegistry();
    void MenuRebuild();
    void MenuClear();

    // True when two names denote the same file (canonical paths, letter case kept).
    static bool SameFile(const QString& a, const QString& b);

private:
    int indexOf(const QString& fileName) const;
    // After the list changed: the menu rebuilt and the store written.
    void Changed();

    QStringList FItems;
    std::uint32_t FMaxItems = 4;
    bool FShowFullPath = true;
    QString FRegistryPath;
    QPointer<ribbon::ExtraPane> FParentMenuItem;
};
