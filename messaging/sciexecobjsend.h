#pragma once
#include "taskformdata.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>

class QTcpSocket;

// One outgoing message: turns a record into the transport's HTTP-style bytes on a
// connected socket, in the form the record's package type chooses (JSON, multipart
// with images, or a file). Runs on the socket's thread.
class SCI_ExecObj_Send {
public:
    SCI_ExecObj_Send() = default;
    explicit SCI_ExecObj_Send(const CTask_FormData& data);

    // Writes the record on socket; a socket that is absent or not connected drops it.
    void SerializeWrite(QTcpSocket* socket);
    void Integrality_RequestJson(const CTask_FormData& data);
    void Integrality_ResponseJson(const CTask_FormData& data, int code, const QString& msg);
    void Integrality_Mat(const CTask_FormData& data);
    void Integrality_ResponseFile(const CTask_FormData& data);
    // Writes bytes held in memory in paced chunks, with no header of its own.
    void SendFixLand(const QByteArray& bytes);
    void SendFixLand(QTcpSocket* socket, const QByteArray& bytes);

    const CTask_FormData& record() const { return m_data; }

    // The bytes of the forms, for the writers above and for checks.
    static QByteArray headerBlock(const CTask_FormData& data, const QByteArray& contentType, qint64 length);
    static QByteArray requestJsonBody(const CTask_FormData& data);
    static QByteArray responseJsonBody(const CTask_FormData& data, int code, const QString& msg);
    // The multipart body as the pieces that are written one by one; the raw pixel
    // pieces refer to the images held in data, which must outlive them.
    static QList<QByteArray> multipartPieces(const CTask_FormData& data);
    static const QByteArray& boundary();
    static QByteArray multipartContentType();

private:
    bool connected() const;

    CTask_FormData m_data;
    QTcpSocket* m_socket = nullptr;
};

Q_DECLARE_METATYPE(SCI_ExecObj_Send)
