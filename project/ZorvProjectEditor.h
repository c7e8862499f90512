#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QTabWidget;
class ZorvProject;
class ZorvProjectDefinesEditor;

// The project's configuration: name, image location, board support
// package, project-wide defines, optimisation and debug symbols. Filled
// from a project with setProject(); apply() writes the values back.
class ZorvProjectEditor : public QDialog
{
    Q_OBJECT

public:
    explicit ZorvProjectEditor(QWidget *parent = nullptr);
    ~ZorvProjectEditor() override;

    void setProject(ZorvProject *project);
    void apply();
    // True when apply() is to take another package than the project's.
    bool changesPackage() const;
    // The project's file that apply() replaced with the chosen package;
    // empty when none was replaced.
    QString replacedPackage() const { return replacedFile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Form
    {
        QTabWidget *tabWidget = nullptr;
        QLineEdit *nameEdit = nullptr;
        QLineEdit *outputEdit = nullptr;
        QComboBox *bspEdit = nullptr;
        ZorvProjectDefinesEditor *definesEditor = nullptr;
        QCheckBox *optimizeCheck = nullptr;
        QCheckBox *debugCheck = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    void chooseOutput();
    // The package field's choice, taken into the project: replacing the
    // project's own file of that name is asked first; a failure is told.
    void choosePackage(const QString &text);

    Form *ui;
    ZorvProject *project = nullptr;
    QString replacedFile;
};
