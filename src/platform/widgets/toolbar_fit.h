#pragma once
// Text toolbar buttons as wide as their text and a little margin, so more of
// a bar's commands show before its overflow arrow. The captions must not
// change afterwards (a longer one would be cut).

class QString;
class QToolBar;
class QToolButton;

namespace platform {

void FitButtonsToText(QToolBar& bar);
// One text button as wide as that text and the margin.
void FitButtonToText(QToolButton& button, const QString& text);

} // namespace platform
