#pragma once

#include <QString>

namespace Help {

// Opens the user guide installed beside the program in the default browser, detached; it needs
// no network. A guide that is missing is said in a message box rather than opening nothing.
void openHelpPage();
void openHelpPageFrom(const QString& installFolder);

} // namespace Help
