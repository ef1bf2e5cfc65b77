#include "database/data_source_kind.h"

#include "access_reader/jet_header.h"

#include <QFile>

DataSourceKind DataSourceKindOf(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return DataSourceKind::Unknown;
    }
    const QByteArray head = file.read(32);
    if (head.startsWith("PK\x03\x04") || head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return DataSourceKind::Workbook;
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return DataSourceKind::Database;
    if (jet_header::LooksLikeAccess(reinterpret_cast<const unsigned char*>(head.constData()),
                                    static_cast<std::size_t>(head.size())))
        return DataSourceKind::Access;
    return DataSourceKind::Unknown;
}
