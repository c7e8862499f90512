#pragma once

#include "ZorvProjectDefinesModel.h"

#include <QWidget>

class QListView;
class QToolButton;

// The project-wide defines as a list of editable lines with tools to add,
// remove, clear and import them from another project file.
class ZorvProjectDefinesEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ZorvProjectDefinesEditor(QWidget *parent = nullptr);
    ~ZorvProjectDefinesEditor() override;

    void setDefines(const QStringList &list);
    QStringList defines() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_addTool_clicked();
    void on_removeTool_clicked();
    void on_clearTool_clicked();
    void on_importTool_clicked();

private:
    struct Form
    {
        QListView *listView = nullptr;
        QToolButton *addTool = nullptr;
        QToolButton *removeTool = nullptr;
        QToolButton *clearTool = nullptr;
        QToolButton *importTool = nullptr;
    };
    Form *ui;
    ZorvProjectDefinesModel model;
};
