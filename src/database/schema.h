#pragma once
// The declared fields of the five reference tables and the schema of the
// fourteen monitoring tables, as plain data (standard library only), so the
// data module, the import and the tool that builds the bundled database all
// read one definition.

#include <string>
#include <vector>

namespace schema {

enum class FieldType { Text, Float, Integer, Date };

struct Field {
    std::string name;
    FieldType type;
    int size = 0; // characters, for Text
};

struct ReferenceTable {
    std::string component;  // "tblStandard"
    std::string dataSource; // "srcStandard"
    std::string table;      // "Standard"
    std::string indexField; // "" when none
    std::vector<Field> fields;
};

struct MonitoringTable {
    std::string name;       // "Site Info"
    std::string component;  // "tblSiteInfo"
    std::string dataSource; // "srcSiteInfo"
    bool staticCursor = false;
    std::vector<Field> fields; // "Time Chemistry": the eight fixed columns
};

// "Standard", "WR_Rain", "WR_Flow", "SusInputs", "SusRules", in that order.
const std::vector<ReferenceTable>& ReferenceTables();

// The fourteen tables in the data module's order (also the order in which
// they are opened and in which workbook sheets are copied).
const std::vector<MonitoringTable>& MonitoringTables();
// The same names in the order the CREATE statements run.
const std::vector<std::string>& CreationOrder();
const MonitoringTable* FindMonitoringTable(const std::string& name);

// "[SiteName] TEXT(50) COLLATE NOCASE", "[pH] FLOAT", "[DateTimeMeas] DATE", "[ID] INTEGER".
std::string ColumnDefinition(const Field& field);
// The CREATE statement of a monitoring table; for "Time Chemistry" with the
// columns the chemistry rule adds for chemFields.
std::string CreateStatement(const MonitoringTable& table, const std::vector<std::string>& chemFields = {});
// The parameters of chemFields that become chemistry columns: those that
// match none of the fixed columns, comparing letters A to Z without case.
std::vector<std::string> ChemistryColumns(const std::vector<std::string>& chemFields);
std::string ReferenceCreateStatement(const ReferenceTable& table);

// Whether the table has SiteName and DateTimeMeas.
bool IsDated(const MonitoringTable& table);
// Indexes on ([SiteName], [DateTimeMeas]) of every dated monitoring table.
std::vector<std::string> MonitoringIndexStatements();
// Indexes on the lookup columns of the reference tables.
std::vector<std::string> ReferenceIndexStatements();

// ASCII letters without case; other characters as they are.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);

} // namespace schema
