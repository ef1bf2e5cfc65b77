#pragma once
// The desktop's "open" for a document. The desktop's opener (xdg-open) runs
// as a child whose end is watched, because it answers late: it starts at
// once, and only afterwards finds that no program on the machine opens the
// file ("no method available"). Without xdg-open, Qt's desktop services are
// asked, which answer at once.

#include <QString>

#include <functional>

class QObject;

namespace process {

// Opens the document with the desktop's program for it. When that fails,
// at once or once the opener ends, failed gets the opener's reason. failed
// runs on the context's thread, and never once the context is gone; the
// opener itself is not stopped with it (a viewer outlives the window).
void OpenDocument(const QString& path, QObject* context, std::function<void(const QString& reason)> failed);

}  // namespace process
