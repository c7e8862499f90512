#pragma once

#include <QLineEdit>

// A fixed-length editor for a few bytes shown as upper-case hex digits that
// the user overtypes; the text always holds exactly two digits per byte.
class QHexLineEdit : public QLineEdit
{
public:
    explicit QHexLineEdit(QWidget *parent = nullptr);

    int length() const { return m_length; }
    void setLength(int bytes);
    int fillByte() const { return m_fillByte; }
    void setFillByte(int value);
    void resetText();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void replaceDigits(int pos, const QString &digits, int cursor);
    QChar fillNibble() const;

    int m_length = 4;
    int m_fillByte = 0xFF;
};
