#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A panel with a one-line title bar and a content area that folds away. In
// checkable mode a check box carries the title, folds the panel and reports
// an on/off choice.
class QFoldWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QFoldWidget(QWidget *parent = nullptr);

    void setCheckable(bool on);
    bool isChecked() const;
    void setTitle(const QString &title);
    QString title() const;
    void setWidget(QWidget *widget);
    void fold();
    void unfold();
    bool isFolded() const;

private slots:
    void on_foldTool_clicked();
    void on_foldCheck_clicked(bool on);

private:
    void setupUi();

    QVBoxLayout *verticalLayout = nullptr;
    QFrame *titleBar = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QToolButton *foldTool = nullptr;
    QCheckBox *foldCheck = nullptr;
    QLabel *titleLabel = nullptr;
    QFrame *widgetContainer = nullptr;
    QVBoxLayout *containerLayout = nullptr;
};
