#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Every interaction with a box or dialog goes through this seam: the window installs the Qt
// implementation, tests install one that records what was shown and answers as scripted, so
// no test ever waits on a modal box.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message with OK only, no icon, the application title as caption.
    virtual void showMessage(const QString& text) = 0;
    // A run's final message: text, then the counts on a line of their own, and a button that opens
    // folder where the results are when there is one (empty: none). Unless replaced, a message of
    // the two texts.
    virtual void showSummary(const QString& text, const QString& counts, const QString& folder);
    // The error dialog: "Application Error", warning icon, OK only.
    virtual void showError(const QString& text) = 0;
    // Which answer Enter gives. No where Yes would redo or lose work.
    enum class Default { Yes, No };
    // A Yes/No question with the application title; true for Yes.
    virtual bool askYesNo(const QString& text, Default byDefault) = 0;
    bool askYesNo(const QString& text) { return askYesNo(text, Default::Yes); }
    // The same question without waiting for it: the program goes on while it is open, and
    // answered gets true for Yes once the user answers, never more than once. The function
    // returned withdraws the question unanswered; calling it after the answer does nothing.
    using Answered = std::function<void(bool yes)>;
    virtual std::function<void()> askYesNoLater(const QString& text, Answered answered) = 0;
    // The same with the buttons Retry and Stop: answered gets true for Retry. Unless replaced,
    // asked as a Yes/No question.
    virtual std::function<void()> askRetryLater(const QString& text, Answered answered)
    {
        return askYesNoLater(text, std::move(answered));
    }
    // The multiple-selection file dialog; full paths in the dialog's order, empty on cancel.
    virtual QStringList chooseFiles(const QString& title, const QString& filter) = 0;
    // The folder picker opening at initialFolder when it exists; empty on cancel.
    virtual QString chooseFolder(const QString& title, const QString& initialFolder) = 0;
    // Hands an address or a folder to the desktop, detached; false when no program could be
    // started to open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens a local file or folder with the desktop's program for it, its name passed as the bytes
    // it has on disk; when none can be started, a message names what could not be opened.
    void openLocal(const QString& path);
    // The address of a local file as a file manager writes it: a name that is not UTF-8 as its own
    // bytes, percent-encoded.
    static QUrl localFileUrl(const QString& path);

    // The implementation in force; a silent one that answers No and Cancel until one is installed.
    static Dialogs& current();
    // Installs an implementation (nullptr restores the silent one). The caller keeps ownership.
    static void install(Dialogs* dialogs);
};
