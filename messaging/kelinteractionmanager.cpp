/*
 * Parses each received datagram into a KEL_Procotol_Struct and dispatches it by message number and
 * sender role. Requests become signals. Confirmations and state answers go to sig_sync_send_core
 * to end a waiting sender. Requests this side must answer pass through handTo to a do_req slot
 * that replies via answer(). The send methods build A's messages and wait on send_core for each
 * destination.
 */
#include "kelinteractionmanager.h"

#include "udpaddress.h"

#include <QDebug>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>

KEL_Interaction_Manager* KEL_Interaction_Manager::__instance = nullptr;

namespace {

// The group id the modify sender gives the S device; a hardware-address text.
const char* const kModifyGroupId = "0a1b2c3d4e5f";
// The four parenthesised groups here line up with the four groups the A;22 parser reads after the
// id: machine id, S pair, C pair, then id/address pairs.
const char* const kModifyGroupData =
    "(machineid);(qwertyuiop;192.168.10.6);(asdfghjkl;192.168.10.11);(zxcvbnm;192.168.10.12;mnbvcxz;192.168.10.13)";

// A state list: exactly eight decimal integers, 1 on and anything else off.
// Anything else is no state list (a consumer indexes all eight channels).
bool readStates(const QString& field, QList<int>* out)
{
    const QStringList parts = field.split(',');
    if (parts.size() != 8)
        return false;
    QList<int> values;
    for (const QString& p : parts) {
        bool ok = false;
        // A non-numeric entry rejects the whole list and leaves *out untouched. A numeric 2 or -1
        // is stored as 0.
        const int v = p.toInt(&ok);
        if (!ok)
            return false;
        values << (v == 1 ? 1 : 0);
    }
    *out = values;
    return true;
}

// "id;OK": the confirming answer of a device.
bool isConfirmation(const QStringList& fields)
{
    // Exactly four fields, with OK last, for example S;2;id;OK.
    return fields.size() == 4 && fields[3] == QLatin1String("OK");
}

} // namespace

KEL_Interaction_Manager::KEL_Interaction_Manager() : UDP_Core(nullptr)
{
    directDispatch = true;
    qDebug().noquote() << "start KEL_Interaction_Manager working" << QThread::currentThreadId();
    // Registration lets handTo pass the record through a queued invokeMethod to another thread.
    qRegisterMetaType<KEL_Procotol_Struct>("KEL_Procotol_Struct");
    if (!__instance)
        __instance = this;
    initialize();
}

KEL_Interaction_Manager::~KEL_Interaction_Manager()
{
    stopListen(); // the parser runs on the listener thread: stop it first
    if (__instance == this)
        __instance = nullptr;
}

void KEL_Interaction_Manager::initialize() {}

QString KEL_Interaction_Manager::directedBroadcast(const QString& ip, const QString& mask)
{
    quint32 a = 0, m = 0;
    if (!UdpAddress::toHostOrder(ip, &a) || !UdpAddress::toHostOrder(mask, &m))
        return QStringLiteral("255.255.255.255");
    // Works in host order: it keeps the network bits (a & m) and sets every host bit (~m). A /24
    // mask keeps the first three octets and makes the last one 255. htonl turns the result back to
    // network order for nint2string.
    return nint2string(htonl((a & m) | ~m));
}

bool KEL_Interaction_Manager::chkThroughPermit(QString id)
{
    // An empty id never matches, even when a group field is empty too.
    if (id.isEmpty())
        return false;
    if (id == systemId || id == group.sId || id == group.cId)
        return true;
    for (const KEL_Procotol_Device_Cell& c : group.cells)
        if (c.id == id)
            return true;
    return false;
}

bool KEL_Interaction_Manager::permitted(const KEL_Procotol_Struct& p, const char* label)
{
    if (chkThroughPermit(p.groupId))
        return true;
    if (mayLogReceived())
        qInfo().noquote() << QString::fromLatin1(label) + ": no found procotols group id";
    return false;
}

void KEL_Interaction_Manager::handTo(const char* handler, const KEL_Procotol_Struct& p)
{
    // Runs the named slot at once when called on the manager's own thread, otherwise queues it to
    // that thread.
    QMetaObject::invokeMethod(this, handler, thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection,
                              Q_ARG(KEL_Procotol_Struct, p));
}

