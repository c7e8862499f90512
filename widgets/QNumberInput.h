#pragma once

#include <QLineEdit>
#include <QPalette>

// A line edit for one integer typed in decimal or hexadecimal (0x1F, 1Fh or
// 1F). Keeps a clamped value, shows hex text in blue and unparsable text with
// the error highlight, and steps the value with the Up and Down keys.
class QNumberInput : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(qlonglong minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(qlonglong maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(qlonglong singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(qlonglong value READ value WRITE setDecimalValue NOTIFY valueChanged)

public:
    enum Base { Dec = 0, Hex = 1 };
    Q_ENUM(Base)

    explicit QNumberInput(QWidget *parent = nullptr);

    qlonglong value() const { return m_value; }
    qlonglong minimum() const { return m_minimum; }
    qlonglong maximum() const { return m_maximum; }
    qlonglong singleStep() const { return m_singleStep; }

    void setValue(qlonglong value, QNumberInput::Base base);
    void setRange(qlonglong minimum, qlonglong maximum);
    void setMinimum(qlonglong minimum);
    void setMaximum(qlonglong maximum);
    void setSingleStep(qlonglong step) { m_singleStep = step; }

    bool isHex() const;
    static bool isHexText(const QString &text);

signals:
    void valueChanged(qlonglong value);

private slots:
    void internalTextChanged(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setDecimalValue(qlonglong value) { setValue(value, Dec); }
    QString formatted(qlonglong value, Base base) const;

    qlonglong m_minimum = 0;
    qlonglong m_maximum = 100;
    qlonglong m_singleStep = 1;
    qlonglong m_value = 0;
    QPalette m_errorPalette;
    QPalette m_hexPalette;
};
