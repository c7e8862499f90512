#pragma once

#include "VyHalPacket.h"

#include <QDialog>

// Asks for the 8-byte key of the packet cipher, as 8 printable characters
// (ASCII) or as 16 hex digits (HEX). The key lives only in the caller's
// array; the edit shows it masked until the user starts typing.
class VyASMGetKey : public QDialog
{
    Q_OBJECT

public:
    explicit VyASMGetKey(QWidget *parent = nullptr);
    ~VyASMGetKey() override;

    // Shows the key: ASCII when all eight bytes are printable, else HEX.
    void setKey(const VyHalKey &key);
    void setKey(const uchar key[8]);
    // Reads the edit into key; false (key unchanged) unless the edit holds
    // 8 printable characters or 16 hex digits.
    bool key(VyHalKey &key) const;
    bool key(uchar key[8]) const;

private slots:
    void on_hexRadio_toggled(bool on);

private:
    struct Form;
    Form *m_form;
};
