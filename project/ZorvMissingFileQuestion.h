#pragma once

#include "ZorvProject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Asks the user, while a project loads, what becomes of a listed file that
// is missing: locate it elsewhere, remove its entry from the project, or
// give up opening the project. The project's resolver (setResolver).
class ZorvMissingFileQuestion : public QObject
{
    Q_OBJECT

public:
    // The boxes and the file dialog are shown over `dialogParent`.
    explicit ZorvMissingFileQuestion(QWidget *dialogParent, QObject *parent = nullptr);

    // Makes this the resolver of `project` for its next load().
    void askFor(ZorvProject *project);

    Q_INVOKABLE ZorvProject::MissingFile resolve(const QString &item, const QString &absolutePath);
    // True once the user cancelled opening the project in a question.
    bool gaveUp() const { return m_gaveUp; }

private:
    QPointer<QWidget> m_dialogParent;
    bool m_gaveUp = false;
};
