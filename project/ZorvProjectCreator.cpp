/*
 * Runs the dialog that gathers the data of a new project and writes its first script. Changes to
 * the name, folder and script fields go through update() to validate(), which marks the first
 * faulty field and enables OK only when it finds none. OK leads to accept_processor(), which makes
 * the folder and the new script and closes the dialog only if that worked. The project file is not
 * written here; its path and the other choices are available from getters such as
 * projectFilePath() and scriptPath().
 */
#include "ZorvProjectCreator.h"

#include "ProjectDialogs.h"
#include "QDirEdit.h"
#include "QMaterialIcon.h"
#include "ZorvProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kScriptSuffix = QStringLiteral(".zos");

QString separator()
{
    return QString(QDir::separator());
}

} // namespace

ZorvProjectCreator::ZorvProjectCreator(QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
{
    setupForm();
    ui->boardCombo->setInsertPolicy(QComboBox::InsertAtBottom);
    okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    okButton->setEnabled(false);

    const QColor error = QMaterialIcon::instance()->color(QMaterialIcon::Error);
    // The error colour replaces a field's background: refuse() applies this palette and validate()
    // puts the application's palette back.
    errorPalette = QApplication::palette();
    errorPalette.setColor(QPalette::Base, error);
    QPalette labelPalette = ui->errorTextLabel->palette();
    labelPalette.setColor(QPalette::WindowText, error);
    ui->errorTextLabel->setPalette(labelPalette);

    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("folder_open"), ui->mainSelectTool);
    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("folder_open"), ui->bspSelectTool);
    ui->dirEdit->setPalette(errorPalette);
    ui->mainNewEdit->setPalette(errorPalette);

    for (const QString &name : ZorvProject::systemBsps())
        ui->boardCombo->addItem(name);
    // The item data tells the special entries from the boards: 1 is None, 2 is Custom, and a
    // system board has no data, which toInt() reads as 0.
    ui->boardCombo->addItem(tr("None"), 1);
    ui->boardCombo->addItem(tr("Custom"), 2);
    ui->boardCombo->setCurrentIndex(0);

    ui->selfSubDirCheck->setChecked(true);

    // Connected after the fields have their first values, so validation starts with the directory
    // text set at the end, when okButton and errorPalette are ready.
    connect(ui->nameEdit, &QLineEdit::textChanged, this, &ZorvProjectCreator::update);
    connect(ui->mainNewEdit, &QLineEdit::textChanged, this, &ZorvProjectCreator::update);
    connect(ui->mainExistEdit, &QLineEdit::textChanged, this, &ZorvProjectCreator::update);
    connect(ui->dirEdit, &QDirEdit::textChanged, this, &ZorvProjectCreator::update);
    connect(ui->selfSubDirCheck, &QCheckBox::clicked, this, &ZorvProjectCreator::update);
    connect(ui->scriptSourceSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZorvProjectCreator::update);
    // The button does not go straight to accept(), so the dialog can stay open when creating the
    // files fails.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ZorvProjectCreator::accept_processor);

    // A folder that does not exist (a fresh account without Documents, or a
    // setting left from a removed folder) would leave no way forward here.
    ui->dirEdit->setText(ZorvProject::projectsDirectory());
}

ZorvProjectCreator::~ZorvProjectCreator()
{
    // Frees only the struct of pointers; the widgets have Qt parents and are destroyed with the
    // dialog.
    delete ui;
}