void KEL_Interaction_Manager::AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf)
{
    // fromLatin1 of c_str stops at the first zero byte. One trailing CR is dropped before the
    // brackets are checked.
    QString text = QString::fromLatin1(recvbuf.c_str());
    if (text.size() > 1 && text.endsWith('\r'))
        text.chop(1);
    // Five characters is the shortest accepted message, for example <A;1>.
    if (text.size() <= 4 || !text.startsWith('<') || !text.endsWith('>')) {
        if (mayLogReceived())
            qWarning().noquote() << "AnalysisRecvMessage: recv error, out of protocol";
        return;
    }
    const QString inner = text.mid(1, text.size() - 2);
    const QStringList f = inner.split(';');
    if (f.size() < 2) {
        if (mayLogReceived())
            qWarning().noquote() << QStringLiteral("AnalysisRecvMessage: 未找到定义的数据包序号");
        return;
    }
    KEL_Procotol_Struct p;
    p.ip = nint2string(saclient.sin_addr.s_addr);
    p.port = ntohs(saclient.sin_port);
    p.dir = f[0];
    // A non-numeric number field gives 0 and falls to the default case.
    p.num = f[1].toInt();
    // Field 2 is the group id the permit check tests, so a message without it fails permitted().
    if (f.size() >= 3)
        p.groupId = f[2];
    const QString& d = p.dir;
    switch (p.num) {
    case 1:
        if (d == "A")
            emit sig_do_req_a2s01_discover(p);
        break;
    case 2:
        // An A;2 request needs a permitted group id and exactly five fields: role, number, group
        // id, C id and C address. It is announced and then answered.
        if (d == "A" && permitted(p, "do_req_a2s02_modifycells") && f.size() == 5) {
            p.cId = f[3];
            p.cIp = f[4];
            emit sig_do_req_a2s02_modifycells(p);
            handTo("do_req_a2s02_modifycells", p);
        } else if (d == "S" && isConfirmation(f)) {
            emit sig_sync_send_core(inner); // ends the modify sender's wait
        }
        break;
    case 3:
        // An S heartbeat from the group is answered as C; a C heartbeat is only announced.
        if (d == "S" && permitted(p, "do_req_s2c03_heartbeat"))
            handTo("do_req_s2c03_heartbeat", p);
        else if (d == "C")
            emit sig_do_rsp_s2c03_heartbeat(p);
        break;
    case 4:
        if (d == "S" && permitted(p, "do_req_s2c04_needrepair") && f.size() == 4) {
            emit sig_do_req_s2c04_needrepair(p);
        } else if (d == "C" && permitted(p, "sig_do_rsp_s2c04_needrepair")) {
            if (f.size() == 4) {
                p.cId = f[2];
                p.cIp = f[3];
            }
            emit sig_do_rsp_s2c04_needrepair(p);
        }
        break;
    case 5:
        // Needs exactly four fields and a valid eight-entry list in field 3. A bad list drops the
        // message without a log line.
        if (d == "S" && permitted(p, "do_req_s2c05_inputstate") && f.size() == 4 && readStates(f[3], &p.inputs)) {
            emit sig_do_req_s2c05_inputstate(p);
            handTo("do_req_s2c05_inputstate", p);
        } else if (d == "C") {
            emit sig_sync_send_core(inner);
        }
        break;
    case 6:
        // Output commands drive a device's outputs: only from the group.
        if (d == "C" && permitted(p, "do_req_c2s06_outputstate") && f.size() == 4 && readStates(f[3], &p.outputs)) {
            emit sig_do_req_c2s06_outputstate(p);
            handTo("do_req_c2s06_outputstate", p);
        } else if (d == "S" && isConfirmation(f)) {
            emit sig_sync_send_core(inner);
        }
        break;
    case 7:
        // A;7 is only announced here. An S;7 answer must carry input and output lists in fields 3
        // and 4; it both ends the sender's wait and is announced.
        if (d == "A") {
            emit sig_do_req_a2s07_allstate(p);
        } else if (d == "S" && f.size() == 5 && readStates(f[3], &p.inputs) && readStates(f[4], &p.outputs)) {
            emit sig_sync_send_core(inner);
            emit sig_do_rsp_a2s07_allstate(p);
        }
        break;
    case 21:
        if (d == "A")
            emit sig_do_req_a2c21_discover(p);
        break;
    case 22:
        if (d == "A") {
            // Capture 1 is the id and is not stored; captures 2 to 5 are the bracketed groups. A
            // group that does not split into the expected pieces leaves its fields empty.
            static const QRegularExpression re(QStringLiteral("^A;22;(\\S+);\\((.*)\\);\\((.*)\\);\\((.*)\\);\\((.*)\\)"));
            const QRegularExpressionMatch m = re.match(inner);
            if (!m.hasMatch())
                break;
            p.machineId = m.captured(2);
            const QStringList s = m.captured(3).split(';');
            if (s.size() == 2) {
                p.sId = s[0];
                p.sIp = s[1];
            }
            const QStringList c = m.captured(4).split(';');
            if (c.size() == 2) {
                p.cId = c[0];
                p.cIp = c[1];
            }
            const QStringList l = m.captured(5).split(';');
            // Cells are taken only from an even list of at least four entries, so a single
            // id/address pair is ignored.
            if (l.size() > 2 && l.size() % 2 == 0)
                for (int i = 0; i < l.size(); i += 2)
                    p.cells.append({l[i], l[i + 1]});
            emit sig_do_req_a2c22_modifycells(p);
            handTo("do_req_a2c22_modifycells", p);
        } else if (d == "C" && isConfirmation(f)) {
            emit sig_sync_send_core(inner);
        }
        break;
    default:
        break;
    }
}

