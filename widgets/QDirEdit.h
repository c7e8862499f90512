#pragma once

#include <QPalette>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

// A directory path field with a "..." chooser; a path that is not an
// existing directory gets the error background.
class QDirEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit QDirEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    bool isValid() const;

signals:
    void textChanged(QString text);

private slots:
    void on_edit_textChanged(QString text);
    void on_selector_clicked();

private:
    void setupUi();

    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *edit = nullptr;
    QToolButton *selector = nullptr;
    QPalette m_errorPalette;
};
