#pragma once

#include "common/Dialogs.h"

#include <QList>
#include <QQueue>

// The dialogs seam for tests: records every box and answers from scripted queues. With nothing
// scripted it answers No, Cancel and an empty choice, so a test never waits on a modal box.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Error, Question, Files, Folder, Url } kind;
        QString text;   // message text, or the dialog's title
        QString detail; // filter, initial folder or address
    };

    ScriptedDialogs() { Dialogs::install(this); }
    ~ScriptedDialogs() override { Dialogs::install(nullptr); }

    QQueue<bool> yesNoAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<QString> folderAnswers;
    QList<Shown> shown;

    void showMessage(const QString& text) override { shown.append({Shown::Message, text, {}}); }
    void showError(const QString& text) override { shown.append({Shown::Error, text, {}}); }
    bool askYesNo(const QString& text) override
    {
        shown.append({Shown::Question, text, {}});
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
    }
    QStringList chooseFiles(const QString& title, const QString& filter) override
    {
        shown.append({Shown::Files, title, filter});
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }
    QString chooseFolder(const QString& title, const QString& initialFolder) override
    {
        shown.append({Shown::Folder, title, initialFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }
    void openUrl(const QUrl& url) override { shown.append({Shown::Url, {}, url.toString()}); }

    QStringList texts(Shown::Kind kind) const
    {
        QStringList result;
        for (const Shown& s : shown)
            if (s.kind == kind)
                result.append(kind == Shown::Url ? s.detail : s.text);
        return result;
    }
    QStringList errors() const { return texts(Shown::Error); }
    QStringList messages() const { return texts(Shown::Message); }
};
