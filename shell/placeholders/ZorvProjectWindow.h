// Placeholder: replaced when the real project window lands in the project library.
#ifndef ZORVPROJECTWINDOW_H
#define ZORVPROJECTWINDOW_H

#include "ZorvProject.h"

#include <QByteArray>
#include <QWidget>

class ZorvProjectWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool compiled MEMBER compiled NOTIFY compiledChanged)
public:
    explicit ZorvProjectWindow(QWidget *parent = nullptr) : QWidget(parent) {}

    bool setProject(ZorvProject *) { return false; }
    bool saveCurrentFile(bool) { return false; }
    bool saveBeforeClose() { return true; }
    bool isModified() const { return false; }
    QString projectName() const { return QString(); }
    QByteArray uploadImage() const { return QByteArray(); }
    QByteArray binary() const { return QByteArray(); }
    void applySettings() {}

    // The attached project (owned while attached); null without one.
    ZorvProject *project = nullptr;
    bool compiled = false;

public slots:
    void closeProject() {}
    bool saveProject() { return false; }
    void compile() {}
    void insert(const QString &) {}
    void copy() {}
    void cut() {}
    void paste() {}
    void showFindReplace() {}

signals:
    void copyAvailable(bool on);
    void projectModified(bool on);
    void compiledChanged(bool on);
    void compilationFinished(bool result);
    void information(QString message);
    void error(QString message);
    void hideRequested();
};

#endif // ZORVPROJECTWINDOW_H
