#include "RemoteConnectionWizard.h"

#include "RemoteAddressWizardPage.h"
#include "RemoteInfoWizardPage.h"

#include <QRadioButton>
#include <QVariant>

RemoteConnectionWizard::RemoteConnectionWizard(Connection type, QWidget *parent)
    : QWizard(parent)
{
    addPage(new RemoteAddressWizardPage(this));
    addPage(new RemoteInfoWizardPage(this));
    if (type == UDP) {
        // The two buttons are exclusive, so the TCP button cannot simply be
        // unchecked: checking UDP clears the "tcp" field.
        if (auto *udp = findChild<QRadioButton *>(QStringLiteral("udpRadio")))
            udp->setChecked(true);
        setField(QStringLiteral("tcp"), false);
    }
}

void RemoteConnectionWizard::setAddress(const QString &address, quint16 port)
{
    setField(QStringLiteral("address"), address);
    setField(QStringLiteral("port"), int(port));
}
