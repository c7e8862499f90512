#pragma once

#include <ZorvProject.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopedPointer>
#include <QTemporaryDir>

// A saved project in a temporary folder with the given files (name -> bytes),
// the first name being its main script, as the IDE keeps projects on disk.
class TestProject
{
public:
    explicit TestProject(const QMap<QString, QByteArray> &files)
    {
        if (!m_folder.isValid() || files.isEmpty())
            return;
        QStringList paths;
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            QFile file(m_folder.filePath(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return;
            paths.append(file.fileName());
        }
        const QString main = paths.takeFirst();
        m_project.reset(ZorvProject::create(main, paths, QStringLiteral("test"), QStringLiteral("tester"),
                                            QString()));
        if (!m_project->save())
            m_project.reset();
    }

    bool isValid() const { return !m_project.isNull(); }
    ZorvProject *project() const { return m_project.data(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    void release() { m_project.reset(); }

private:
    QTemporaryDir m_folder;
    QScopedPointer<ZorvProject> m_project;
};
