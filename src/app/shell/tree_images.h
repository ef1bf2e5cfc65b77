#pragma once
// The object tree's image list: 24 pictures of 16 x 16 pixels, indexed by the
// objects' ObjImage (0 to 19 are used; the rest are blank).

#include <QIcon>
#include <QList>

QList<QIcon> TreeImageList();
