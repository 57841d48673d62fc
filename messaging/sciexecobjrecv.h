#pragma once
#include "sciexecobjrecvbase.h"

// A received message of the transport's HTTP-style framing: the header block is
// parsed on construction; the body is decoded by its content type once complete.
class SCI_ExecObj_Recv : public SCI_ExecObj_Recv_Base {
public:
    // header: the block from the start line up to, not including, the empty line.
    SCI_ExecObj_Recv(const QByteArray& header, int key);

    qint64 getNeedLength() const override;
    bool analysisIntegrality() override;
    CTask_FormData getFormData() const override { return m_data; }

    static bool analysisIntegrality_json(const QByteArray& body, CTask_FormData& data);
    static bool analysisIntegrality_multipart(const QByteArray& boundary, const QByteArray& body, CTask_FormData& data);
    static bool analysisIntegrality_file(const QByteArray& body, CTask_FormData& data);

    QString method() const { return m_method; }
    QString url() const { return m_url; }
    QString userAgent() const { return m_userAgent; }
    QString contentType() const { return m_contentType; }
    // The announced length; a number too large for 64 bits reads as the
    // largest one, so that it is refused like any other oversized length.
    qint64 contentLength() const { return m_contentLength; }
    bool isResponse() const { return m_isResponse; }
    // False when the announced body is larger than the transport accepts; the
    // connection must then be closed rather than the body collected.
    bool lengthAcceptable() const;
    // Reserves room for the announced body, within the accepted bound.
    void reserveBody();

private:
    QString m_method;
    QString m_url;
    QString m_userAgent;
    QString m_contentType;
    qint64 m_contentLength = 0;
    CTask_FormData m_data;
};
