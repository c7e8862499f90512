#pragma once

#include <QWizardPage>

// The wizard's second page: a progress bar for the connection.
class RemoteInfoWizardPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit RemoteInfoWizardPage(QWidget *parent = nullptr);

    void initializePage() override;
};
