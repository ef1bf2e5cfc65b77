#pragma once
// What the fuzzy risk rating needs of its two reference tables, so that it
// runs without a database: the rule table ("SusRules") read row by row in
// stored order with fields by position, and the input table ("SusInputs")
// read one row at a time by its ID with fields by name. The database layer
// implements these over its tables; the in-memory forms below serve the
// well-field run, which keeps its input rows in memory, and the tests.

#include <string>
#include <string_view>
#include <vector>

class FuzzyRuleTable {
public:
    virtual ~FuzzyRuleTable() = default;
    virtual int recordCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual std::string fieldName(int field) const = 0;
    // Valid until the next call on the table.
    virtual std::string_view text(int row, int field) const = 0;
    // Throws when the field holds no number.
    virtual double number(int row, int field) const = 0;
    // A table that keeps its rows ready may hand out a row's cells as the
    // rating loads them ("Favourable" 1, "Unfavourable" 0, any other text as
    // its number), fieldCount() of them; null means read the cells one by one.
    virtual const double* loadedRow(int /*row*/) const { return nullptr; }
};

class FuzzyInputTable {
public:
    virtual ~FuzzyInputTable() = default;
    // Makes the row whose ID is id the current one; false when there is none.
    virtual bool selectRow(int id) = 0;
    // Fields of the current row by name (letter case ignored); throw when the
    // table has no such field.
    virtual double number(std::string_view field) const = 0;
    virtual std::string text(std::string_view field) const = 0;
};

// Rules held as text cells; numbers are parsed (C locale) once, when the
// table is made, because a well-field run rates hundreds of thousands of times.
class MemoryRuleTable : public FuzzyRuleTable {
public:
    MemoryRuleTable(std::vector<std::string> fieldNames, std::vector<std::vector<std::string>> rows);

    int recordCount() const override { return static_cast<int>(m_rows.size()); }
    int fieldCount() const override { return static_cast<int>(m_fieldNames.size()); }
    std::string fieldName(int field) const override;
    std::string_view text(int row, int field) const override;
    double number(int row, int field) const override;
    const double* loadedRow(int row) const override;

private:
    struct Cell {
        std::string text;
        bool isNumber = false;
        double number = 0;
    };
    const Cell& cell(int row, int field) const;
    std::vector<std::string> m_fieldNames;
    std::vector<std::vector<Cell>> m_rows;
    // Per row its loaded cells, or empty when a cell is neither word nor
    // number (the rating then reads it and fails on it).
    std::vector<std::vector<double>> m_loaded;
};

struct FuzzyInputRow {
    int ID = 0;
    std::string Input;
    std::string Desc;
    double X0 = 0;
    double X1 = 0;
    double Favourable = 0;
    double Unfavourable = 0;
    std::string Func;
};

class MemoryInputTable : public FuzzyInputTable {
public:
    MemoryInputTable() = default;
    explicit MemoryInputTable(std::vector<FuzzyInputRow> rows) : m_rows(std::move(rows)) {}

    // The row with that ID, or null.
    FuzzyInputRow* find(int id);
    std::vector<FuzzyInputRow>& rows() { return m_rows; }

    bool selectRow(int id) override;
    double number(std::string_view field) const override;
    std::string text(std::string_view field) const override;

private:
    const FuzzyInputRow& current() const;
    std::vector<FuzzyInputRow> m_rows;
    int m_current = -1;
};
