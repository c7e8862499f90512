/*
 * Builds the configuration dialog with its three tabs and carries values between the fields and a
 * project. setProject() copies the project's values into the fields and remembers the project;
 * nothing is written until the caller runs apply() after the dialog was accepted. The board
 * package takes a longer path through changesPackage() and choosePackage(), since it can need a
 * question or fail. The output field also answers Ctrl+O with a file dialog, by way of the event
 * filter.
 */
#include "ZorvProjectEditor.h"

#include "ProjectDialogs.h"
#include "ZorvProject.h"
#include "ZorvProjectDefinesEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

ZorvProjectEditor::ZorvProjectEditor(QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
{
    setObjectName(QStringLiteral("ZorvProjectEditor"));
    setWindowTitle(tr("Configuration"));
    resize(514, 302);
    auto *layout = new QVBoxLayout(this);

    ui->tabWidget = new QTabWidget(this);
    ui->tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(ui->tabWidget);

    auto *projectTab = new QWidget;
    projectTab->setObjectName(QStringLiteral("projectTab"));
    auto *form = new QFormLayout(projectTab);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui->nameEdit = new QLineEdit(projectTab);
    ui->nameEdit->setObjectName(QStringLiteral("nameEdit"));
    ui->outputEdit = new QLineEdit(projectTab);
    ui->outputEdit->setObjectName(QStringLiteral("outputEdit"));
    ui->bspEdit = new QComboBox(projectTab);
    ui->bspEdit->setObjectName(QStringLiteral("bspEdit"));
    // Editable, so setCurrentText() can show a package that is not in the list, and the user can
    // type one.
    ui->bspEdit->setEditable(true);
    const auto label = [projectTab](const char *name, const QString &text) {
        auto *widget = new QLabel(text, projectTab);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    form->addRow(label("label", tr("Name:")), ui->nameEdit);
    form->addRow(label("label_2", tr("Output:")), ui->outputEdit);
    form->addRow(label("label_3", tr("Board Package:")), ui->bspEdit);
    ui->tabWidget->addTab(projectTab, tr("Project"));

    auto *definesTab = new QWidget;
    definesTab->setObjectName(QStringLiteral("definesTab"));
    auto *definesLayout = new QVBoxLayout(definesTab);
    ui->definesEditor = new ZorvProjectDefinesEditor(definesTab);
    ui->definesEditor->setObjectName(QStringLiteral("definesEditor"));
    definesLayout->addWidget(ui->definesEditor);
    ui->tabWidget->addTab(definesTab, tr("Defines"));

    auto *buildTab = new QWidget;
    buildTab->setObjectName(QStringLiteral("buildTab"));
    auto *buildLayout = new QVBoxLayout(buildTab);
    ui->optimizeCheck = new QCheckBox(tr("Optimization"), buildTab);
    ui->optimizeCheck->setObjectName(QStringLiteral("optimizeCheck"));
    ui->debugCheck = new QCheckBox(tr("Debug Symbols"), buildTab);
    ui->debugCheck->setObjectName(QStringLiteral("debugCheck"));
    buildLayout->addWidget(ui->optimizeCheck);
    buildLayout->addWidget(ui->debugCheck);
    buildLayout->addStretch();
    ui->tabWidget->addTab(buildTab, tr("Build"));
    ui->tabWidget->setCurrentIndex(0);

    ui->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(ui->buttonBox);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ui->outputEdit->installEventFilter(this);
    // Filling an empty combo box selects its first entry. setProject() then puts the project's own
    // package there, or clears the field if it has none, so the first entry is not taken for a
    // choice.
    ui->bspEdit->addItems(ZorvProject::systemBsps());
}

ZorvProjectEditor::~ZorvProjectEditor()
{
    delete ui;
}

void ZorvProjectEditor::setProject(ZorvProject *edited)
{
    // A null project leaves the fields and the remembered project as they were. The project is not
    // owned and has to outlive the use of this dialog.
    if (!edited)
        return;
    setWindowTitle(tr("Configure %1").arg(edited->name()));
    ui->nameEdit->setText(edited->name());
    ui->outputEdit->setText(edited->output());
    ui->bspEdit->setCurrentText(edited->bsp());
    ui->definesEditor->setDefines(edited->defineList());
    // The value may be stored as text or as a number: "1" and 1 both become "1" and tick the box.
    // A missing value counts as "0", and true becomes "true", which leaves the box clear.
    const QJsonValue optimize = edited->value(QStringLiteral("optimize"));
    const QString optimizeText =
        optimize.isUndefined() ? QStringLiteral("0") : optimize.toVariant().toString();
    ui->optimizeCheck->setChecked(optimizeText == QLatin1String("1"));
    ui->debugCheck->setChecked(edited->hasFlag(QLatin1String("debug")));
    project = edited;
}

void ZorvProjectEditor::apply()
{
    if (!project)
        return;
    // An emptied name or output field means no change: the project keeps its old value.
    const QString name = ui->nameEdit->text();
    if (!name.isEmpty() && name != project->name())
        project->setName(name);
    const QString output = ui->outputEdit->text();
    if (!output.isEmpty() && output != project->output())
        project->setOutput(output);
    // Saying No or a failure here affects the package alone; the defines and build options below
    // are still written.
    if (changesPackage())
        choosePackage(ui->bspEdit->currentText());
    project->setDefines(ui->definesEditor->defines());
    project->setValue(QStringLiteral("optimize"),
                      ui->optimizeCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    project->setFlag(QLatin1String("debug"), ui->debugCheck->isChecked());
}

// An empty field or the unchanged package is no change. ZorvProjectWindow asks this before
// apply(), to settle edits in the open package first.
bool ZorvProjectEditor::changesPackage() const
{
    const QString bsp = ui->bspEdit->currentText();
    return project && !bsp.isEmpty() && bsp != project->bsp();
}

void ZorvProjectEditor::choosePackage(const QString &text)
{
    // Asked after OK, when this dialog is gone from the screen.
    QWidget *boxParent = parentWidget() ? parentWidget() : this;
    const QString title = tr("Board Support Package");
    // The same choice is shown in the question and handed to takePackage(), so the files the user
    // agrees to are the ones acted on.
    const ZorvProject::PackageChoice choice = project->examinePackage(text);
    if (choice.outcome == ZorvProject::PackageChoice::Unreadable) {
        ProjectDialogs::warn(boxParent, title, choice.problem);
        return;
    }
    // No is the default, and any answer but Yes returns before takePackage(), with the project
    // untouched.
    if (choice.outcome == ZorvProject::PackageChoice::Replace &&
        ProjectDialogs::question(boxParent, title,
                                 tr("The project directory already holds a different %1:\n%2\n\n"
                                    "Replace it with %3?")
                                     .arg(choice.fileName, choice.target, choice.source),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString problem;
    if (!project->takePackage(choice, &problem)) {
        ProjectDialogs::warn(boxParent, title, problem);
        return;
    }
    // Recorded after takePackage() succeeded, so replacedPackage() does not name a file that was
    // left alone.
    if (choice.outcome == ZorvProject::PackageChoice::Replace)
        replacedFile = choice.target;
}

bool ZorvProjectEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (project && watched == ui->outputEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+O goes on to the field as usual.
        // Returning true keeps Ctrl+O from it.
        if (key->key() == Qt::Key_O && key->modifiers() == Qt::ControlModifier) {
            chooseOutput();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ZorvProjectEditor::chooseOutput()
{
    QString suggested = ui->outputEdit->text();
    if (suggested.isEmpty()) {
        // With no output set, the image is suggested beside the project file under the main
        // script's name: "boot.v2.zos" gives "boot.v2.zcs", as just the last suffix is dropped.
        suggested = QFileInfo(project->filePath()).absolutePath() + QDir::separator() +
                    QFileInfo(project->mainFilePath()).completeBaseName() + QStringLiteral(".zcs");
    }
    QString file = ProjectDialogs::saveFile(this, tr("Save As"), suggested, ZorvProject::binaryFilter());
    if (file.isEmpty())
        return;
    // The suffix is added, not exchanged: "image" becomes "image.zcs" and "image.bin" becomes
    // "image.bin.zcs", while "IMAGE.ZCS" stays.
    if (!file.endsWith(QLatin1String(".zcs"), Qt::CaseInsensitive))
        file += QStringLiteral(".zcs");
    // Changes the field alone; the project gets the path in apply().
    ui->outputEdit->setText(file);
}
