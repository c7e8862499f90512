/*
 * Lays out a single progress bar as the content of the page.
 */
#include "RemoteInfoWizardPage.h"

#include <QProgressBar>
#include <QVBoxLayout>

RemoteInfoWizardPage::RemoteInfoWizardPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(tr("Remote Device"));
    auto *layout = new QVBoxLayout;
    auto *progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progressBar"));
    // A new bar has no value yet; this makes it start at 0%.
    progress->setValue(0);
    layout->addWidget(progress);
    setLayout(layout);
}

void RemoteInfoWizardPage::initializePage()
{
}
