#pragma once
// A click outside an open completion list (the suggestions under a file name
// being typed) closes the list and still reaches what it was aimed at. Qt's
// completer swallows that click, so the first click on a dialog's button
// right after typing did nothing; the text stays as typed.

class QWidget;

namespace platform {

// For the text fields with a completer inside the window, as they are now.
void PassClicksPastCompletions(QWidget& window);
// For every dialog the owner makes from now on (a preview window's print
// dialog), as each is shown.
void PassClicksPastCompletionsOfDialogs(QWidget& owner);

}  // namespace platform
