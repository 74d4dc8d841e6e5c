// The desktop services around the window's run: a bus that is missing, or that takes a
// connection and never answers (a frozen bus daemon), neither holds the window nor its run.
#include "ScriptedDialogs.h"
#include "SilentBus.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "app/ui/BusCheck.h"
#include "app/ui/DesktopSession.h"
#include "app/ui/Form1.h"
#include "filelist/FileListModel.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestDesktopSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void noLockWithoutAnAnsweringBus_data();
    void noLockWithoutAnAnsweringBus();
    void runGoesOnBesideAFrozenBus();
    void onlyASilentSessionBusIsSetAside_data();
    void onlyASilentSessionBusIsSetAside();

private:
    QString path(const QString& name) const { return m_data.filePath(name); }
    // Both buses at the silent one; restored by cleanup().
    void freezeBuses(const SilentBus& bus) const;
    // The addresses a data row names: "missing" becomes a socket that is not there, "silent" the
    // silent bus; anything else stays as given.
    QByteArray addressesOf(const QString& bus, const SilentBus& silent) const;

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
};

void TestDesktopSession::initTestCase()
{
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    qputenv("CLIPWEND_FFMPEG", VideoFixtures::FakeConverter().toLocal8Bit());
}

void TestDesktopSession::cleanup()
{
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void TestDesktopSession::freezeBuses(const SilentBus& bus) const
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
}

QByteArray TestDesktopSession::addressesOf(const QString& bus, const SilentBus& silent) const
{
    QByteArray addresses = bus.toUtf8();
    addresses.replace("missing", "unix:path=" + QFile::encodeName(path(QStringLiteral("no-bus"))));
    return addresses.replace("silent", silent.address());
}

void TestDesktopSession::noLockWithoutAnAnsweringBus_data()
{
    QTest::addColumn<QString>("bus"); // "missing", "silent", or an address as given
    QTest::newRow("no bus there") << QStringLiteral("missing");
    QTest::newRow("a bus that never answers") << QStringLiteral("silent");
    QTest::newRow("a silent bus after a missing one") << QStringLiteral("missing;silent");
    QTest::newRow("an address that cannot be checked") << QStringLiteral("tcp:host=localhost,port=9");
}

void TestDesktopSession::noLockWithoutAnAnsweringBus()
{
    QFETCH(QString, bus);
    const SilentBus silent(path(QStringLiteral("silent-bus")));
    QVERIFY(silent.listening());
    const QByteArray addresses = addressesOf(bus, silent);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", addresses);
    qputenv("DBUS_SESSION_BUS_ADDRESS", addresses);
    DBusDesktopSession session;
    // Returns at once whatever the bus does: a call that blocked would hang the test here.
    const std::unique_ptr<DesktopSession::AwakeLock> lock = session.keepAwake(QStringLiteral("test"));
    session.notify(QStringLiteral("summary"), QStringLiteral("body"));
    QVERIFY(lock);
    QTRY_VERIFY_WITH_TIMEOUT(!lock->pending(), 60000);
    QVERIFY(!lock->held());
}

void TestDesktopSession::runGoesOnBesideAFrozenBus()
{
    const SilentBus bus(path(QStringLiteral("frozen-bus")));
    QVERIFY(bus.listening());
    freezeBuses(bus);
    const QString source = path(QStringLiteral("clip.avi"));
    VideoFixtures::WriteInstructions(
        source,
        {QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 800 kb/s"), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    TempSettings settings;
    ScriptedDialogs dialogs;
    {
        // The window's own desktop services; never shown, so the end is announced too.
        Form1 form;
        form.Form_Load();
        form.fileList().AddFileRow(source);
        form.Option1->click();
        form.Text1->setText(out.path());
        form.PushButton2->click();
        QCOMPARE(form.PushButton2->text(), QStringLiteral("Start Converting"));
        QVERIFY(!form.conversionRunning());
    }
    QCOMPARE(dialogs.errors(), QStringList());
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.mp4")});
}

void TestDesktopSession::onlyASilentSessionBusIsSetAside_data()
{
    QTest::addColumn<QString>("bus"); // as in noLockWithoutAnAnsweringBus; "none": no address at all
    QTest::addColumn<bool>("setAside");
    QTest::newRow("a bus that never answers") << QStringLiteral("silent") << true;
    QTest::newRow("a silent bus after a missing one") << QStringLiteral("missing;silent") << true;
    QTest::newRow("no bus there") << QStringLiteral("missing") << false;
    QTest::newRow("an address that cannot be checked") << QStringLiteral("tcp:host=localhost,port=9") << false;
    QTest::newRow("no address") << QStringLiteral("none") << false;
}

// A session bus that never answers would hold the window's first appearance for good (Qt's
// accessibility bridge waits for it); it is hidden from Qt and the desktop services instead, and
// every other bus is left alone.
void TestDesktopSession::onlyASilentSessionBusIsSetAside()
{
    QFETCH(QString, bus);
    QFETCH(bool, setAside);
    const SilentBus silent(path(QStringLiteral("silent-session-bus")));
    QVERIFY(silent.listening());
    const QByteArray addresses = addressesOf(bus, silent);
    if (bus != QLatin1String("none"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", addresses);

    QCOMPARE(BusCheck::SetAsideSilentSessionBus(200), setAside);
    if (setAside) {
        QVERIFY(qgetenv("DBUS_SESSION_BUS_ADDRESS") != addresses);
        QCOMPARE(BusCheck::SessionBusAddresses(), qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        QVERIFY(BusCheck::AnsweringAddress(BusCheck::SessionBusAddresses(), 200).isEmpty());
        QVERIFY(!BusCheck::SetAsideSilentSessionBus(200)); // nothing left that takes a connection
    } else {
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), bus == QLatin1String("none") ? QByteArray() : addresses);
    }
}

QTEST_MAIN(TestDesktopSession)
#include "test_desktopsession.moc"
