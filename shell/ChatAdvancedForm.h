#pragma once

// The chat's advanced options: other ports than the chat port, and messages
// given as hexadecimal bytes.

#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;

class ChatAdvancedForm : public QWidget
{
    Q_OBJECT

public:
    explicit ChatAdvancedForm(QWidget *parent = nullptr);

    QLabel *label = nullptr;
    QSpinBox *msgSrcPort = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *msgDestPort = nullptr;
    QCheckBox *msgHexCheck = nullptr;

    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
};