void ZorvProjectCreator::setupForm()
{
    setObjectName(QStringLiteral("ZorvProjectCreator"));
    resize(643, 331);
    setWindowTitle(tr("New Project"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);

    const auto label = [this](const char *name, const QString &text) {
        auto *widget = new QLabel(text, this);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    const auto lineEdit = [this](const char *name, QWidget *parent) {
        auto *edit = new QLineEdit(parent ? parent : this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    const auto toolButton = [](const char *name, QWidget *parent) {
        auto *tool = new QToolButton(parent);
        tool->setObjectName(QLatin1String(name));
        tool->setText(QStringLiteral("..."));
        return tool;
    };

    ui->label_2 = label("label_2", tr("Project Name:"));
    ui->nameEdit = lineEdit("nameEdit", nullptr);
    form->addRow(ui->label_2, ui->nameEdit);

    ui->label = label("label", tr("Project Directory:"));
    ui->dirEdit = new QDirEdit(this);
    ui->dirEdit->setObjectName(QStringLiteral("dirEdit"));
    form->addRow(ui->label, ui->dirEdit);

    ui->selfSubDirCheck = new QCheckBox(tr("Put the project in its own subdirectory"), this);
    ui->selfSubDirCheck->setObjectName(QStringLiteral("selfSubDirCheck"));
    form->addRow(nullptr, ui->selfSubDirCheck);

    ui->scriptSourceSelector = new QComboBox(this);
    ui->scriptSourceSelector->setObjectName(QStringLiteral("scriptSourceSelector"));
    // The order counts: index 0 means a new script here, in the stacked pages, and in
    // scriptPath(), validate() and accept_processor(). A further entry would need a page at the
    // same position.
    ui->scriptSourceSelector->addItems({tr("New Script"), tr("Existing Script")});
    ui->stackedWidget = new QStackedWidget(this);
    ui->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    ui->mainNewEdit = lineEdit("mainNewEdit", page);
    ui->mainNewEdit->setText(QStringLiteral("main"));
    pageLayout->addWidget(ui->mainNewEdit);
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QHBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    ui->mainExistEdit = lineEdit("mainExistEdit", page2);
    ui->mainExistEdit->setReadOnly(true);
    ui->mainSelectTool = toolButton("mainSelectTool", page2);
    page2Layout->addWidget(ui->mainExistEdit);
    page2Layout->addWidget(ui->mainSelectTool);
    ui->stackedWidget->addWidget(page);
    ui->stackedWidget->addWidget(page2);
    form->addRow(ui->scriptSourceSelector, ui->stackedWidget);

    ui->label_5 = label("label_5", tr("Board:"));
    auto *boardRow = new QHBoxLayout;
    ui->boardCombo = new QComboBox(this);
    ui->boardCombo->setObjectName(QStringLiteral("boardCombo"));
    // Editable so that the box can show the path of a BSP file, which is not among its entries.
    ui->boardCombo->setEditable(true);
    ui->bspSelectTool = toolButton("bspSelectTool", this);
    boardRow->addWidget(ui->boardCombo, 1);
    boardRow->addWidget(ui->bspSelectTool);
    form->addRow(ui->label_5, boardRow);

    ui->label_4 = label("label_4", tr("Author:"));
    ui->authorEdit = lineEdit("authorEdit", nullptr);
    form->addRow(ui->label_4, ui->authorEdit);

    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *bottom = new QHBoxLayout;
    ui->errorTextLabel = label("errorTextLabel", QString());
    ui->errorTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ui->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(ui->errorTextLabel, 1);
    bottom->addWidget(ui->buttonBox);
    layout->addLayout(bottom);

    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->scriptSourceSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->stackedWidget,
            &QStackedWidget::setCurrentIndex);
    ui->stackedWidget->setCurrentIndex(0);
    connect(ui->mainSelectTool, &QToolButton::clicked, this, &ZorvProjectCreator::on_mainSelectTool_clicked);
    connect(ui->bspSelectTool, &QToolButton::clicked, this, &ZorvProjectCreator::on_bspSelectTool_clicked);
}

bool ZorvProjectCreator::isValidName(const QString &text)
{
    // ASCII letters and digits, "_", "-", ".", white space and parentheses.
    static const QRegularExpression name(QStringLiteral("\\A[A-Za-z0-9_\\-.\\s()]+\\z"));
    // The pattern has to cover the whole text and needs at least one character: "Motor v1.2
    // (test)" passes, "a/b" and an empty text fail.
    return name.match(text).hasMatch();
}

QString ZorvProjectCreator::dirText() const
{
    return ui->dirEdit->text();
}

QString ZorvProjectCreator::projectName() const
{
    return ui->nameEdit->text();
}

// With the folder /work and the project Blink this gives /work/Blink when the subdirectory box is
// ticked and /work when it is not. A relative folder is resolved against the working directory.
QString ZorvProjectCreator::projectDirectory() const
{
    QString dir = dirText();
    if (ui->selfSubDirCheck->isChecked())
        dir += separator() + projectName();
    return QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath());
}

QString ZorvProjectCreator::projectFilePath() const
{
    return projectDirectory() + separator() + projectName() + QStringLiteral(".zcpro");
}

// Computed from the fields at each call. For a new script, once accept_processor() has completed
// the name in its field, the result is the file it created.
QString ZorvProjectCreator::scriptPath() const
{
    if (ui->scriptSourceSelector->currentIndex() == 0) {
        QString name = ui->mainNewEdit->text();
        if (!name.endsWith(kScriptSuffix, Qt::CaseInsensitive))
            name += kScriptSuffix;
        return projectDirectory() + separator() + name;
    }
    const QString existing = ui->mainExistEdit->text();
    // A relative path counts from the chosen folder, not from the project's own subdirectory;
    // validate() resolves it the same way.
    if (QFileInfo(existing).isRelative())
        return dirText() + separator() + existing;
    return QDir::fromNativeSeparators(existing);
}

QString ZorvProjectCreator::author() const
{
    return ui->authorEdit->text();
}

// An empty result stands for None; otherwise it is the text in the box, such as a board name or
// the path of a BSP file.
QString ZorvProjectCreator::bsp() const
{
    if (ui->boardCombo->currentData().toInt() == 1)
        return QString();
    return ui->boardCombo->currentText();
}

// Hides QWidget::update() within this class, so a repaint has to be requested with the qualified
// name.
void ZorvProjectCreator::update()
{
    okButton->setEnabled(validate());
}

// Returns false so that validate() can pass the result straight on. The OK button is left alone,
// because validate() disables it before the first check.
bool ZorvProjectCreator::refuse(const QString &text, QWidget *field)
{
    ui->errorTextLabel->setText(text);
    field->setPalette(errorPalette);
    return false;
}

// Stops at the first problem, so there is one message at a time, and the fields behind it keep
// their old colour until the earlier ones are right. A field gets its normal palette back as soon
// as it passes.
bool ZorvProjectCreator::validate()
{
    const QPalette normal = QApplication::palette();
    okButton->setEnabled(false);
    ui->errorTextLabel->show();

    if (!isValidName(ui->nameEdit->text()))
        return refuse(tr("project name is invalid"), ui->nameEdit);
    ui->nameEdit->setPalette(normal);

    const QString dir = dirText();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return refuse(tr("project directory does not exist"), ui->dirEdit);
    ui->dirEdit->setPalette(normal);

    // Comes after the name and folder checks because the path is built from both. The name field
    // is marked again, since another name resolves the clash.
    if (QFileInfo::exists(projectFilePath()))
        return refuse(tr("the script file already exists"), ui->nameEdit);

    if (ui->scriptSourceSelector->currentIndex() != 0) {
        // The field on the page now hidden may still be coloured from before the switch.
        ui->mainNewEdit->setPalette(normal);
        const QString existing = ui->mainExistEdit->text();
        if (existing.isEmpty())
            return refuse(tr("please select an existing ZORV script"), ui->mainExistEdit);
        const QFileInfo script(QFileInfo(existing).isRelative() ? dir + separator() + existing : existing);
        if (!script.isFile())
            return refuse(tr("the script file does not exist"), ui->mainExistEdit);
        // suffix() is the part after the last dot, and the comparison heeds case: motor.v2.zos
        // passes, motor.ZOS does not.
        if (script.suffix() != QLatin1String("zos"))
            return refuse(tr("the script file is not a ZORV script"), ui->mainExistEdit);
        ui->mainExistEdit->setPalette(normal);
    } else {
        ui->mainExistEdit->setPalette(normal);
        // Whether the script already exists is not tested here; accept_processor() asks about
        // replacing it.
        if (!isValidName(ui->mainNewEdit->text()))
            return refuse(tr("the script file name is invalid"), ui->mainNewEdit);
        ui->mainNewEdit->setPalette(normal);
    }

    ui->errorTextLabel->hide();
    okButton->setEnabled(true);
    return true;
}

void ZorvProjectCreator::on_mainSelectTool_clicked()
{
    const QString file =
        ProjectDialogs::openFile(this, tr("Select Existing Script"), dirText(), ZorvProject::scriptFilter());
    if (!file.isEmpty())
        ui->mainExistEdit->setText(file);
}

void ZorvProjectCreator::on_bspSelectTool_clicked()
{
    const QString file = ProjectDialogs::openFile(this, tr("Select BSP"), dirText(),
                                                  tr("Board Support Package") + QStringLiteral("(*.zbsp)"));
    if (file.isEmpty())
        return;
    // The index goes first: changing it puts the entry's label into the edit line, which would
    // overwrite the path. It also moves the box off None, for which bsp() returns an empty string
    // whatever the text says.
    ui->boardCombo->setCurrentIndex(ui->boardCombo->findData(2));
    ui->boardCombo->setCurrentText(file);
}

QString ZorvProjectCreator::scriptTemplate(const QString &fileName, const QString &projectName,
                                           const QDateTime &created)
{
    // The three-argument arg() fills its places in one pass, so a "%2" inside a name would not be
    // replaced in turn.
    return QStringLiteral("/*\n * Zorv Script %1\n * Project: %2\n * Created %3\n */\n\n")
               .arg(fileName, projectName, created.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))) +
           QStringLiteral("var main() {\n    return 0;\n}\n");
}

