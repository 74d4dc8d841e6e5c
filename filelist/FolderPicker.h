#pragma once

#include <QString>

namespace FolderWalk {

// The modal folder picker, opening at initialFolder when that folder exists. Returns the chosen
// folder as the picker gives it ("/" for the root, otherwise without a trailing "/"), or the
// empty text when cancelled.
QString browseForFolder(const QString& title, const QString& initialFolder);

} // namespace FolderWalk
