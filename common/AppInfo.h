#pragma once

#include <QString>

// Fixed facts about the product, each kept in one place.
namespace AppInfo {

QString productTitle();     // "Clipwend": window caption and the base of the application title
QString version();          // the release, "1.0.0", as the project declares it
QString errorDialogTitle(); // "Application Error"

// The product title cut before its last blank while it is longer than 40 characters; message
// boxes without a title of their own show it.
QString applicationTitleFor(const QString& productTitle);
QString applicationTitle();

// The folder of the running executable: cursors, the optional skin and Samples/ live there.
QString installFolder();

// The user guide that Help opens, made from the README at build time and installed beside the
// program.
QString userGuidePath(const QString& installFolder);

} // namespace AppInfo
