#include "hcnetsdkapi.h"
#include "hcnetsdksim.h"
#include "playm4api.h"
#include "simstream.h"

#include <QAtomicInt>
#include <QMutex>
#include <QtTest>
#include <cstring>
#include <vector>

// The thermal network SDK and playback stand-ins on their own: logins,
// stored configuration, and the stream from one to the other.
class TstHcNetSdkStandin : public QObject {
    Q_OBJECT

    static QAtomicInt frames;
    // The first byte of the last displayed buffer, its length, and the number of stream headers
    // seen.
    static QAtomicInt lastLuma;
    static QAtomicInt lastLength;
    static QAtomicInt headers;
    // Stays -1 until the first header opens a port; init() resets it so each test opens its own.
    static int playPort;

    static void onDisplay(DISPLAY_INFO* info)
    {
        lastLuma = static_cast<unsigned char>(info->buffer[0]);
        lastLength = info->length;
        ++frames;
    }
    static void onData(int, unsigned int type, unsigned char* buf, unsigned int size, void*)
    {
        // Only the first header opens the port; later ones are counted but reuse it, which is why
        // streamThroughPlayback expects exactly one.
        if (type == HK_STREAM_HEADER) {
            ++headers;
            if (playPort < 0) {
                PlayM4_GetPort(&playPort);
                // The stream buffer is 1024*1024 bytes; playbackRefusesOverflowAndForeignStreams
                // shows that one input larger than this is refused.
                PlayM4_OpenStream(playPort, buf, size, 1024 * 1024);
                PlayM4_SetDisplayCallBackEx(playPort, &onDisplay, nullptr);
                PlayM4_Play(playPort, nullptr);
            }
        } else if (type == HK_STREAM_DATA && playPort >= 0) {
            PlayM4_InputData(playPort, buf, size);
        }
    }

    int login(const char* address)
    {
        HkLoginRecord rec {};
        // The record is zero-initialised bytes; strings go in at the header's offsets, and the
        // port is copied as two raw bytes in the machine's own order.
        std::strcpy(reinterpret_cast<char*>(rec.bytes) + HK_LOGIN_ADDRESS, address);
        const quint16 port = 8000;
        std::memcpy(rec.bytes + HK_LOGIN_PORT, &port, 2);
        std::strcpy(reinterpret_cast<char*>(rec.bytes) + HK_LOGIN_USER, "admin");
        HkDeviceRecord dev;
        return NET_DVR_Login_V40(&rec, &dev);
    }

private slots:
    void init()
    {
        // These must be set before HkSim_Configure, which reads them.
        qputenv("MOULDPANEL_HKSIM_LOCALIP", "10.0.3.2");
        qputenv("MOULDPANEL_HKSIM_CAMERAS", "192.168.3.64,serial=TC1,code=12,field=150,fps=50");
        HkSim_Configure();
        frames = 0;
        headers = 0;
        playPort = -1;
    }

    void nothingBeforeInit()
    {
        // Without NET_DVR_Init a login fails with -1 and the last error tells that the SDK is not
        // initialised.
        QCOMPARE(login("192.168.3.64"), -1);
        QCOMPARE(NET_DVR_GetLastError(), unsigned(HK_ERR_NOT_INIT));
    }

    void loginAndLocalAddresses()
    {
        QVERIFY(NET_DVR_Init());
        char ip[16][16] = {};
        unsigned int n = 0;
        QVERIFY(NET_DVR_GetLocalIP(ip, &n, nullptr));
        // Only one local address is configured, so exactly one is returned.
        QCOMPARE(n, 1u);
        QCOMPARE(QByteArray(ip[0]), QByteArray("10.0.3.2"));
        // An address absent from the camera list fails with a connection error.
        QCOMPARE(login("192.168.9.64"), -1);
        QCOMPARE(NET_DVR_GetLastError(), unsigned(HK_ERR_CONNECT));
        const int user = login("192.168.3.64");
        QVERIFY(user >= 0);
        QVERIFY(NET_DVR_Logout(user));
        // A second logout of the same user fails.
        QVERIFY(!NET_DVR_Logout(user));
        QVERIFY(NET_DVR_Cleanup());
    }

    // Frames cut into pieces on the way are whole again at the display, and
    // the SDK's clean-up ends the stream.
    void streamThroughPlayback()
    {
        QVERIFY(NET_DVR_Init());
        const int user = login("192.168.3.64");
        HkPreviewRecord preview {};
        preview.bytes[HK_PREVIEW_CHANNEL] = 1;
        const int view = NET_DVR_RealPlay_V40(user, &preview, &onData, nullptr);
        QVERIFY(view >= 0);
        // Waits until at least three frames have been shown.
        QTRY_VERIFY(frames >= 3);
        // A 384 by 288 frame at one and a half bytes per pixel.
        QCOMPARE(int(lastLength), 384 * 288 * 3 / 2);
        // The camera's field=150 maps to luma 255, as tst_simoptions' thermalField shows for
        // luma(150).
        QCOMPARE(int(lastLuma), 255);
        QCOMPARE(int(headers), 1);
        // The SDK's clean-up ends the stream: the simulator is no longer initialised, no more
        // frames are sent, and stopping the view afterwards fails.
        QVERIFY(NET_DVR_Cleanup());
        QCOMPARE(HkSim_Initialised(), 0);
        const long sent = HkSim_FramesSent("192.168.3.64");
        QVERIFY(!NET_DVR_StopRealPlay(view)); // already ended with the SDK
        QCOMPARE(HkSim_FramesSent("192.168.3.64"), sent);
        // The playback port is not touched by the SDK's clean-up and is closed and freed here.
        PlayM4_Stop(playPort);
        PlayM4_CloseStream(playPort);
        QVERIFY(PlayM4_FreePort(playPort));
    }

    void playbackRefusesOverflowAndForeignStreams()
    {
        int port = -1;
        QVERIFY(PlayM4_GetPort(&port));
        unsigned char junk[64] = {};
        // A header without the stream magic is refused with an open-file error.
        QVERIFY(!PlayM4_OpenStream(port, junk, sizeof junk, 1024));
        QCOMPARE(PlayM4_GetLastError(port), unsigned(PLAYM4_OPEN_FILE_ERROR));
        sim::StreamHeader h {};
        // A header that is all zero apart from its magic is enough to open the stream.
        std::memcpy(h.magic, sim::kStreamMagic, 8);
        QVERIFY(PlayM4_OpenStream(port, reinterpret_cast<unsigned char*>(&h), sizeof h, 1024 * 1024));
        std::vector<unsigned char> big(1024 * 1024 + 1);
        // One byte more than the 1024*1024 buffer given to OpenStream.
        QVERIFY(!PlayM4_InputData(port, big.data(), unsigned(big.size())));
        QCOMPARE(PlayM4_GetLastError(port), unsigned(PLAYM4_BUF_OVER));
        QVERIFY(PlayM4_CloseStream(port));
        QVERIFY(PlayM4_FreePort(port));
        // Once freed, the port reports that there is no such port.
        QCOMPARE(PlayM4_GetLastError(port), unsigned(PLAYM4_NO_PORT));
    }
};

QAtomicInt TstHcNetSdkStandin::frames;
QAtomicInt TstHcNetSdkStandin::lastLuma;
QAtomicInt TstHcNetSdkStandin::lastLength;
QAtomicInt TstHcNetSdkStandin::headers;
int TstHcNetSdkStandin::playPort = -1;

QTEST_GUILESS_MAIN(TstHcNetSdkStandin)
#include "tst_hcnetsdkstandin.moc"
