#pragma once

#include "AsmViewModel.h"
#include "DebugLocation.h"
#include "QRamTableModel.h"
#include "QRegisterTableModel.h"
#include "tvar.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>


class QStandardItem;
class QStandardItemModel;
class VyASMDebuggerForm;
class ZorvProject;

// The debugger page: the listing of the uploaded image with the current
// instruction marked, the script source with the current range highlighted,
// registers, stack words, VM flags, the function table and the RAM window.
// The main window sends the VM commands and feeds the replies into the slots;
// the page answers with its stepping mode, which tells whether to step again.
class VyASMDebugger : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)

public:
    enum Mode { Init = 0, RunToMain = 1, Step = 2, Next = 3, Run = 4 };
    Q_ENUM(Mode)

    explicit VyASMDebugger(QWidget *parent = nullptr);
    ~VyASMDebugger() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    void setRamSize(tvar ramSize);
    void setStackDepth(tvar depth);
    void setRegisterCount(tvar count);
    void storeFlags(tvar flags) { m_flags = flags; }
    void storeInterruptLevel(tvar level) { m_interruptLevel = level; }
    void setProject(ZorvProject *project);
    void clearProject();
    void reset();
    // The source texts of an image, by the names its debug section gives.
    using SourceTexts = QHash<QString, QByteArray>;
    // Loads velmora-zdb's JSON disassembly; false (and nothing changed) when
    // it is not a JSON object. The source view shows `sources`, the texts
    // the image was built from, until the next load; a file not among them
    // is read from the project when it is first shown, and kept as read.
    bool loadDisassembly(const QByteArray &json, const SourceTexts &sources = SourceTexts());
    void applyTheme();

    void loadDebugSymbols(const QJsonObject &data);
    bool showLocation(tvar eip);
    bool highlightLocation(const DebugLocation &loc);
    void stopStepping();

    // Single steps in RunToMain or Next mode that may pass without reaching a
    // new source range before stepping stops by itself.
    int stepLimit() const { return m_stepLimit; }
    void setStepLimit(int steps) { m_stepLimit = qMax(1, steps); }

    // Read access for the main window and tests.
    ZorvProject *project() const { return m_project; }
    tvar flags() const { return m_flags; }
    tvar stackDepth() const { return m_stackDepth; }
    tvar interruptLevel() const { return m_interruptLevel; }
    const QStringList &files() const { return m_files; }
    const QList<DebugLocation> &locations() const { return m_locations; }
    const DebugLocation *currentLocation() const;
    QString shownFile() const { return m_shownFile; }
    bool sourceStyleIsDark() const { return m_darkSourceStyle; }
    AsmViewModel *listingModel() { return &m_listingModel; }
    QRegisterTableModel *functionTableModel() { return &m_functionTableModel; }
    QRegisterTableModel *registersModel() { return &m_registersModel; }
    QRegisterTableModel *stackModel() { return &m_stackModel; }
    QRamTableModel *ramModel() { return &m_ramModel; }
    QStandardItemModel *flagsModel() const { return m_flagsModel; }

    static QString errorCodeName(tvar flags);
    // The character column (from 1) of a line that a byte column of its
    // UTF-8 text (from 1) points at.
    static tvar characterColumn(const QString &line, tvar byteColumn);
    static QString registerName(int row);

    // Whether the source view takes the dark style for an "Editor/Theme" value.
    static bool darkSourceStyleFor(int themeSetting, bool darkMode);

    // Largest number of debug locations read from one document.
    static constexpr int MaxLocations = 0x40000;

signals:
    void modeChanged(VyASMDebugger::Mode m);
    void debugsyms(bool avail);
    void information(QString data);
    void error(QString data);
    void syncRam();

public slots:
    void updateRegisters(QVector<tvar> regs);
    void setRam(int offset, QByteArray chunk);
    void updateFlags(tvar flags);
    void updateISR(tvar isr);
    void updateRam();
    void updateInfo();
    void setEip(tvar EIP);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_codeEditor_cursorPositionChanged();
    void on_ramSyncButton_clicked();
    void codeViewActivated(int idx);

private:
    void scrollListingTo(int row);
    void showCodePage(bool source);
    void setFlagValue(QStandardItem *item, bool on);
    void limitStepping();

    VyASMDebuggerForm *ui;
    QStandardItemModel *m_flagsModel = nullptr;
    QStandardItem *m_vmGroup = nullptr;
    QStandardItem *m_otherGroup = nullptr;
    Mode m_mode = Init;
    tvar m_flags = 0;
    tvar m_stackDepth = 0;
    tvar m_interruptLevel = 0;
    QStringList m_files;
    QList<DebugLocation> m_locations;
    int m_current = -1;
    QRegisterTableModel m_functionTableModel;
    QRegisterTableModel m_registersModel;
    QRamTableModel m_ramModel;
    QRegisterTableModel m_stackModel;
    AsmViewModel m_listingModel;
    ZorvProject *m_project = nullptr;
    // Guards the borrowed project: once it is deleted nothing is read from it.
    QPointer<ZorvProject> m_projectAlive;
    QString m_shownFile;
    // The texts the loaded listing was built from.
    SourceTexts m_sources;

    // Value items of the flags tree.
    QStandardItem *m_errorValue = nullptr;
    QStandardItem *m_segvValue = nullptr;
    QStandardItem *m_haltValue = nullptr;
    QStandardItem *m_ackValue = nullptr;
    QStandardItem *m_cryptValue = nullptr;
    QStandardItem *m_levelValue = nullptr;
    QStandardItem *m_depthValue = nullptr;

    // Document span of the current highlight.
    int m_highlightStart = 0;
    int m_highlightEnd = 0;

    int m_stepLimit = 10000;
    int m_stepsWithoutStop = 0;
    bool m_darkSourceStyle = false;
};
