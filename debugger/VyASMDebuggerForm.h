#pragma once

#include <QCoreApplication>

class QCheckBox;
class QCodeEditor;
class QComboBox;
class QLabel;
class QPushButton;
class QRamViewConfig;
class QRegisterViewConfig;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolBox;
class QToolButton;
class QTreeView;
class QWidget;

// The widgets of the debugger page, built in code and named so that the
// page's on_<object>_<signal> slots bind to them.
class VyASMDebuggerForm
{
    // The form's texts belong to the debugger page's translation context.
    Q_DECLARE_TR_FUNCTIONS(VyASMDebugger)

public:
    void setupUi(QWidget *page);

    QSplitter *splitter = nullptr;
    QLabel *label_5 = nullptr;
    QComboBox *codeViewCombo = nullptr;
    QCheckBox *codeSwitchCheck = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *asmPage = nullptr;
    QTableView *asmTable = nullptr;
    QWidget *codePage = nullptr;
    QCodeEditor *codeEditor = nullptr;
    QToolBox *toolBox = nullptr;
    QWidget *asmregPage = nullptr;
    QLabel *label = nullptr;
    QRegisterViewConfig *registersViewCfg = nullptr;
    QTableView *registersView = nullptr;
    QLabel *label_2 = nullptr;
    QRegisterViewConfig *stackViewCfg = nullptr;
    QTableView *stackView = nullptr;
    QLabel *label_4 = nullptr;
    QToolButton *runtimeExpandTool = nullptr;
    QToolButton *runtimeCollapseTool = nullptr;
    QTreeView *runtimeTree = nullptr;
    QLabel *label_3 = nullptr;
    QRegisterViewConfig *vtableViewCfg = nullptr;
    QTableView *vtableView = nullptr;
    QWidget *ramPage = nullptr;
    QRamViewConfig *ramViewCfg = nullptr;
    QPushButton *ramSyncButton = nullptr;
    QTableView *ramView = nullptr;
};
