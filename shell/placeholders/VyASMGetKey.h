// Placeholder: replaced when the real key dialog lands in the device library.
#ifndef VYASMGETKEY_H
#define VYASMGETKEY_H

#include <QDialog>

class VyASMGetKey : public QDialog
{
    Q_OBJECT
public:
    explicit VyASMGetKey(QWidget *parent = nullptr) : QDialog(parent) {}
    void setKey(const uchar *) {}
    bool key(uchar *) const { return false; }
};

#endif // VYASMGETKEY_H
