#include "app/project/recent_projects.h"

#include "platform/ribbon/ribbon.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <map>
#include <memory>

namespace {

QString canonicalPath(const QString& name)
{
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// "Software\Org\Group..." under the current user: the organisation's native
// store, with the rest of the path as the group. Null for an empty path.
std::unique_ptr<QSettings> openKey(const QString& registryPath)
{
    QStringList parts = registryPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return nullptr;
    const QString organisation = parts.takeFirst();
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation);
    if (!parts.isEmpty())
        settings->beginGroup(parts.join(QLatin1Char('/')));
    return settings;
}

QString valueName(int position) { return QStringLiteral("MRU%1").arg(position); }

const QRegularExpression& NumberedValue()
{
    static const QRegularExpression pattern(QStringLiteral("^MRU([1-9][0-9]{0,9})$"));
    return pattern;
}

} // namespace

TpelDevExpressMRU::TpelDevExpressMRU(QObject* owner) : QObject(owner) {}

TpelDevExpressMRU::~TpelDevExpressMRU() { SaveToRegistry(); }

bool TpelDevExpressMRU::SameFile(const QString& a, const QString& b)
{
    return a == b || canonicalPath(a) == canonicalPath(b);
}

int TpelDevExpressMRU::indexOf(const QString& fileName) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (SameFile(FItems[i], fileName))
            return i;
    return -1;
}

void TpelDevExpressMRU::SetMaxItems(std::uint64_t value)
{
    if (value == FMaxItems)
        return;
    if (value == 0) {
        FMaxItems = 1;
        return;
    }
    if (value >= (std::uint64_t(1) << 31)) {
        FMaxItems = 2147483646u;
        return;
    }
    FMaxItems = static_cast<std::uint32_t>(value);
    bool changed = false;
    while (static_cast<std::uint64_t>(FItems.size()) > FMaxItems) {
        FItems.removeLast();
        changed = true;
    }
    if (changed)
        Changed();
}

void TpelDevExpressMRU::SetShowFullPath(bool value)
{
    if (value == FShowFullPath)
        return;
    FShowFullPath = value;
    MenuRebuild();
}

void TpelDevExpressMRU::SetRegistryPath(const QString& value)
{
    if (value == FRegistryPath)
        return;
    FRegistryPath = value;
    LoadFromRegistry();
}

void TpelDevExpressMRU::SetParentMenuItem(ribbon::ExtraPane* menu)
{
    if (menu == FParentMenuItem)
        return;
    MenuClear();
    FParentMenuItem = menu;
    MenuRebuild();
}

void TpelDevExpressMRU::AddItem(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const int existing = indexOf(fileName);
    if (existing >= 0)
        FItems.removeAt(existing);
    FItems.prepend(fileName);
    while (static_cast<std::uint64_t>(FItems.size()) > FMaxItems)
        FItems.removeAt(static_cast<int>(FMaxItems));
    Changed();
}

bool TpelDevExpressMRU::RemoveItem(const QString& fileName)
{
    const int existing = indexOf(fileName);
    if (existing < 0)
        return false;
    FItems.removeAt(existing);
    Changed();
    return true;
}

QString TpelDevExpressMRU::GetItem(int index) const
{
    return index >= 0 && index < FItems.size() ? FItems[index] : QString();
}

void TpelDevExpressMRU::LoadFromRegistry()
{
    auto key = openKey(FRegistryPath);
    // A key that does not exist leaves the list as it is.
    if (!key || key->childKeys().isEmpty())
        return;
    // The values "MRU" n for n from 1 to MaxItems, in number order; walking
    // the names present keeps a huge MaxItems from costing anything.
    std::map<std::uint64_t, QString> found;
    for (const QString& name : key->childKeys()) {
        const auto match = NumberedValue().match(name);
        if (!match.hasMatch())
            continue;
        const std::uint64_t n = match.captured(1).toULongLong();
        if (n <= FMaxItems)
            found.emplace(n, key->value(name).toString());
    }
    // A list written by hand or by an older run may name one file twice
    // (under two spellings, or a stale value beside the list): it shows once.
    FItems.clear();
    for (const auto& [n, text] : found)
        if (indexOf(text) < 0)
            FItems.append(text);
    MenuRebuild();
}

void TpelDevExpressMRU::SaveToRegistry()
{
    auto key = openKey(FRegistryPath);
    if (!key)
        return;
    // Every numbered value goes, also those after a gap, so no stale entry
    // stays beside the list written.
    for (const QString& name : key->childKeys())
        if (NumberedValue().match(name).hasMatch())
            key->remove(name);
    for (int i = 0; i < FItems.size(); ++i)
        key->setValue(valueName(i + 1), FItems[i]);
    key->sync();
}

void TpelDevExpressMRU::Changed()
{
    MenuRebuild();
    // Written at once, not only at the end: a run that is killed or another
    // copy's start still finds the projects of this one (and start-up
    // completes what a killed save left beside them).
    SaveToRegistry();
}

void TpelDevExpressMRU::MenuClear()
{
    if (FParentMenuItem)
        FParentMenuItem->clear();
}

void TpelDevExpressMRU::MenuRebuild()
{
    if (!FParentMenuItem)
        return;
    MenuClear();
    for (const QString& entry : FItems) {
        QString text = FShowFullPath ? entry : QFileInfo(entry).fileName();
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        FParentMenuItem->addItem(text);
    }
}
