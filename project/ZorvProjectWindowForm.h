#pragma once

#include <QCoreApplication>

class QCodeEditor;

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QToolLineEdit;
class QVBoxLayout;
class QWidget;

// The widgets of the project page, each with its object name, so the
// window's on_<name>_<signal> slots connect by name.
class ZorvProjectWindowForm
{
    // The form's texts belong to the project window's translation context.
    Q_DECLARE_TR_FUNCTIONS(ZorvProjectWindow)

public:
    void setupUi(QWidget *window);

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *controlWidget = nullptr;
    QHBoxLayout *controlLayout = nullptr;
    QLabel *projectNameLabel = nullptr;
    QComboBox *codeSelectorCombo = nullptr;
    QToolButton *codeSaveTool = nullptr;
    QToolButton *codeNewTool = nullptr;
    QToolButton *codeAddTool = nullptr;
    QToolButton *codeRemoveTool = nullptr;
    QToolButton *projectBspButton = nullptr;
    QToolButton *projectButton = nullptr;
    QCodeEditor *codeEditor = nullptr;
    QWidget *codeFindReplaceWidget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *label_6 = nullptr;
    QToolLineEdit *codeFindEdit = nullptr;
    QPushButton *codeFindPrevButton = nullptr;
    QPushButton *codeFindNextButton = nullptr;
    // The one case rule of Next, Previous, Replace and Replace All.
    QCheckBox *codeFindCaseCheck = nullptr;
    QLabel *label_7 = nullptr;
    QToolLineEdit *codeReplaceEdit = nullptr;
    QPushButton *codeReplaceButton = nullptr;
    QPushButton *codeReplaceAllButton = nullptr;
};
