#pragma once

#include <QDialog>
#include <QPalette>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDirEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// "New Project": name, directory, own sub-directory, the main script (a new
// one or an existing file), board support package and author. OK is enabled
// only for input it can act on; on OK the project directory is created and
// a new script written. The project itself is made by the caller from the
// getters.
class ZorvProjectCreator : public QDialog
{
    Q_OBJECT

public:
    explicit ZorvProjectCreator(QWidget *parent = nullptr);
    ~ZorvProjectCreator() override;

    QString projectName() const;
    QString projectDirectory() const;
    QString projectFilePath() const;
    QString scriptPath() const;
    QString author() const;
    QString bsp() const;

    static bool isValidName(const QString &text);
    // The text of a new script: a header comment and an empty main.
    static QString scriptTemplate(const QString &fileName, const QString &projectName, const QDateTime &created);

private slots:
    void on_mainSelectTool_clicked();
    void on_bspSelectTool_clicked();
    void accept_processor();
    void update();

private:
    struct Form
    {
        QLabel *label_2 = nullptr, *label = nullptr, *label_5 = nullptr, *label_4 = nullptr;
        QLineEdit *nameEdit = nullptr;
        QDirEdit *dirEdit = nullptr;
        QCheckBox *selfSubDirCheck = nullptr;
        QComboBox *scriptSourceSelector = nullptr;
        QStackedWidget *stackedWidget = nullptr;
        QLineEdit *mainNewEdit = nullptr;
        QLineEdit *mainExistEdit = nullptr;
        QToolButton *mainSelectTool = nullptr;
        QComboBox *boardCombo = nullptr;
        QToolButton *bspSelectTool = nullptr;
        QLineEdit *authorEdit = nullptr;
        QLabel *errorTextLabel = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    void setupForm();
    bool validate();
    bool refuse(const QString &text, QWidget *field);
    QString dirText() const;

    Form *ui;
    QPalette errorPalette;
    QPushButton *okButton = nullptr;
};
