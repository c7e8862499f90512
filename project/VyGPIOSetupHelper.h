#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

class QAbstractButton;
class QGroupBox;

// Writes the line that initialises one general-purpose I/O pin, for example
// PA5.MODE = GPIO_MODE_OUTPUT|GPIO_OTYPE_PP|GPIO_INIT_LOW; from the pin, mode
// and options the user picks. The flag names are defines of the board
// support packages; the compiler resolves them.
class VyGPIOSetupHelper : public QDialog
{
    Q_OBJECT

public:
    explicit VyGPIOSetupHelper(QWidget *parent);
    ~VyGPIOSetupHelper() override;

    // Offers the device's pins: one item "<label> (at <pin>)" per entry, in
    // label order, carrying the pin name.
    void setPinMap(const QMap<QString, QString> &map);
    QString code() const;

    // True for the pin names PA0 to PI15 exactly.
    static bool isPinName(const QString &text);

private:
    struct Form;
    void modeToggled(QAbstractButton *button, bool on);
    void updateOk();
    QString pinName() const;

    Form *ui;
    QHash<QAbstractButton *, QString> flags;
    QList<QGroupBox *> optionGroups;
    QHash<QAbstractButton *, QList<QGroupBox *>> modeGroups;
};
