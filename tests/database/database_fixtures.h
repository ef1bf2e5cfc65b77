#pragma once
// Shared fixtures of the database tests: a temporary folder, scripted
// dialogs that fail the test on any unexpected prompt, and small workbooks
// and databases written by the tests themselves.

#include "database/dm_main.h"
#include "database/schema.h"
#include "platform/db/connection.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/workbook/workbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline std::unique_ptr<platform::ScriptedDialogs> MakeScriptedDialogs()
{
    return std::make_unique<platform::ScriptedDialogs>([](const std::string& failure) { ADD_FAILURE() << failure; });
}

struct Sheet {
    QString name;
    std::vector<workbook::SheetColumn> columns;
    std::vector<QVariantList> rows;
};

inline void WriteWorkbook(const QString& path, const std::vector<Sheet>& sheets)
{
    workbook::Writer writer(path);
    for (const Sheet& sheet : sheets) {
        writer.addSheet(sheet.name, sheet.columns);
        for (const QVariantList& row : sheet.rows)
            writer.addRow(row);
    }
    writer.close();
}

// A reference database with the five tables as declared, optionally
// leaving out one column of one table.
inline void WriteReferenceDatabase(const QString& path, const std::string& dropTable = {},
                                   const std::string& dropColumn = {})
{
    db::CreateDatabaseFile(path);
    db::Connection c;
    c.open(path);
    for (schema::ReferenceTable table : schema::ReferenceTables()) {
        if (table.table == dropTable)
            std::erase_if(table.fields, [&](const schema::Field& f) { return f.name == dropColumn; });
        c.exec(QString::fromStdString(schema::ReferenceCreateStatement(table)));
    }
}

// A monitoring database with all fourteen tables, empty, except the tables left out.
inline void WriteMonitoringDatabase(const QString& path, const std::string& leaveOut = {})
{
    db::CreateDatabaseFile(path);
    db::Connection c;
    c.open(path);
    for (const schema::MonitoringTable& table : schema::MonitoringTables())
        if (table.name != leaveOut)
            c.exec(QString::fromStdString(schema::CreateStatement(table)));
}
