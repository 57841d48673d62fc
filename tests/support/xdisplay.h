#pragma once
// An X display of the test's own, without a window manager (as on the
// panel), and what the test needs to look at it from outside the program
// under test: the stacking order of the top-level windows, the input focus,
// and a pointer click through the XTEST extension (a real press that goes to
// whichever window is on top at that point). Kill the server to take the
// display away under a running program.
#include "childprocess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

class XDisplay {
public:
    struct Window {
        xcb_window_t id = 0;
        QRect geometry;
    };

    ~XDisplay()
    {
        disconnect();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(10000);
        }
    }

    // Starts Xvfb on a free display number with one screen of `size`; true
    // once a client can connect.
    bool start(QSize size)
    {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                              QString("%1x%2x24").arg(size.width()).arg(size.height())});
        if (!server.waitForStarted(10000))
            return false;
        QByteArray number;
        QDeadlineTimer deadline(30000);
        while (!number.contains('\n')) {
            if (deadline.hasExpired() || server.state() != QProcess::Running)
                return false;
            server.waitForReadyRead(100);
            number += server.readAllStandardOutput();
        }
        name = ":" + QString::fromLatin1(number.trimmed());
        conn = xcb_connect(name.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(conn))
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        return true;
    }

    // Looks at the display this process itself runs on ($DISPLAY).
    bool attach()
    {
        conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn))
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        return true;
    }

    // Ends the server as a crash or a pulled cable would: the programs on it
    // lose their connection.
    void kill()
    {
        disconnect();
        server.kill();
        server.waitForFinished(10000);
    }

    // The mapped top-level windows, bottom first.
    QVector<Window> stack() const
    {
        QVector<Window> list;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
        if (!tree)
            return list;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            if (!viewable)
                continue;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, children[i]), nullptr);
            if (g)
                list.append({children[i], QRect(g->x, g->y, g->width, g->height)});
            free(g);
        }
        free(tree);
        return list;
    }

    // Position in stack() of the first mapped window of this size, -1 when
    // none is mapped.
    int indexOf(QSize size) const
    {
        const QVector<Window> s = stack();
        for (int i = 0; i < s.size(); ++i)
            if (s[i].geometry.size() == size)
                return i;
        return -1;
    }
    // Position in stack() of this window, -1 when it is not mapped.
    int indexOf(xcb_window_t id) const
    {
        const QVector<Window> s = stack();
        for (int i = 0; i < s.size(); ++i)
            if (s[i].id == id)
                return i;
        return -1;
    }
    Window window(QSize size) const
    {
        const int i = indexOf(size);
        return i < 0 ? Window() : stack().at(i);
    }

    xcb_window_t focus() const
    {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        free(r);
        return w;
    }

    // Moves the pointer to (x, y) of the screen and presses and releases
    // the first button there.
    bool click(int x, int y)
    {
        return fakeInput(kMotionNotify, 0, x, y) && fakeInput(kButtonPress, 1, x, y)
               && fakeInput(kButtonRelease, 1, x, y);
    }

    // The first button pressed at (x, y) and held; released where it is.
    bool press(int x, int y) { return fakeInput(kMotionNotify, 0, x, y) && fakeInput(kButtonPress, 1, x, y); }
    bool release(int x, int y) { return fakeInput(kButtonRelease, 1, x, y); }

    QString name;
    ChildProcess server;

private:
    static constexpr uint8_t kButtonPress = 4;
    static constexpr uint8_t kButtonRelease = 5;
    static constexpr uint8_t kMotionNotify = 6;

    // XTEST FakeInput, written out: the extension's client library is not
    // part of the build.
    bool fakeInput(uint8_t type, uint8_t detail, int x, int y)
    {
        static xcb_extension_t xtest = {"XTEST", 0};
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xtest);
        if (!ext || !ext->present)
            return false;
        struct {
            uint8_t major;
            uint8_t minor;
            uint16_t length;
            uint8_t type;
            uint8_t detail;
            uint8_t pad0[2];
            uint32_t time;
            uint32_t root;
            uint8_t pad1[8];
            int16_t rootX;
            int16_t rootY;
            uint8_t pad2[7];
            uint8_t deviceid;
        } request{};
        static_assert(sizeof(request) == 36, "FakeInput is 36 bytes");
        request.type = type;
        request.detail = detail;
        request.root = root;
        request.rootX = int16_t(x);
        request.rootY = int16_t(y);
        xcb_protocol_request_t info = {1, &xtest, 2, 1};
        struct iovec parts[3];
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        const unsigned sequence = xcb_send_request(conn, XCB_REQUEST_CHECKED, parts + 2, &info);
        xcb_generic_error_t* error = xcb_request_check(conn, xcb_void_cookie_t{sequence});
        const bool done = error == nullptr;
        free(error);
        return done;
    }

    void disconnect()
    {
        if (conn)
            xcb_disconnect(conn);
        conn = nullptr;
    }

    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
};
