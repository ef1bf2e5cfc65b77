#pragma once
// Access files for the tests: the real ones kept under tests/fixtures/access,
// the reader program the build puts beside the executable, and a stand-in
// reader (a shell script) that answers with tables the test writes, for
// what no real file here holds: the monitoring tables.

#include "access_reader/access_wire.h"
#include "database/access_book.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

inline QString AccessFixture(const QString& name)
{
    return QStringLiteral(KARVELIN_TEST_FIXTURES "/access/") + name;
}

inline AccessReaderSettings RealAccessReader()
{
    AccessReaderSettings settings;
    settings.program = qEnvironmentVariable("KARVELIN_BIN_DIR") + QStringLiteral("/karvelin-access-reader");
    return settings;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that is an Access database by its first bytes; the stand-in reader
// ignores the rest.
inline void WriteAccessLookalike(const QString& path)
{
    QByteArray bytes(4096, '\0');
    bytes[1] = 1;
    bytes.replace(4, 15, "Standard Jet DB");
    WriteBytes(path, bytes);
}

struct FakeTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<access_wire::Value>> rows;
};

// Writes a reader into folder that sends these tables' catalog, then each
// table asked for; returns its path. Uses sh, head, od and cat only.
inline QString WriteFakeAccessReader(const QString& folder, const std::vector<FakeTable>& tables)
{
    std::vector<access_wire::Table> catalog;
    for (size_t t = 0; t < tables.size(); ++t) {
        access_wire::Table table{tables[t].name, static_cast<std::uint32_t>(tables[t].rows.size()), {}};
        for (const std::string& column : tables[t].columns)
            table.columns.push_back({column, "Text"});
        catalog.push_back(table);
        std::string frames;
        for (const auto& row : tables[t].rows)
            frames += access_wire::RowFrame(row);
        frames += access_wire::TableEndFrame();
        WriteBytes(folder + QStringLiteral("/table%1.bin").arg(t), QByteArray::fromStdString(frames));
    }
    WriteBytes(folder + QStringLiteral("/catalog.bin"), QByteArray::fromStdString(access_wire::CatalogFrame(catalog)));
    const QString script = folder + QStringLiteral("/fake-reader");
    WriteBytes(script, QStringLiteral("#!/bin/sh\n"
                                      "dir=\"%1\"\n"
                                      "cat \"$dir/catalog.bin\"\n"
                                      "while :; do\n"
                                      "  index=$(head -c 5 | od -An -tu1 | tr -s ' ' '\\n' | sed -n 3p)\n"
                                      "  [ -n \"$index\" ] || exit 0\n"
                                      "  cat \"$dir/table$index.bin\"\n"
                                      "done\n")
                           .arg(folder)
                           .toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    return script;
}

inline access_wire::Value Number(double n) { return {access_wire::ValueKind::Number, n, {}}; }
inline access_wire::Value Date(double dayCount) { return {access_wire::ValueKind::Date, dayCount, {}}; }
inline access_wire::Value Text(const std::string& text) { return {access_wire::ValueKind::Text, 0, text}; }
inline access_wire::Value Null() { return {}; }
