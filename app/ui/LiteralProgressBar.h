#pragma once

#include <QProgressBar>

// A progress bar that shows its text as given. QProgressBar reads "%p", "%v" and "%m" in its
// format as placeholders and has no escape for "%", so a file name such as "100% pure.avi"
// would show a number in its place.
class LiteralProgressBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QString text() const override { return format(); }
};
