#pragma once

#include <QWizard>

// Asks for the network address, port and protocol of a remote device.
// Fields: "address" (text), "port" (number) and "tcp" (true for TCP).
class RemoteConnectionWizard : public QWizard
{
    Q_OBJECT

public:
    enum Connection {
        TCP = 0,
        UDP = 1,
    };
    Q_ENUM(Connection)

    explicit RemoteConnectionWizard(Connection type, QWidget *parent = nullptr);

    void setAddress(const QString &address, quint16 port);
};
