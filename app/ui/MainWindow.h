#pragma once

#include "common/BusyPointer.h"
#include "common/Expected.h"
#include "convert/ProgressDisplay.h"

#include <QCursor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ConversionRun;
struct ListSummary;
class ListSummaryThread;
struct SummaryRequest;
struct RowState;
struct RunOutcome;
class DesktopSession;
class FileListModel;
class FileListView;
class KeptListKeeper;
class PointerRules;
class QButtonGroup;
class QCheckBox;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimer;
class TwipLayout;

// The main window. It owns the controls and their event procedures; each procedure reads its
// controls, calls into its subsystem and returns.
class MainWindow final : public QWidget, public BusyPointer, public ProgressDisplay {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, run once before the window is first shown.
    void startUp();

    // What closing the window does; the program installs an immediate exit.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    // BusyPointer
    int mousePointer() const override { return m_pointerKind; }
    void setMousePointer(int kind) override;
    bool hasCustomPointerImage() const { return m_customPointer.has_value(); }

    // ProgressDisplay
    QString progressText() const override;
    void setProgressText(const QString& text) override;
    double progressValue() const override { return m_progressValue; }
    void setProgressValue(double value) override;

    FileListModel& fileList() { return *m_fileList; }

    // Controls
    QPushButton* addFilesButton;
    QPushButton* runButton;
    QPushButton* addFolderButton;
    QPushButton* helpButton;
    QPushButton* browseOutputFolderButton; // "...": picks the output folder
    QPushButton* clearListButton;
    QPushButton* loadSamplesButton;
    FileListView* fileListView;
    QGroupBox* qualityFrame;
    QGroupBox* outputFolderFrame;
    QGroupBox* saveOptionFrame;
    QSlider* qualitySlider;
    QLabel* qualityMaxLabel;
    QLabel* qualityMinLabel;
    QLabel* qualityValueLabel; // the chosen percentage, between "Min" and "Max"
    QRadioButton* saveToFolderOption;
    QRadioButton* saveBesideSourceOption;
    QCheckBox* skipConvertedCheck;
    QCheckBox* trashSourceCheck; // "Move converted AVI files to the trash"
    QLabel* filesAtOnceLabel;
    QSpinBox* filesAtOnceSpin;
    QLineEdit* outputFolderEdit;
    QProgressBar* runProgressBar;
    // How many files, what their MP4s will take and the free space where they go.
    QLabel* listSummaryLabel;

    // Event procedures
    Expected<void> onSaveToFolderOptionClicked();
    Expected<void> onSaveBesideSourceOptionClicked();
    Expected<void> onOutputFolderEdited();
    Expected<void> onQualitySliderChanged();
    Expected<void> onSkipConvertedCheckClicked();
    Expected<void> onTrashSourceCheckClicked();
    Expected<void> onFilesAtOnceSpinChanged();
    void onHelpButtonClicked();
    void onBrowseOutputFolderButtonClicked();

    // The file list and the ways of filling it (defined in MainWindowFileList.cpp)
    void onAddFilesButtonClicked();
    void onAddFolderButtonClicked();
    void onClearListButtonClicked();
    void onLoadSamplesButtonClicked();
    void onFileListDoubleClicked();
    void onFileListKeyPressed(int keyCode, Qt::KeyboardModifiers shift);
    void onFileListItemClicked(int position);
    void onFileListMousePressed(Qt::MouseButton button);
    void onFileListMouseMoved(const QPoint& listPoint, const QPoint& screenPoint);
    void onFileListMouseReleased(Qt::MouseButton button);
    void onFileListDragMoved(QDragMoveEvent* event);
    void onFileListDropped(QDropEvent* event);
    // The row menu's "Open Containing Folder", "Play" and "Remove".
    void openRowFolder(int position);
    void playRow(int position);
    void removeSelectedRows();

