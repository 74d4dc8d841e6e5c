#pragma once

#include <QString>

// Fixed facts about the product, each kept in one place.
namespace AppInfo {

QString ProductTitle();     // "Clipwend": window caption and the base of the application title
QString Version();          // the release, "1.0.0", as the project declares it
QString ErrorDialogTitle(); // "Application Error"

// The product title cut before its last blank while it is longer than 40 characters; message
// boxes without a title of their own show it.
QString ApplicationTitleFor(const QString& productTitle);
QString ApplicationTitle();

// The folder of the running executable: cursors, the optional skin and Samples/ live there.
QString InstallFolder();

// The user guide that Help opens, made from the README at build time and installed beside the
// program.
QString UserGuidePath(const QString& installFolder);

} // namespace AppInfo
