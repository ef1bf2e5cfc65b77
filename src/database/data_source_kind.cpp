/*
 * Tells a file's kind from its first bytes alone, in a fixed order: the two workbook prefixes,
 * then the SQLite header, then the Access header check; a file that cannot be opened, is empty or
 * matches none of these is Unknown, with the reason written only when the caller asked for it.
 */
#include "database/data_source_kind.h"

#include "access_reader/jet_header.h"

#include <QFile>

DataSourceKind DataSourceKindOf(const QString& path, QString* reason)
{
    QFile file(path);
    const auto unknown = [&](const QString& why) {
        if (reason)
            *reason = why;
        return DataSourceKind::Unknown;
    };
    if (!file.open(QIODevice::ReadOnly))
        return unknown(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    if (file.size() == 0)
        return unknown(QStringLiteral("%1 is empty (0 bytes): there is nothing in it to connect").arg(path));
    // A file shorter than 32 bytes gives a shorter head, and its real size is what the Access
    // check is given.
    const QByteArray head = file.read(32);
    if (head.startsWith("PK\x03\x04") || head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return DataSourceKind::Workbook;
    // The length 16 keeps the trailing NUL in the compared prefix; a plain literal would stop
    // before it.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return DataSourceKind::Database;
    if (jet_header::LooksLikeAccess(reinterpret_cast<const unsigned char*>(head.constData()),
                                    static_cast<std::size_t>(head.size())))
        return DataSourceKind::Access;
    return unknown(QStringLiteral("%1 is not a workbook (.xlsx, .xls), an Access database (.mdb, .accdb) or a "
                                  "database of this program (.sqlite)")
                       .arg(path));
}
