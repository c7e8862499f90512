#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

Gallery::Gallery(const QString &look)
{
    QString root = qEnvironmentVariable("ZORV_GALLERY_DIR");
    if (root.isEmpty())
        root = QDir::current().filePath(QStringLiteral("gallery"));
    m_directory = QDir(root).filePath(look);
    QDir().mkpath(m_directory);
}

QString Gallery::save(QWidget *widget, const QString &name) const
{
    widget->show();
    QApplication::processEvents();
    const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}