void KEL_Interaction_Manager::answer(const KEL_Procotol_Struct& to, int port, const QString& text)
{
    // From the local address in the peer's subnet; any address when none is.
    sendOnce(getSameUseNet(to.ip), to.ip.toStdString(), port, text.toStdString());
}

void KEL_Interaction_Manager::do_req_a2s02_modifycells(KEL_Procotol_Struct Procotol)
{
    // Each reply goes to the fixed port of the role being answered, not to the sender's source
    // port.
    answer(Procotol, kPortA, "<S;2;" + systemId + ";OK>");
}

void KEL_Interaction_Manager::do_req_s2c03_heartbeat(KEL_Procotol_Struct Procotol)
{
    answer(Procotol, kPortS, "<C;3;" + systemId + ">");
}

void KEL_Interaction_Manager::do_req_s2c05_inputstate(KEL_Procotol_Struct Procotol)
{
    answer(Procotol, kPortS, "<C;5;" + systemId + ";OK>");
}

void KEL_Interaction_Manager::do_req_c2s06_outputstate(KEL_Procotol_Struct Procotol)
{
    // This manager's own identity: the one the commanding device addressed.
    answer(Procotol, kPortC, "<S;6;" + systemId + ";OK>");
}

void KEL_Interaction_Manager::do_req_a2c22_modifycells(KEL_Procotol_Struct Procotol)
{
    answer(Procotol, kPortA, "<C;22;" + systemId + ";OK>");
}

bool KEL_Interaction_Manager::broadcastDiscover(const char* text, int port)
{
    bool all = true;
    const QMap<QString, NetBase> table = netMap;
    // Each interface record sends its own subnet broadcast from its own address. Records without
    // an address are skipped without making the result false, and an empty table returns true.
    for (const NetBase& rec : table) {
        if (rec.ip.isEmpty()) {
            qWarning().noquote() << "smartcamera_send_a2s01_discover: LocalIp Empty";
            continue;
        }
        Udpsend_Cond c;
        c.ip = directedBroadcast(rec.ip, rec.mask).toStdString();
        c.port = port;
        c.localIp = rec.ip.toStdString();
        c.timeoutMs = replyWaitMs;
        std::string reply;
        // Any non-zero send_core result makes the result false, and the remaining interfaces are
        // still tried.
        if (send_core(c, text, reply) != 0)
            all = false;
    }
    return all;
}

bool KEL_Interaction_Manager::sendAndWait(const QString& dest, int port, const QString& reference, const QString& text)
{
    Udpsend_Cond c;
    c.ip = dest.toStdString();
    c.port = port;
    // The local address comes from reference's subnet, which need not be dest's. The reply text is
    // discarded; only a zero result from send_core counts.
    c.localIp = getSameUseNet(reference).toStdString();
    c.timeoutMs = replyWaitMs;
    std::string reply;
    return send_core(c, text.toStdString(), reply) == 0;
}

bool KEL_Interaction_Manager::smartcamera_send_a2s01_discover()
{
    return broadcastDiscover("<A;1>", kPortS);
}

bool KEL_Interaction_Manager::smartcamera_send_a2c21_discover()
{
    return broadcastDiscover("<A;21>", kPortC);
}

bool KEL_Interaction_Manager::smartcamera_send_a2s02_modifycells(const QString& dest, const QString& cAddress)
{
    return sendAndWait(dest, kPortS, cAddress,
                       "<A;2;" + QString::fromLatin1(kModifyGroupId) + ";" + systemId + ";" + cAddress + ">");
}

bool KEL_Interaction_Manager::smartcamera_send_a2c22_modifycells(const QString& dest)
{
    // The same local address that sendAndWait picks for dest is also written into the message.
    const QString local = getSameUseNet(dest);
    return sendAndWait(dest, kPortC, dest,
                       "<A;22;" + systemId + ";" + local + ";" + QString::fromLatin1(kModifyGroupData) + ">");
}

bool KEL_Interaction_Manager::smartcamera_send_a2s07_allstate()
{
    // Targets the group's S device; an empty group.sIp hands an empty destination to send_core.
    return sendAndWait(group.sIp, kPortS, group.sIp, QStringLiteral("<A;7>"));
}