// Each early return leaves the dialog open with the input kept. Steps already done are not undone,
// so a folder created here remains when the script cannot be written.
void ZorvProjectCreator::accept_processor()
{
    const QString dir = projectDirectory();
    if (ui->selfSubDirCheck->isChecked() && !QFileInfo::exists(dir) && !QDir().mkpath(dir)) {
        ProjectDialogs::warn(this, tr("Create Project"), tr("Cannot create directory %1").arg(dir));
        return;
    }
    // The project file is saved after this dialog: never over an existing one.
    if (QFileInfo::exists(projectFilePath())) {
        ProjectDialogs::warn(this, tr("Create Project"),
                             tr("The project file %1 already exists").arg(projectFilePath()));
        // The disk has changed since the last validation, so the form is checked again, which
        // disables OK and shows a reason.
        update();
        return;
    }

    if (ui->scriptSourceSelector->currentIndex() == 0) {
        QString name = ui->mainNewEdit->text();
        // The test heeds case, so main.ZOS becomes main.ZOS.zos. Writing the name back to the
        // field makes scriptPath() return the file created here.
        if (!name.endsWith(kScriptSuffix, Qt::CaseSensitive)) {
            name += kScriptSuffix;
            ui->mainNewEdit->setText(name);
        }
        const QString path = dir + separator() + name;
        // NewOnly makes open() fail if the file appears after the check below, so it is not
        // overwritten unasked.
        QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
        if (QFileInfo::exists(path)) {
            // Someone's script: replace it only when the user says so.
            const QMessageBox::StandardButton answer = ProjectDialogs::question(
                this, tr("Create Project"), tr("The script %1 already exists. Do you want to replace it?").arg(path),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
            mode = QIODevice::WriteOnly | QIODevice::Truncate;
        }
        QFile file(path);
        if (!file.open(mode)) {
            ProjectDialogs::warn(this, tr("Create Project"),
                                 tr("Cannot write to %1: %2").arg(path, file.errorString()));
            return;
        }
        const QByteArray text = scriptTemplate(name, projectName(), QDateTime::currentDateTime()).toUtf8();
        // write() may only fill the buffer, so flush() is needed to notice a full disk while the
        // dialog can still report it. A short write counts as a failure too.
        if (file.write(text) != text.size() || !file.flush()) {
            ProjectDialogs::warn(this, tr("Create Project"),
                                 tr("Cannot write to %1: %2").arg(path, file.errorString()));
            return;
        }
        file.close();
    }
    // Also reached with an existing script, for which nothing was written or copied.
    accept();
}
