/*
 * Gives the fuzzy rating in-memory forms of its rule and input tables. MemoryRuleTable parses
 * every text cell once in its constructor into a Cell holding the text and, when the whole text
 * parses, its number; beside it sits a row of doubles that loadedRow hands out. After that, text,
 * number and loadedRow only look these up. MemoryInputTable keeps FuzzyInputRow values: selectRow
 * marks one as current by ID, and number and text read that row's fields by name without letter
 * case, so selectRow must succeed before either is called.
 */
#include "model/fuzzy_tables.h"

#include <charconv>
#include <stdexcept>

namespace {
// Field names compare without letter case, as the database does; ASCII is enough for them.
bool sameName(std::string_view a, std::string_view b)
{
    // Lengths must match first, because the loop indexes b at a's positions.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Adding 32 maps 'A'..'Z' onto 'a'..'z'; every other byte, including non-ASCII ones,
        // compares as it is.
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

MemoryRuleTable::MemoryRuleTable(std::vector<std::string> fieldNames, std::vector<std::vector<std::string>> rows)
    : m_fieldNames(std::move(fieldNames))
{
    for (auto& row : rows) {
        // Every row needs one cell per field name, so cell() can index any row by a field below
        // fieldCount(); a short or long row aborts the whole construction.
        if (row.size() != m_fieldNames.size())
            throw std::invalid_argument("rule row with the wrong number of fields");
        std::vector<Cell> cells;
        for (std::string& text : row) {
            Cell c;
            // from_chars ignores the locale, so "2.5" parses the same under any user settings; a
            // partial parse such as "2.5x" stops early, leaving end short of the text's end.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), c.number);
            // An empty text, a failed parse or trailing characters leave isNumber false; for
            // example "12" gives true and "12 " gives false.
            c.isNumber = !text.empty() && ec == std::errc() && end == text.data() + text.size();
            c.text = std::move(text);
            cells.push_back(std::move(c));
        }
        std::vector<double> loaded;
        for (const Cell& c : cells) {
            // The two words are matched exactly, with case, before the number test.
            if (c.text == "Favourable")
                loaded.push_back(1.0);
            else if (c.text == "Unfavourable")
                loaded.push_back(0.0);
            else if (c.isNumber)
                loaded.push_back(c.number);
            else {
                // Clearing instead of keeping the prefix makes loadedRow return null for the whole
                // row, so the rating reads that row cell by cell.
                loaded.clear();
                break;
            }
        }
        // Cells and loaded values are pushed together, so index i in m_rows and m_loaded names the
        // same rule.
        m_rows.push_back(std::move(cells));
        m_loaded.push_back(std::move(loaded));
    }
}

std::string MemoryRuleTable::fieldName(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw std::out_of_range("rule table has no field " + std::to_string(field));
    return m_fieldNames[static_cast<std::size_t>(field)];
}

const MemoryRuleTable::Cell& MemoryRuleTable::cell(int row, int field) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || field < 0
        || static_cast<std::size_t>(field) >= m_fieldNames.size())
        throw std::out_of_range("rule table has no cell " + std::to_string(row) + ", " + std::to_string(field));
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
}

std::string_view MemoryRuleTable::text(int row, int field) const { return cell(row, field).text; }

double MemoryRuleTable::number(int row, int field) const
{
    const Cell& c = cell(row, field);
    if (!c.isNumber)
        throw std::invalid_argument("\"" + c.text + "\" is not a valid floating point value");
    return c.number;
}

const double* MemoryRuleTable::loadedRow(int row) const
{
    // An index out of range gets null just like a row that failed to load; this never throws.
    if (row < 0 || static_cast<std::size_t>(row) >= m_loaded.size() || m_loaded[static_cast<std::size_t>(row)].empty())
        return nullptr;
    return m_loaded[static_cast<std::size_t>(row)].data();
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
    // The selection is dropped before the search, so a failed selectRow leaves no current row and
    // a later number or text throws logic_error.
    m_current = -1;
    // When IDs repeat, the first matching row is selected.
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
    if (sameName(field, "X0"))
        return row.X0;
    if (sameName(field, "X1"))
        return row.X1;
    if (sameName(field, "Favourable"))
        return row.Favourable;
    if (sameName(field, "Unfavourable"))
        return row.Unfavourable;
    // The integer ID is returned as a double, like the other numeric fields.
    if (sameName(field, "ID"))
        return row.ID;
    throw std::invalid_argument("SusInputs: Field '" + std::string(field) + "' not found");
}

std::string MemoryInputTable::text(std::string_view field) const
{
    const FuzzyInputRow& row = current();
    if (sameName(field, "Func"))
        return row.Func;
    if (sameName(field, "Input"))
        return row.Input;
    if (sameName(field, "Desc"))
        return row.Desc;
    throw std::invalid_argument("SusInputs: Field '" + std::string(field) + "' not found");
}
