#pragma once
// Records of the text device protocol: one parsed message (also a device's
// group) and one further member of a group.
#include <QList>
#include <QMetaType>
#include <QString>

struct KEL_Procotol_Device_Cell {
    QString id;
    QString ip;
};

struct KEL_Procotol_Struct {
    QString ip;       // the sender's address
    int port = -1;    // the sender's port; -1 when unset
    QString dir;      // field 0: the sender's role letter
    int num = 0;      // field 1: the message number
    QString groupId;  // field 2: the id the permit check tests
    QString machineId;
    QString sId;
    QString sIp;
    QString cId;
    QString cIp;
    QList<KEL_Procotol_Device_Cell> cells;
    QList<int> outputs; // 1 on, 0 off
    QList<int> inputs;  // 1 on, 0 off
};

Q_DECLARE_METATYPE(KEL_Procotol_Struct)
