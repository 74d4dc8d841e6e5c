// The line under the list: how many files, what their MP4s will take and the free space where
// they go, reckoned off the window's thread; and the question at Start when they will not fit.
#include "app/ui/MainWindow.h"

#include "app/ListSummaryThread.h"
#include "common/Dialogs.h"
#include "common/Paths.h"
#include "filelist/FileListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace {

// A burst of changes (a folder add appends row after row) asks for one summary, not one each.
constexpr int kSummaryDelayMs = 100;
// More file systems than this are counted, not named, so the line stays one line.
constexpr int kNamedFileSystems = 2;

QString sizeText(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

} // namespace

void MainWindow::connectSummaryEvents()
{
    m_listSummary = new ListSummaryThread(this);
    m_summaryDue = new QTimer(this);
    m_summaryDue->setSingleShot(true);
    m_summaryDue->setInterval(kSummaryDelayMs);
    connect(m_summaryDue, &QTimer::timeout, this, [this] {
        // During a run the line keeps the figures it had at the start: the free space shrinks as
        // the MP4s are written, which would only read as a shortage.
        if (conversionRunning())
            return;
        // A folder add that is still listing would have each summary abandoned by the next: the
        // line waits for its end.
        if (isBusy()) {
            m_summaryDue->start();
            return;
        }
        m_listSummary->request(listSummaryRequest());
    });
    connect(m_listSummary, &ListSummaryThread::ready, this, &MainWindow::showListSummary);
    connect(m_fileList, &FileListModel::pathsChanged, this, &MainWindow::refreshListSummary);
    connect(qualitySlider, &QSlider::valueChanged, this, &MainWindow::refreshListSummary);
    connect(saveToFolderOption, &QRadioButton::toggled, this, &MainWindow::refreshListSummary);
    connect(saveBesideSourceOption, &QRadioButton::toggled, this, &MainWindow::refreshListSummary);
    connect(outputFolderEdit, &QLineEdit::textChanged, this, &MainWindow::refreshListSummary);
}

void MainWindow::refreshListSummary()
{
    // Not restarted by each change, so a burst of them asks for one summary.
    if (!m_summaryDue->isActive())
        m_summaryDue->start();
}

SummaryRequest MainWindow::listSummaryRequest() const
{
    SummaryRequest request;
    request.sources = m_fileList->paths();
    request.quality = qualitySlider->value();
    request.besideSource = saveBesideSourceOption->isChecked();
    request.outputFolder = outputFolderEdit->text();
    return request;
}

QString MainWindow::listSummaryText(const ListSummary& summary)
{
    if (summary.files == 0)
        return {};
    //: The line under the file list; "·" separates its parts
    const QString files = summary.files == 1 ? tr("1 file") : tr("%1 files").arg(QLocale().toString(summary.files));
    QStringList parts{files, tr("about %1 of MP4s").arg(sizeText(summary.mp4Bytes))};
    QStringList free;
    for (const FileSystemSpace& space : summary.spaces) {
        if (space.freeBytes && free.size() < kNamedFileSystems)
            free.append(tr("%1 free in %2").arg(sizeText(*space.freeBytes), space.folder));
    }
    if (summary.spaces.size() > kNamedFileSystems)
        free.append(tr("%1 more file systems").arg(QLocale().toString(summary.spaces.size() - kNamedFileSystems)));
    if (!free.isEmpty())
        parts.append(free.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(" · "));
}

void MainWindow::showListSummary(const ListSummary& summary) { listSummaryLabel->setText(listSummaryText(summary)); }

QString MainWindow::spaceQuestion(const ListSummary& summary)
{
    const QList<FileSystemSpace> shortSpaces = FreeSpace::shortOf(summary.spaces);
    QString question;
    if (summary.spaces.size() == 1) {
        question = tr("The MP4 files need about %1, but %2 has only %3 free.")
                       .arg(sizeText(summary.mp4Bytes), shortSpaces[0].folder, sizeText(*shortSpaces[0].freeBytes));
    } else {
        question = tr("The MP4 files will not fit on every file system they go to:");
        for (const FileSystemSpace& space : shortSpaces)
            question += QStringLiteral("\r\n")
                + tr("about %1 in %2, which has only %3 free")
                      .arg(sizeText(space.neededBytes), space.folder, sizeText(*space.freeBytes));
    }
    return question + QStringLiteral("\r\n\r\n") + tr("Convert anyway?");
}

bool MainWindow::spaceAllowsStart()
{
    // An empty list or a missing folder is refused by the run itself, with its own message.
    if (m_fileList->rowCount() == 0 || (!saveBesideSourceOption->isChecked() && !Paths::folderExists(outputFolderEdit->text())))
        return true;
    // The line's figures when they are for the list and the choices as they are; else reckoned
    // now from the facts the line has read. The free space is looked at afresh either way.
    std::optional<ListSummary> summary = m_summaryDue->isActive() ? std::nullopt : m_listSummary->current();
    if (!summary) {
        SummaryRequest request = listSummaryRequest();
        request.factsAsRead = true;
        summary = summarize(request, m_listSummary->estimates());
    }
    summary->spaces = FreeSpace::byFileSystem(summary->bytesByFolder);
    showListSummary(*summary);
    if (FreeSpace::shortOf(summary->spaces).isEmpty())
        return true;
    return Dialogs::current().askYesNo(spaceQuestion(*summary), Dialogs::Default::No);
}
