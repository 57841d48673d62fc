#pragma once
#include "taskformdata.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// One incoming message while its body is collected: the parsed header, the body
// so far, and the decoding of the complete body into a record.
class SCI_ExecObj_Recv_Base {
public:
    virtual ~SCI_ExecObj_Recv_Base() = default;
    virtual void addBody(const QByteArray& bytes) { m_body += bytes; }
    // Reads up to n body bytes from device straight into the body.
    qint64 addBodyFrom(QIODevice* device, qint64 n)
    {
        const int old = m_body.size();
        m_body.resize(old + int(n));
        const qint64 got = device->read(m_body.data() + old, n);
        m_body.resize(old + int(qMax<qint64>(got, 0)));
        return qMax<qint64>(got, 0);
    }
    virtual QByteArray showBody() const { return m_body; }
    virtual QString showHead() const { return m_header; }
    // Body bytes still missing; 0 or less when the body is complete.
    virtual qint64 getNeedLength() const = 0;
    virtual bool analysisIntegrality() = 0;
    virtual CTask_FormData getFormData() const = 0;

protected:
    int m_sessionKey = -1;
    bool m_isResponse = false;
    QString m_header;
    QByteArray m_body;
};
