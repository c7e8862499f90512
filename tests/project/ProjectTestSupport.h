/*
 * Gives project tests a disposable folder to work in and a recorder of the errors a project emits.
 * The folder is deleted together with its ProjectFolder object. An ErrorLog hears only what is
 * emitted after its construction, so create it before the step under test.
 */
#pragma once

#include "ZorvProject.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

// A project folder written by the test: files by project-relative name.
class ProjectFolder
{
public:
    QString path(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }
    bool write(const QString &name, const QByteArray &content) const
    {
        const QString file = path(name);
        // QFile creates a missing file but not its missing parent folders, so they come first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
    }
    QByteArray read(const QString &name) const
    {
        QFile in(path(name));
        // The marker text tells a file that cannot be opened from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString &name) const { return QFileInfo::exists(path(name)); }

private:
    QTemporaryDir m_dir;
};

// Every text a project reported through error(), in order.
class ErrorLog
{
public:
    explicit ErrorLog(ZorvProject *project)
        : m_spy(project, &ZorvProject::error)
    {
    }
    QStringList texts() const
    {
        QStringList result;
        for (const QList<QVariant> &arguments : m_spy)
            result << arguments.at(0).toString();
        return result;
    }

private:
    QSignalSpy m_spy;
};
