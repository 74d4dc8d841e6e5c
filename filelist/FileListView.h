#pragma once

#include <QTreeView>

// The file list control: a report view with the single column "AVI File(s)".
class FileListView final : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);
};
