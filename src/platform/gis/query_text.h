#pragma once
// Building attribute queries (OGR SQL where-clauses) from names and values.

#include <string>
#include <string_view>

namespace gis {

// The field name in double quotes, inner double quotes doubled: "Z(mamsl)".
std::string QuoteFieldName(std::string_view name);
// The value in single quotes, inner single quotes doubled: 'O''Brien'.
std::string QuoteText(std::string_view value);
// "field" op 'value' for one of the comparison operators =, <>, >, <, >=, <=;
// throws GisError for any other operator.
std::string CompareQuery(std::string_view field, std::string_view op, std::string_view value);

}  // namespace gis
