#pragma once

#include <QDialog>
#include <QHash>
#include <QModelIndex>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTableWidget;
class QToolButton;
class QTreeView;

namespace zorv {
class Bsp;
}

// The board support package of the open project: peripherals with their
// registers, addresses and access rights, the package's defines and its
// memory layout. For the selected register it writes one line of code that
// reads, assigns, copies out or fills the register, and hands it on through
// insert().
class ZorvProjectBSPView : public QDialog
{
    Q_OBJECT

public:
    // Custom roles of the register tree's cells.
    enum Role { AccessRole = Qt::UserRole + 1, KindRole = Qt::UserRole + 2 };
    enum Kind { PeripheralCell = 0, RegisterCell = 1, AddressCell = 2, AccessCell = 3 };

    explicit ZorvProjectBSPView(QWidget *parent = nullptr);
    ~ZorvProjectBSPView() override;

    void setBsp(const zorv::Bsp *bsp);
    QString registerPath(const QModelIndex &index) const;

signals:
    void insert(QString text);

private slots:
    void bspTable_currentChanged(QModelIndex current, QModelIndex previous);
    void on_regGetTool_clicked();
    void on_regSetTool_clicked();
    void on_regReadTool_clicked();
    void on_regWriteTool_clicked();
    void editorTextChanged(QString text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Form
    {
        QSplitter *splitter = nullptr;
        QTreeView *bspTable = nullptr;
        QWidget *widget = nullptr;
        QGroupBox *registerGroup = nullptr;
        QLineEdit *regGetEdit = nullptr, *regSetEdit = nullptr, *regReadEdit = nullptr, *regWriteEdit = nullptr;
        QToolButton *regGetTool = nullptr, *regSetTool = nullptr, *regReadTool = nullptr, *regWriteTool = nullptr;
        QGroupBox *groupBox = nullptr;
        QTableWidget *definesTable = nullptr;
        QGroupBox *aboutGroup = nullptr;
        QLineEdit *bspNameView = nullptr, *bspRamView = nullptr, *bspDataView = nullptr, *bspPeriphView = nullptr;
        QPushButton *closeButton = nullptr;
    };
    void setupForm();
    QStandardItemModel *buildModel() const;
    QString currentPath() const;

    Form *ui;
    const zorv::Bsp *bsp = nullptr;
    QHash<QLineEdit *, QToolButton *> tools;
};
