#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;

// Shows a block of bytes (the project's image) as a C array to copy into a
// C program.
class ZorvProjectHexview : public QDialog
{
    Q_OBJECT

public:
    explicit ZorvProjectHexview(QWidget *parent = nullptr);
    ~ZorvProjectHexview() override;

    void setBinary(const QByteArray &data, const QString &name);
    void updateView();

    // The text of the view: one static const unsigned char array named after
    // `name` (blanks become underscores), 16 bytes a line.
    static QString cArray(const QByteArray &data, const QString &name);

private:
    struct Form
    {
        QVBoxLayout *verticalLayout = nullptr;
        QHBoxLayout *horizontalLayout = nullptr;
        QLabel *label = nullptr;
        QRadioButton *modeCArrayRadio = nullptr;
        QPlainTextEdit *plainTextEdit = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    Form *ui;
    QByteArray data;
    QString name;
};
