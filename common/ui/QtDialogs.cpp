#include "common/ui/QtDialogs.h"

#include "common/AppInfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A message box whose text scrolls once it would not fit on the screen: the final message of a
// run can list hundreds of files, and a plain message box then grows taller than the screen and
// hides its OK button. The text can be selected and copied, so a list of files can be kept.
class ScrollingMessageBox : public QDialog {
    static constexpr int kComfortableWidth = 520;

    // What must not be broken across lines: each word, each line that is a path (the lists of
    // files give each path a line of its own), and the results' folder wherever it stands.
    static QStringList unbreakablePieces(const QString& text, const QString& folder)
    {
        QStringList pieces = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('/')))
                pieces.append(line);
        if (!folder.isEmpty())
            pieces.append(folder);
        return pieces;
    }

public:
    // With folder, a button beside OK opens it.
    ScrollingMessageBox(QWidget* owner, const QString& title, const QString& text, const QString& folder = {}) : QDialog(owner)
    {
        setWindowTitle(title);
        setObjectName(QStringLiteral("ScrollingMessageBox"));
        QString shown = QtDialogs::displayText(text);
        // The results' folder, named at the end of a sentence, begins a line of its own, where
        // it cannot be broken by the words before it.
        if (!folder.isEmpty())
            shown.replace(QLatin1Char(' ') + folder, QLatin1Char('\n') + folder);
        auto* label = new QLabel(shown);
        label->setObjectName(QStringLiteral("MessageText"));
        label->setTextFormat(Qt::PlainText); // paths may hold "<" and "&"
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(12, 12, 12, 12);

        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(label);
        scroll->setWidgetResizable(true);

        // The scroll area is no stop for the keyboard: the focus goes to the text or a button, which
        // a screen reader can name.
        scroll->setFocusPolicy(Qt::NoFocus);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ok->setDefault(true); // Enter answers it, as in any message box
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        if (!folder.isEmpty()) {
            QPushButton* open =
                buttons->addButton(QCoreApplication::translate("QtDialogs", "Open Folder"), QDialogButtonBox::ActionRole);
            connect(open, &QPushButton::clicked, this, [folder] { Dialogs::current().openLocal(folder); });
        }
        ok->setFocus();

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(scroll, 1);
        layout->addWidget(buttons);

        // As wide as a message box would be: long sentences wrap at a comfortable width, but a
        // path, which must be read and copied whole, widens the box up to what the screen has room
        // for. A path wider still turns wrapping off: the text then scrolls sideways rather than
        // break a path. As high as the text needs, window frame included, and the scroll bar takes
        // over from there.
        const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16;
        const int margins = label->contentsMargins().left() + label->contentsMargins().right();
        int widestWhole = 0;
        for (const QString& piece : unbreakablePieces(label->text(), folder))
            widestWhole = qMax(widestWhole, label->fontMetrics().horizontalAdvance(piece));
        const int widest = room.width() * 9 / 10 - margins - 48;
        const int textWidth = qMin(qMax(qMin(label->sizeHint().width() - margins, kComfortableWidth), widestWhole), widest);
        label->setWordWrap(widestWhole <= widest);
        const int labelHeight = label->wordWrap() ? label->heightForWidth(textWidth + margins) : label->sizeHint().height();
        const int extra = scroll->verticalScrollBar()->sizeHint().width() + 24;
        resize(qMax(280, textWidth + margins + extra),
               qMin(labelHeight + buttons->sizeHint().height() + 32 + (label->wordWrap() ? 0 : extra), room.height() - frame));
        setMaximumSize(room.width(), room.height() - frame);
    }
};

QMessageBox::StandardButton runBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, QtDialogs::displayText(text), buttons, owner);
    box.setTextFormat(Qt::PlainText); // paths may hold "<" and "&"
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QString QtDialogs::displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void QtDialogs::showMessage(const QString& text)
{
    ScrollingMessageBox box(m_owner, AppInfo::applicationTitle(), text);
    box.exec();
}

void QtDialogs::showSummary(const QString& text, const QString& counts, const QString& folder)
{
    ScrollingMessageBox box(m_owner, AppInfo::applicationTitle(), text + QStringLiteral("\r\n\r\n") + counts, folder);
    box.exec();
}

void QtDialogs::showError(const QString& text)
{
    runBox(m_owner, QMessageBox::Warning, AppInfo::errorDialogTitle(), text, QMessageBox::Ok);
}

bool QtDialogs::askYesNo(const QString& text, Default byDefault)
{
    return runBox(m_owner, QMessageBox::NoIcon, AppInfo::applicationTitle(), text, QMessageBox::Yes | QMessageBox::No,
                  byDefault == Default::No ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}

namespace {

// A question that does not block the window: answered gets true for the button yes. A Cancel
// button says cancelText when one is given.
std::function<void()> askLater(QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton yes, Dialogs::Answered answered, const QString& cancelText = {})
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, AppInfo::applicationTitle(), QtDialogs::displayText(text), buttons, owner);
    if (QAbstractButton* cancel = box->button(QMessageBox::Cancel); cancel && !cancelText.isEmpty())
        cancel->setText(cancelText);
    box->setTextFormat(Qt::PlainText); // paths may hold "<" and "&"
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, answered = std::move(answered)](int) {
        answered(box->standardButton(box->clickedButton()) == yes);
    });
    box->show();
    // Nothing blocks the window under it, so the question takes the keyboard itself: Return and
    // Escape answer it as they answer any other box.
    box->raise();
    box->activateWindow();
    const QPointer<QMessageBox> open(box);
    return [open] {
        if (!open)
            return;
        QObject::disconnect(open, &QMessageBox::finished, nullptr, nullptr);
        open->close();
    };
}

} // namespace

std::function<void()> QtDialogs::askYesNoLater(const QString& text, Answered answered)
{
    return askLater(m_owner, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, std::move(answered));
}

std::function<void()> QtDialogs::askRetryLater(const QString& text, Answered answered)
{
    // Cancel stands for Stop: Escape gives it, as it gives No elsewhere.
    return askLater(m_owner, text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, std::move(answered),
                    QCoreApplication::translate("QtDialogs", "Stop"));
}

QStringList QtDialogs::chooseFiles(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileNames(m_owner, title, QString(), filter);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& initialFolder)
{
    return QFileDialog::getExistingDirectory(m_owner, title, initialFolder, QFileDialog::ShowDirsOnly);
}

bool QtDialogs::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }
