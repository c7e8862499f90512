/*
 * Gives the dialog's code direct access to each widget by a public pointer. One call of setupUi()
 * creates the widgets inside the given dialog and sets the pointers; retranslateUi() then only
 * renews the texts. The dialog reads and writes the widgets through this class and holds it by
 * pointer.
 */
#pragma once

// The preferences dialog's widgets: the tabs General, Connection and Editor.

#include <QCoreApplication>

// Only pointers are used below, so these names are enough; code that calls a widget must include
// its header itself.
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFontComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class QDirEdit;
class USBDeviceFilterBox;

class Ui_VyASMPreferences
{
    // The class is no QObject, so this supplies tr(), with the dialog's name as the translation
    // context.
    Q_DECLARE_TR_FUNCTIONS(VyASMPreferences)

public:
    // None of these pointers is set before setupUi() has run. They don't own anything: the widgets
    // are deleted with the dialog they were built in.
    QVBoxLayout *verticalLayout;
    QTabWidget *tabWidget;
    QDialogButtonBox *buttonBox;

    QWidget *generalTab;
    QVBoxLayout *generalLayout;
    QFormLayout *generalForm;
    QLabel *langLabel;
    QComboBox *langCombo;
    QLabel *themeLabel;
    QComboBox *themeCombo;
    QLabel *defaultDirLabel;
    QDirEdit *defaultDirEdit;
    QLabel *pollLabel;
    QSpinBox *pollSpin;
    QCheckBox *autoShowLogCheck;
    QGroupBox *deviceBox;
    QHBoxLayout *deviceLayout;
    QCheckBox *autoTimeSyncCheck;
    QGroupBox *emuGroup;
    QHBoxLayout *emuLayout;
    QLabel *emuPortLabel;
    QSpinBox *emuPortSpin;
    QGroupBox *debuggerBox;
    QHBoxLayout *debuggerLayout;
    QCheckBox *dbgRunToMainCheck;

    QWidget *connTab;
    QVBoxLayout *connLayout;
    USBDeviceFilterBox *usbFilter;
    QCheckBox *scanTcpCheck;
    QGroupBox *connUdpGroup;
    QHBoxLayout *connUdpLayout;
    QLabel *udpMeshPortLabel;
    QSpinBox *udpMeshPortSpin;

    QWidget *editorTab;
    QVBoxLayout *editorLayout;
    QFormLayout *editorForm;
    QLabel *editorFontLabel;
    QHBoxLayout *editorFontLayout;
    QFontComboBox *editorFontCombo;
    QSpinBox *editorFontSizeSpin;
    QLabel *editorTabWidthLabel;
    QHBoxLayout *editorTabLayout;
    QSpinBox *editorTabWidth;
    QCheckBox *editorSpacesCheck;
    QLabel *editorThemeLabel;
    QComboBox *editorThemeCombo;
    QHBoxLayout *editorChecksLayout;
    QVBoxLayout *editorLeftColumn;
    QVBoxLayout *editorRightColumn;
    QCheckBox *editorAutoParCheck;
    QCheckBox *editorAutoIndentCheck;
    QCheckBox *editorWordWrapCheck;
    QCheckBox *editorShowSpaceCheck;
    QCheckBox *editorCleanWhitespaceCheck;
    QCheckBox *editorFindToggle;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

private:
    void setupGeneralTab();
    void setupConnectionTab();
    void setupEditorTab();
};

namespace Ui {
// Supplies the name that the dialog's header declares in advance, which keeps this header out of
// it.
class VyASMPreferences : public Ui_VyASMPreferences
{
};
} // namespace Ui
