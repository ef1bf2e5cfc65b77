#include "model/fuzzy_tables.h"

#include "model/properties.h"

#include <charconv>
#include <stdexcept>

MemoryRuleTable::MemoryRuleTable(std::vector<std::string> fieldNames, std::vector<std::vector<std::string>> rows)
    : m_fieldNames(std::move(fieldNames)), m_rows(std::move(rows))
{
    for (const auto& row : m_rows) {
        if (row.size() != m_fieldNames.size())
            throw std::invalid_argument("rule row with the wrong number of fields");
    }
}

std::string MemoryRuleTable::fieldName(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw std::out_of_range("rule table has no field " + std::to_string(field));
    return m_fieldNames[static_cast<std::size_t>(field)];
}

const std::string& MemoryRuleTable::cell(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        throw std::out_of_range("rule table has no cell " + std::to_string(row) + ", " + std::to_string(field));
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
}

std::string MemoryRuleTable::text(int row, int field) const { return cell(row, field); }

double MemoryRuleTable::number(int row, int field) const
{
    const std::string& s = cell(row, field);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        throw std::invalid_argument("\"" + s + "\" is not a valid floating point value");
    return value;
}

FuzzyInputRow* MemoryInputTable::find(int id)
{
    for (FuzzyInputRow& row : m_rows) {
        if (row.ID == id)
            return &row;
    }
    return nullptr;
}

bool MemoryInputTable::selectRow(int id)
{
    m_current = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].ID == id) {
            m_current = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

const FuzzyInputRow& MemoryInputTable::current() const
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_rows.size())
        throw std::logic_error("no input row selected");
    return m_rows[static_cast<std::size_t>(m_current)];
}

double MemoryInputTable::number(std::string_view field) const
{
    const FuzzyInputRow& row = current();
    if (SameTextIgnoringCase(field, "X0"))
        return row.X0;
    if (SameTextIgnoringCase(field, "X1"))
        return row.X1;
    if (SameTextIgnoringCase(field, "Favourable"))
        return row.Favourable;
    if (SameTextIgnoringCase(field, "Unfavourable"))
        return row.Unfavourable;
    if (SameTextIgnoringCase(field, "ID"))
        return row.ID;
    throw std::invalid_argument("SusInputs: Field '" + std::string(field) + "' not found");
}

std::string MemoryInputTable::text(std::string_view field) const
{
    const FuzzyInputRow& row = current();
    if (SameTextIgnoringCase(field, "Func"))
        return row.Func;
    if (SameTextIgnoringCase(field, "Input"))
        return row.Input;
    if (SameTextIgnoringCase(field, "Desc"))
        return row.Desc;
    throw std::invalid_argument("SusInputs: Field '" + std::string(field) + "' not found");
}
