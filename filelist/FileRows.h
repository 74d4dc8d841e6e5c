#pragma once

#include <QString>

// The file list as the procedures that fill and read it see it, so they can be tested without the
// window: one row per source path, positions counted from 1.
class FileRows {
public:
    virtual ~FileRows() = default;
    virtual int rowCount() const = 0;
    virtual QString rowText(int position) const = 0;
    // Appends one row holding path; no check of any kind.
    virtual void addRow(const QString& path) = 0;
    // True when a row's text equals path exactly (case-sensitive).
    virtual bool contains(const QString& path) const = 0;
};
