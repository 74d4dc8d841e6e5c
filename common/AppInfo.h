#pragma once

#include <QString>

// Fixed facts about the product, each kept in one place.
namespace AppInfo {

QString ProductTitle();     // "Clipwend": window caption and the base of the application title
QString SupportEmail();     // where users send screenshots of error dialogs
QString HelpAddress();      // the help page on the maker's web site
QString ErrorDialogTitle(); // "Application Error"

// The product title cut before its last blank while it is longer than 40 characters; message
// boxes without a title of their own show it.
QString ApplicationTitleFor(const QString& productTitle);
QString ApplicationTitle();

// The folder of the running executable: cursors, the optional skin and Samples/ live there.
QString InstallFolder();

} // namespace AppInfo
