/*
 * Builds OGR SQL comparison text by wrapping field names and values in quotes and doubling any
 * quote inside them. Operators other than the six comparisons are rejected with GisError.
 */
#include "platform/gis/query_text.h"

#include "platform/gis/types.h"

namespace gis {

namespace {

std::string Quote(std::string_view text, char quote)
{
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        // Doubling keeps an inner quote from ending the literal, so a"b becomes "a""b".
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

}  // namespace

std::string QuoteFieldName(std::string_view name)
{
    return Quote(name, '"');
}

std::string QuoteText(std::string_view value)
{
    return Quote(value, '\'');
}

std::string CompareQuery(std::string_view field, std::string_view op, std::string_view value)
{
    if (op != "=" && op != "<>" && op != ">" && op != "<" && op != ">=" && op != "<=")
        throw GisError("Unknown comparison operator \"" + std::string(op) + "\"");
    return QuoteFieldName(field) + std::string(op) + QuoteText(value);
}

}  // namespace gis
