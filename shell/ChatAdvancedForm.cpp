/*
 * Builds a form with two port selectors and a hex option, keeping its texts apart from widget
 * creation so that they can be renewed when the language changes.
 */
#include "ChatAdvancedForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

ChatAdvancedForm::ChatAdvancedForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatAdvancedForm"));
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto makePort = [this](const char *name) {
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(name));
        // The minimum 0 doubles as the special value that retranslateUi labels, so 0 shows as PC
        // and 1 to 15 as numbers.
        spin->setRange(0, 15);
        return spin;
    };
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    msgSrcPort = makePort("msgSrcPort");
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    msgDestPort = makePort("msgDestPort");
    msgHexCheck = new QCheckBox(this);
    msgHexCheck->setObjectName(QStringLiteral("msgHexCheck"));

    layout->addRow(label, msgSrcPort);
    layout->addRow(label_2, msgDestPort);
    layout->addRow(msgHexCheck);
    // Must come after all widgets exist, since it dereferences each of them.
    retranslateUi();
}

void ChatAdvancedForm::retranslateUi()
{
    setWindowTitle(tr("Form"));
    label->setText(tr("Source Port:"));
    msgSrcPort->setSpecialValueText(tr("PC"));
    label_2->setText(tr("Destination Port:"));
    msgDestPort->setSpecialValueText(tr("PC"));
    msgHexCheck->setText(tr("Treat 'message' as hex"));
}

void ChatAdvancedForm::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
