// Placeholder: replaced when the chat's advanced options form lands.
#ifndef CHATADVANCEDFORM_H
#define CHATADVANCEDFORM_H

#include <QWidget>

class ChatAdvancedForm : public QWidget
{
    Q_OBJECT
public:
    explicit ChatAdvancedForm(QWidget *parent = nullptr) : QWidget(parent) {}
};

#endif // CHATADVANCEDFORM_H
