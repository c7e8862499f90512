/*
 * Joins a line edit and a chooser button into one directory field. Both typing and choosing end in
 * a text change of the line edit, whose slot checks the path, sets the background and passes the
 * signal on.
 */
#include "QDirEdit.h"

#include "DialogHook.h"
#include "QMaterialIcon.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

QDirEdit::QDirEdit(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    m_errorPalette = QApplication::palette();
    // Base is the palette role a line edit uses for its background. The colour is read once, so
    // later changes to the presets do not reach this palette.
    m_errorPalette.setBrush(QPalette::Base, QMaterialIcon::instance()->color(QMaterialIcon::Error));
    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("folder"), selector);
}

void QDirEdit::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QDirEdit"));
    resize(357, 25);
    setWindowTitle(tr("Form"));

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    horizontalLayout->addWidget(edit);

    selector = new QToolButton(this);
    selector->setObjectName(QStringLiteral("selector"));
    selector->setText(QStringLiteral("..."));
    horizontalLayout->addWidget(selector);

    // Connects the on_edit_ and on_selector_ slots by object name, so the children must already
    // exist and their names must match the slot names.
    QMetaObject::connectSlotsByName(this);
}

QString QDirEdit::text() const
{
    return edit->text();
}

void QDirEdit::setText(const QString &text)
{
    edit->setText(text);
}

bool QDirEdit::isValid() const
{
    const QString path = edit->text();
    // The empty test is needed because QDir takes an empty path as the current directory, which
    // exists.
    return !path.isEmpty() && QDir(path).exists();
}

void QDirEdit::on_edit_textChanged(QString text)
{
    if (!text.isEmpty() && QDir(text).exists())
        edit->setPalette(QApplication::palette());
    else
        edit->setPalette(m_errorPalette);
    // Sent for invalid paths too; receivers can ask isValid().
    emit textChanged(text);
}

void QDirEdit::on_selector_clicked()
{
    const QString directory = DialogHook::getExistingDirectory(
        QApplication::activeModalWidget(), tr("Select directory"), edit->text());
    // An empty result keeps the path already entered.
    if (!directory.isEmpty())
        edit->setText(directory);
}
