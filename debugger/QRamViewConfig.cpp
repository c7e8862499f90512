/*
 * Builds the RAM format buttons and translates between button ids and format values. A click goes
 * out as selected(), while select() moves the check mark to match a format set elsewhere.
 */
#include "QRamViewConfig.h"

#include "ViewConfigButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <iterator>

QRamViewConfig::QRamViewConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QRamViewConfig"));
    setWindowTitle(tr("Form"));
    resize(287, 24);
    const ViewConfigButtons::Button buttons[] = {
        {"binTool", "2", tr("Binary"), QRamTableModel::Bin},
        {"octTool", "8", tr("Octal"), QRamTableModel::Oct},
        {"decTool", "10", tr("Decimal"), QRamTableModel::Dec},
        {"hexTool", "16", tr("Hexadecimal"), QRamTableModel::Hex},
        {"asciiTool", "A", tr("ASCII"), QRamTableModel::ASCII},
    };
    m_group = ViewConfigButtons::build(this, buttons, int(std::size(buttons)),
                                       QRamTableModel::Dec, true);
    // idClicked fires on clicks but not on setChecked(), so select() cannot echo back as a new
    // selection.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // QButtonGroup uses negative ids for buttons without an assigned one, and these name no
        // format.
        if (id >= 0)
            emit selected(QRamTableModel::Type(id));
    });
}

QRamViewConfig::~QRamViewConfig() = default;

void QRamViewConfig::select(QRamTableModel::Type type)
{
    if (QAbstractButton *button = m_group->button(int(type)))
        button->setChecked(true);
}
