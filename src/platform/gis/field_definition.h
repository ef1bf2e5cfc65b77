#pragma once
// The OGR field for one of a layer's fields, in one place for the layer held
// in memory and for a layer written to a file. In memory a width of 0 means
// no limit; a file gets the widths and precisions its driver keeps, and the
// text and number types the writer chose for the driver (a date with time, a
// time, an integer of 32 or 64 bits).

#include "platform/gis/layer.h"

#include <ogr_core.h>

#include <memory>

class OGRFieldDefn;

namespace gis {

enum class FieldTarget { Memory, File };

std::unique_ptr<OGRFieldDefn> OgrFieldDefinition(const FieldInfo& info, FieldTarget target,
                                                 OGRFieldType numberType = OFTReal,
                                                 OGRFieldType textType = OFTString);

}  // namespace gis
