// Inspector pages of the study area and the structural objects.
#include "model/object_base.h"

void TObjectBase::Process(ObjectInspector& inspector)
{
    inspector.Associate(*this);
    // The name row stands beside the caption here, not under it.
    inspector.AddRow(Row(RowKind::Text, "Study Area").Bold());
    inspector.AddRow(Row(RowKind::Text, "Name").Bind("ObjName").AutoApply());
}
