#pragma once

#include <QWizardPage>

// The wizard's first page: address, port and protocol of the remote device.
// Only a numeric IPv4 or IPv6 address passes the page.
class RemoteAddressWizardPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit RemoteAddressWizardPage(QWidget *parent = nullptr);

    bool isComplete() const override;
    bool validatePage() override;
};
