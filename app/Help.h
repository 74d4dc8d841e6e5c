#pragma once

namespace Help {

// Opens the help page in the default browser, detached; a missing browser stays silent.
void OpenHelpPage();

} // namespace Help
