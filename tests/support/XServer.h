#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <xcb/xcb.h>

// An X server of the test's own (Xvfb), on a display number the server picks itself, and what a
// user or a desktop does to a window on it: find it, click it, ask it to close, kill its client.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { end(); }

    static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    // Starts the server and waits until it names its display. -noreset: otherwise the server
    // resets whenever its last client leaves and refuses a client that connects meanwhile, so a
    // program started just after an xdotool call ends would abort now and then.
    bool start()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return false;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return number.contains('\n');
    }

    // Ends the server, as when the display goes away under its programs.
    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }

    QString display() const { return m_display; }

    // The id of the one visible window whose title matches the pattern; empty while there is none.
    QString findWindow(const QString& titlePattern)
    {
        const QStringList ids =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return ids.size() == 1 ? ids.first() : QString();
    }

    // A click at a point of the window, in its pixels.
    void clickAt(const QString& window, int x, int y)
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
                 QStringLiteral("click"), QStringLiteral("1")});
    }

    // What a window manager sends when the user closes the window: WM_DELETE_WINDOW.
    bool askToClose(const QString& window)
    {
        xcb_connection_t* connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        bool sent = false;
        if (!xcb_connection_has_error(connection)) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window.toUInt();
            event.type = atom(connection, "WM_PROTOCOLS");
            event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
            event.data.data32[1] = XCB_CURRENT_TIME;
            sent = event.type != XCB_ATOM_NONE && event.data.data32[0] != XCB_ATOM_NONE;
            if (sent) {
                // Checked, so that the server has acted on it before the connection closes: Xvfb
                // drops what a client wrote just before it hung up, now and then.
                xcb_generic_error_t* error =
                    xcb_request_check(connection,
                                      xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                             reinterpret_cast<const char*>(&event)));
                sent = error == nullptr && !xcb_connection_has_error(connection);
                std::free(error);
            }
        }
        xcb_disconnect(connection);
        return sent;
    }

    // The server closes the connection of the window's program (as `xkill` does).
    bool killClientOf(const QString& window)
    {
        QProcess tool;
        runXdotool(tool, {QStringLiteral("windowkill"), window});
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

private:
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    void runXdotool(QProcess& tool, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
    }

    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        runXdotool(tool, arguments);
        return QString::fromLatin1(tool.readAllStandardOutput());
    }

    QProcess m_server;
    QString m_display;
};
