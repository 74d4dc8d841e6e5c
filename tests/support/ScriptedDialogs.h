#pragma once

#include "common/Dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>
#include <utility>

// The dialogs seam for tests: records every box and answers from scripted queues. With nothing
// scripted it answers No, Cancel and an empty choice, so a test never waits on a modal box.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Error, Question, Files, Folder, Url } kind;
        QString text;   // message text, or the dialog's title
        QString detail; // filter, initial folder or address; "No" for a question that defaults to No
    };

    ScriptedDialogs() { Dialogs::install(this); }
    ~ScriptedDialogs() override { Dialogs::install(nullptr); }

    using Dialogs::askYesNo;
    QQueue<bool> yesNoAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<QString> folderAnswers;
    QList<Shown> shown;

    // Called as each message is shown, while the code that shows it waits.
    std::function<void()> onMessage;
    void showMessage(const QString& text) override
    {
        shown.append({Shown::Message, text, {}});
        if (onMessage)
            onMessage();
    }
    // A run's final message is recorded as a message; its counts and folder as a summary,
    // "counts|folder".
    QStringList summaries;
    void showSummary(const QString& text, const QString& counts, const QString& folder) override
    {
        summaries.append(counts + QLatin1Char('|') + folder);
        showMessage(text);
    }
    void showError(const QString& text) override { shown.append({Shown::Error, text, {}}); }
    bool askYesNo(const QString& text, Default byDefault) override
    {
        shown.append({Shown::Question, text, byDefault == Default::No ? QStringLiteral("No") : QString()});
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
    }
    // With holdQuestions set, a question asked for later stays open until answerHeld().
    bool holdQuestions = false;
    std::function<void()> askYesNoLater(const QString& text, Answered answered) override
    {
        if (!holdQuestions) {
            answered(askYesNo(text));
            return [] {};
        }
        shown.append({Shown::Question, text, {}});
        m_held = std::move(answered);
        return [this] { m_held = {}; };
    }
    bool questionOpen() const { return bool(m_held); }
    void answerHeld(bool yes)
    {
        if (Answered answered = std::exchange(m_held, {}))
            answered(yes);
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
    // With openFails set, no program could open an address.
    bool openFails = false;
    bool openUrl(const QUrl& url) override
    {
        shown.append({Shown::Url, {}, url.toString()});
        return !openFails;
    }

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

private:
    Answered m_held;
};
