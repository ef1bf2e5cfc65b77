/*
 * Builds the OGR field definition for one layer field, choosing its OGR type, width and precision
 * by whether it goes to an in-memory layer or to a file. Text and number fields going to a file
 * take the caller's chosen types when those differ from plain string and real. Booleans become OGR
 * integers with the boolean subtype, and dates become plain dates.
 */
#include "platform/gis/field_definition.h"

#include <ogr_feature.h>

#include <algorithm>

namespace gis {

std::unique_ptr<OGRFieldDefn> OgrFieldDefinition(const FieldInfo& info, FieldTarget target, OGRFieldType numberType,
                                                 OGRFieldType textType)
{
    const bool file = target == FieldTarget::File;
    std::unique_ptr<OGRFieldDefn> f;
    switch (info.type) {
    case FieldType::String:
        // A file text type other than OFTString gets no width; only plain strings are sized below.
        if (file && textType != OFTString) {
            f = std::make_unique<OGRFieldDefn>(info.name.c_str(), textType);
            break;
        }
        // A file string with no width gets 254, and a negative memory width is clamped to 0, which
        // means no limit in memory.
        f = std::make_unique<OGRFieldDefn>(info.name.c_str(), OFTString);
        if (file)
            f->SetWidth(info.width > 0 ? info.width : 254);
        else
            f->SetWidth(std::max(0, info.width));
        break;
    case FieldType::Number:
    case FieldType::Float:
        // Non-real number types for a file keep only a positive width and never a precision.
        if (file && numberType != OFTReal) {
            f = std::make_unique<OGRFieldDefn>(info.name.c_str(), numberType);
            if (info.width > 0)
                f->SetWidth(info.width);
            break;
        }
        f = std::make_unique<OGRFieldDefn>(info.name.c_str(), OFTReal);
        if (!file) {
            f->SetWidth(std::max(0, info.width));
            f->SetPrecision(std::max(0, info.decimals));
            break;
        }
        // A whole-number field that came to hold fractions takes the driver's
        // own width, which keeps them.
        if (info.type == FieldType::Number && info.decimals <= 0)
            break;
        // With no width but decimals, the width grows with them up to 24: for example, 3 decimals
        // gives min(24, 19) = 19 with precision 3.
        if (info.width > 0)
            f->SetWidth(info.width);
        else if (info.decimals > 0)
            f->SetWidth(std::min(24, 16 + info.decimals));
        f->SetPrecision(std::max(0, info.decimals));
        break;
    case FieldType::Boolean:
        f = std::make_unique<OGRFieldDefn>(info.name.c_str(), OFTInteger);
        f->SetSubType(OFSTBoolean);
        break;
    case FieldType::Date:
        f = std::make_unique<OGRFieldDefn>(info.name.c_str(), OFTDate);
        break;
    }
    return f;
}

}  // namespace gis
