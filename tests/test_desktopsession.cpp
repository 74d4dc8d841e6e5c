// The desktop services around the window's run: a bus that is missing, or that takes a
// connection and never answers (a frozen bus daemon, at any point of the hand-shake), neither
// holds the window nor its run.
#include "FakeBus.h"
#include "RunEnd.h"
#include "ScriptedDialogs.h"
#include "SilentBus.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "app/ui/BusCheck.h"
#include "app/ui/DesktopSession.h"
#include "app/ui/MainWindow.h"
#include "filelist/FileListModel.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

namespace {

// The buses a data row names, made as the row needs them: "silent" is a daemon that never accepts;
// "mute-", "after-auth-", "answers-" and "refuses-" followed by "path", "abstract" or "tcp" a
// FakeBus of that behaviour and transport; "missing" a socket that is not there.
class RowBuses {
public:
    explicit RowBuses(const QString& folder) : m_folder(folder) {}

    // The row's addresses with each name replaced by its bus's address; false when a bus could
    // not be made.
    bool make(const QString& row, QByteArray* addresses)
    {
        *addresses = row.toUtf8();
        addresses->replace("missing", "unix:path=" + QFile::encodeName(m_folder + QStringLiteral("/no-bus")));
        static const std::map<QByteArray, FakeBus::Behaviour> behaviours{{"mute-", FakeBus::Behaviour::SilentOnceConnected},
                                                                         {"after-auth-", FakeBus::Behaviour::SilentAfterAuth},
                                                                         {"answers-", FakeBus::Behaviour::Answers},
                                                                         {"refuses-", FakeBus::Behaviour::Refuses}};
        static const std::map<QByteArray, FakeBus::Transport> transports{
            {"path", FakeBus::Transport::Path}, {"abstract", FakeBus::Transport::Abstract}, {"tcp", FakeBus::Transport::Tcp}};
        for (const auto& [prefix, behaviour] : behaviours) {
            for (const auto& [suffix, transport] : transports) {
                const QByteArray name = prefix + suffix;
                if (!addresses->contains(name))
                    continue;
                const QString path = m_folder + QLatin1Char('/') + QString::fromLatin1(name);
                auto bus = std::make_unique<FakeBus>(transport, behaviour, path);
                if (!bus->listening())
                    return false;
                addresses->replace(name, bus->address());
                m_fakes.push_back(std::move(bus));
            }
        }
        if (addresses->contains("silent")) {
            m_silent = std::make_unique<SilentBus>(m_folder + QStringLiteral("/silent-bus"));
            if (!m_silent->listening())
                return false;
            addresses->replace("silent", m_silent->address());
        }
        return true;
    }

private:
    QString m_folder;
    std::vector<std::unique_ptr<FakeBus>> m_fakes;
    std::unique_ptr<SilentBus> m_silent;
};

} // namespace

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
    void answeringAddress_data();
    void answeringAddress();
    void aRealBusDaemonAnswers();

private:
    QString path(const QString& name) const { return m_data.filePath(name); }
    // Both buses at the silent one; restored by cleanup().
    void freezeBuses(const SilentBus& bus) const;
    // The rows every bus check meets: buses that are not there, that go silent at some point of
    // the hand-shake, that refuse, and addresses of a kind that cannot be checked.
    static void addBusRows();

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
};