    // The conversion run (defined in MainWindowRun.cpp): "Start Converting" starts a run and
    // returns, and during the run, as "Stop Converting", asks whether to stop it (Escape asks too).
    void onRunButtonClicked();
    // From the start of a conversion run until its final message is answered.
    bool conversionRunning() const { return m_run != nullptr; }
    // For the program's end: a run in progress starts no further source and its converters are
    // stopped; waits up to waitMs for its workers to let go of their sources. True when no worker
    // runs any more.
    bool stopRunForEnd(int waitMs);
    // Writes the list's changes that still wait to be kept, for an end that never closes the window
    // (a stop signal, a lost display).
    void keepListNow();

    // What keeps the system awake during a run and tells of its end; the desktop's D-Bus services
    // unless replaced (the caller keeps ownership; nullptr restores them).
    void setDesktopSession(DesktopSession* session);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    // Every text the user reads or hears, in the user's language (defined in MainWindowTexts.cpp).
    void retranslateUi();
    void showQuality(int value);
    void placeControls();
    void connectEvents();
    void addShortcuts();
    // The white design where the desktop's text reads on white, the desktop's colours elsewhere.
    void applyPlainLook();
    void setUpPointerRules();
    void connectFileListEvents();
    void connectConvertEvents();
    // The line under the list and the space check at Start (defined in MainWindowSummary.cpp).
    void connectSummaryEvents();
    void refreshListSummary();
    SummaryRequest listSummaryRequest() const;
    void showListSummary(const ListSummary& summary);
    static QString listSummaryText(const ListSummary& summary);
    static QString spaceQuestion(const ListSummary& summary);
    // False when the MP4s will not fit and the user chose not to convert anyway.
    bool spaceAllowsStart();
    // Asks whether to stop the run without waiting for the answer: the run goes on, and the
    // window can still be closed, while the question is open.
    void askToStop();
    // The stop question, for the number of files in work.
    static QString stopQuestion(int inWork);
    // The run in progress while it converts, for the stop; null between runs and once the run
    // has converted what it could.
    ConversionRun* runInWork() const;
    // Puts a row's state from the run in the rows that hold its file.
    void showRowState(int position, const RowState& state);
    // Once a run has converted what it could: the stop question goes, the system may sleep, the
    // button starts again.
    void endStopping();
    // Once the run's final message is answered.
    void endRun();
    // "Start Converting" or, during a run, "Stop Converting" ("Stopping…" once a stop was asked for),
    // and what each does for a screen reader.
    void showRunButton();
    // The notification that a run has ended, for a user who is looking elsewhere.
    void tellRunEnded(const RunOutcome& outcome);

    // Sets an option the way the program does: true chooses it and runs its click procedure.
    Expected<void> setOptionValue(QRadioButton* option, bool value);
    Expected<void> saveOptionsAndEnableFolder();
    Expected<void> applySkinIfPresent();
    void loadHandPointer();

    // How many rows the list keeps in sight however small the screen.
    static constexpr int kFewestListRows = 3;

    FileListModel* m_fileList;
    // The page every control lies on, and what scrolls it where the window is too small for it.
    QScrollArea* m_scroller;
    QWidget* m_page;
    // Keeps the list on disk as it changes, from the start-up on.
    std::unique_ptr<KeptListKeeper> m_keptList;
    QButtonGroup* m_saveOptions;
    PointerRules* m_pointerRules;
    std::unique_ptr<TwipLayout> m_layout;
    int m_pointerKind = DefaultPointer;
    std::optional<QCursor> m_customPointer;
    double m_progressValue = 0;
    std::function<void()> m_endProgram;
    // The conversion run and what it holds of the window, from its start to its end; null between
    // runs.
    struct RunParts;
    struct RunPartsDelete {
        void operator()(RunParts* parts) const; // in MainWindowRun.cpp, where RunParts is whole
    };
    std::unique_ptr<RunParts, RunPartsDelete> m_run;
    // A run that has just told its end, until it has returned from telling it.
    std::unique_ptr<RunParts, RunPartsDelete> m_endedRun;
    // Withdraws the open stop question; empty while none is open.
    std::function<void()> m_withdrawStopQuestion;
    ListSummaryThread* m_listSummary = nullptr;
    QTimer* m_summaryDue = nullptr;
    std::unique_ptr<DesktopSession> m_ownDesktopSession;
    DesktopSession* m_desktopSession;
};
