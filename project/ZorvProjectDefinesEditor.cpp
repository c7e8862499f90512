/*
 * Shows project-wide defines as an editable list beside four tool buttons, and moves them between
 * the caller and the owned model. setDefines() fills the model, the user edits rows in place, and
 * defines() reads them back; no project is written here. Import loads another project file into a
 * short-lived object and appends its defines to the rows already listed. Buttons reach their slots
 * through object names, so a name and its slot have to change together.
 */
#include "ZorvProjectDefinesEditor.h"

#include "ProjectDialogs.h"
#include "QMaterialIcon.h"
#include "ZorvProject.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Defines are read from another project without its scripts: a listed
// script that is gone does not keep them out of reach.
class DefinesImportResolver : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE makes this callable by name: on_importTool_clicked() passes "resolve" as text,
    // so renaming the method needs a change there too. Both arguments are ignored, as each missing
    // file gets the same Drop answer.
    Q_INVOKABLE ZorvProject::MissingFile resolve(const QString &, const QString &)
    {
        ZorvProject::MissingFile answer;
        answer.action = ZorvProject::MissingFile::Drop;
        return answer;
    }
};

namespace {

// The text goes in unescaped, so a "<" or "&" in a tip would be read as markup.
QString richTip(const QString &text)
{
    return QStringLiteral("<html><head/><body><p>") + text + QStringLiteral("</p></body></html>");
}

} // namespace

ZorvProjectDefinesEditor::ZorvProjectDefinesEditor(QWidget *parent)
    : QWidget(parent)
    , ui(new Form)
{
    setObjectName(QStringLiteral("ZorvProjectDefinesEditor"));
    resize(456, 183);
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    ui->listView = new QListView(this);
    ui->listView->setObjectName(QStringLiteral("listView"));
    ui->listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(ui->listView);
    auto *tools = new QVBoxLayout;
    row->addLayout(tools);
    // The object name decides which slot a button calls: "addTool" and its clicked() signal lead
    // to on_addTool_clicked().
    const auto makeTool = [this, tools](const char *name, const char *glyph, const QString &tip) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QLatin1String(name));
        tool->setText(QStringLiteral("..."));
        tool->setToolTip(richTip(tip));
        QMaterialIcon::instance()->setButtonIcon(QLatin1String(glyph), tool);
        tools->addWidget(tool);
        return tool;
    };
    ui->addTool = makeTool("addTool", "add", tr("Add a new macro definition"));
    ui->removeTool = makeTool("removeTool", "remove", tr("Remove selected macro definitions"));
    ui->clearTool = makeTool("clearTool", "delete_sweep", tr("Clear all macro definitions"));
    ui->importTool = makeTool("importTool", "assignment_return", tr("Import macro definitions from another project"));
    tools->addStretch();
    ui->listView->setModel(&model);
    // Has to come after the buttons exist and carry their names. A mismatch is not a compile
    // error; the button would simply do nothing.
    QMetaObject::connectSlotsByName(this);
}

ZorvProjectDefinesEditor::~ZorvProjectDefinesEditor()
{
    // The view goes before the model it shows.
    ui->listView->setModel(nullptr);
    // Form holds plain pointers, so this frees the struct alone. The widgets are children of this
    // widget and go later, in the base class destructor, when the model member is already gone.
    delete ui;
}

void ZorvProjectDefinesEditor::setDefines(const QStringList &list)
{
    model.setDefines(list);
}

QStringList ZorvProjectDefinesEditor::defines() const
{
    return model.texts();
}

void ZorvProjectDefinesEditor::keyPressEvent(QKeyEvent *event)
{
    // Return travels on to the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZorvProjectDefinesEditor::on_addTool_clicked()
{
    // The row starts with a placeholder because the model refuses empty text. If the user leaves
    // the edit without typing, the row "DEFINE" stays.
    const QModelIndex index = model.appendDefine(QStringLiteral("DEFINE"));
    ui->listView->setFocus(Qt::OtherFocusReason);
    ui->listView->setCurrentIndex(index);
    ui->listView->edit(index);
}

void ZorvProjectDefinesEditor::on_removeTool_clicked()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->listView->selectionModel()->selectedIndexes())
        rows << index.row();
    // std::unique drops equal neighbours only, so the sort has to come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Highest row first, so the numbers still to come stay right: with rows 1 and 3 chosen,
    // removing 1 first would move row 3 to 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        model.removeRows(*it, 1);
}

void ZorvProjectDefinesEditor::on_clearTool_clicked()
{
    model.setDefines(QStringList());
}

void ZorvProjectDefinesEditor::on_importTool_clicked()
{
    const QString file = ProjectDialogs::openFile(this, tr("Select Project"), ZorvProject::projectsDirectory(),
                                                  ZorvProject::projectFilter());
    if (file.isEmpty())
        return;
    ZorvProject other;
    DefinesImportResolver scriptsNotNeeded;
    // Set before load(), which is when listed files can turn out to be missing.
    other.setResolver(&scriptsNotNeeded, QStringLiteral("resolve"));
    if (!other.load(file)) {
        ProjectDialogs::warn(this, tr("Import Defines"), tr("Project could not be loaded"));
        return;
    }
    // Texts are not compared with the rows already there: importing the same project twice lists
    // its defines twice.
    for (const QString &text : other.defineList())
        model.appendDefine(text);
}

#include "ZorvProjectDefinesEditor.moc"