void TestDesktopSession::initTestCase()
{
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    qputenv("CLIPWEND_FFMPEG", VideoFixtures::fakeConverter().toLocal8Bit());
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

void TestDesktopSession::addBusRows()
{
    QTest::addColumn<QString>("bus"); // as RowBuses names them; "none": no address at all
    QTest::addColumn<bool>("silent"); // whether the bus is one that would hold a client for good
    QTest::newRow("no bus there") << QStringLiteral("missing") << false;
    QTest::newRow("no bus at a TCP port") << QStringLiteral("tcp:host=127.0.0.1,port=9") << false;
    QTest::newRow("a bus that never accepts") << QStringLiteral("silent") << true;
    QTest::newRow("a silent bus after a missing one") << QStringLiteral("missing;silent") << true;
    QTest::newRow("a bus that accepts and says nothing") << QStringLiteral("mute-path") << true;
    QTest::newRow("silent after the authentication") << QStringLiteral("after-auth-path") << true;
    QTest::newRow("abstract, silent after the authentication") << QStringLiteral("after-auth-abstract") << true;
    QTest::newRow("TCP, accepts and says nothing") << QStringLiteral("mute-tcp") << true;
    QTest::newRow("TCP, silent after the authentication") << QStringLiteral("after-auth-tcp") << true;
    QTest::newRow("silent after the authentication, after missing ones")
        << QStringLiteral("missing;tcp:host=127.0.0.1,port=9;after-auth-path") << true;
    QTest::newRow("a bus that refuses the authentication") << QStringLiteral("refuses-path") << false;
    QTest::newRow("an address that cannot be checked") << QStringLiteral("unixexec:path=/bin/false") << false;
}

void TestDesktopSession::noLockWithoutAnAnsweringBus_data() { addBusRows(); }

void TestDesktopSession::noLockWithoutAnAnsweringBus()
{
    QFETCH(QString, bus);
    RowBuses buses(m_data.path());
    QByteArray addresses;
    QVERIFY(buses.make(bus, &addresses));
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
    VideoFixtures::writeInstructions(
        source,
        {QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 800 kb/s"), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    TempSettings settings;
    ScriptedDialogs dialogs;
    {
        // The window's own desktop services; never shown, so the end is announced too.
        MainWindow form;
        form.startUp();
        form.fileList().addRow(source);
        form.saveToFolderOption->click();
        form.outputFolderEdit->setText(out.path());
        CLICK_START_AND_WAIT(form);
        QCOMPARE(form.runButton->text(), QStringLiteral("Start Converting"));
        QVERIFY(!form.conversionRunning());
    }
    QCOMPARE(dialogs.errors(), QStringList());
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip.mp4")});
}

void TestDesktopSession::onlyASilentSessionBusIsSetAside_data()
{
    addBusRows();
    QTest::newRow("a bus that answers") << QStringLiteral("answers-path") << false;
    QTest::newRow("no address") << QStringLiteral("none") << false;
}

// A session bus that never answers would hold the window's first appearance for good (Qt's
// accessibility bridge waits for it); it is hidden from Qt and the desktop services instead, and
// every other bus is left alone.
void TestDesktopSession::onlyASilentSessionBusIsSetAside()
{
    QFETCH(QString, bus);
    QFETCH(bool, silent);
    const bool setAside = silent;
    RowBuses buses(m_data.path());
    QByteArray addresses;
    QVERIFY(buses.make(bus, &addresses));
    if (bus != QLatin1String("none"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", addresses);

    QCOMPARE(BusCheck::setAsideSilentSessionBus(200), setAside);
    if (setAside) {
        QVERIFY(qgetenv("DBUS_SESSION_BUS_ADDRESS") != addresses);
        QCOMPARE(BusCheck::sessionBusAddresses(), qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        QVERIFY(BusCheck::answeringAddress(BusCheck::sessionBusAddresses(), 200).isEmpty());
        QVERIFY(!BusCheck::setAsideSilentSessionBus(200)); // nothing left that takes a connection
    } else {
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), bus == QLatin1String("none") ? QByteArray() : addresses);
    }
}

void TestDesktopSession::answeringAddress_data()
{
    QTest::addColumn<QString>("bus");
    QTest::addColumn<int>("answering"); // which of the ";"-separated addresses answers; -1: none
    QTest::newRow("unix path") << QStringLiteral("answers-path") << 0;
    QTest::newRow("abstract") << QStringLiteral("answers-abstract") << 0;
    QTest::newRow("TCP") << QStringLiteral("answers-tcp") << 0;
    QTest::newRow("after missing ones") << QStringLiteral("missing;tcp:host=127.0.0.1,port=9;answers-tcp") << 2;
    // The first bus that takes the connection decides, as for any D-Bus client.
    QTest::newRow("after a silent one") << QStringLiteral("after-auth-path;answers-path") << -1;
    QTest::newRow("silent after the authentication") << QStringLiteral("after-auth-tcp") << -1;
    QTest::newRow("refusing") << QStringLiteral("refuses-tcp") << -1;
}

// The desktop services talk only to a bus that answered the whole hand-shake, whatever its kind.
void TestDesktopSession::answeringAddress()
{
    QFETCH(QString, bus);
    QFETCH(int, answering);
    RowBuses buses(m_data.path());
    QByteArray addresses;
    QVERIFY(buses.make(bus, &addresses));
    const QString expected = answering < 0 ? QString() : QString::fromUtf8(addresses.split(';').at(answering));
    QCOMPARE(BusCheck::answeringAddress(addresses, 500), expected);
}

// The hand-shake as a real bus daemon answers it, on each kind of address it listens on: the
// user's credentials on a unix socket, and over TCP, where no credentials pass, an anonymous login
// (and a nonce first for nonce-tcp). A cookie login would make the daemon write a keyring into the
// real home folder of whoever runs the tests, so it is not tried here.
void TestDesktopSession::aRealBusDaemonAnswers()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QFile config(path(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type>\n<listen>unix:path="
                 + QFile::encodeName(path(QStringLiteral("real-bus")))
                 + "</listen>\n<listen>tcp:host=127.0.0.1,port=0</listen>\n"
                   "<listen>nonce-tcp:host=127.0.0.1,port=0</listen>\n"
                   "<auth>EXTERNAL</auth><auth>ANONYMOUS</auth><allow_anonymous/>\n"
                   "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    QProcess bus;
    bus.start(
        daemon,
        {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(bus.waitForStarted());
    QVERIFY(bus.waitForReadyRead(30000));
    const QByteArrayList addresses = bus.readLine().trimmed().split(';');
    QCOMPARE(addresses.size(), 3);
    for (const QByteArray& address : addresses)
        QCOMPARE(BusCheck::answeringAddress(address, 10000), QString::fromUtf8(address));
    bus.terminate();
    QVERIFY(bus.waitForFinished(30000));
}

QTEST_MAIN(TestDesktopSession)
#include "test_desktopsession.moc"
