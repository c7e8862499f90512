#pragma once

#include <QDialog>

namespace Ui {
class VyASMPreferences;
}

// The preferences dialog: shows the user-editable settings and writes all of
// them back when the user presses OK; Cancel stores nothing.
class VyASMPreferences : public QDialog
{
    Q_OBJECT
public:
    explicit VyASMPreferences(QWidget *parent = nullptr);
    ~VyASMPreferences() override;

private slots:
    void writeSettings();

private:
    void readSettings();

    Ui::VyASMPreferences *ui;
};
