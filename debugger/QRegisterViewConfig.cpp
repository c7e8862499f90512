/*
 * Builds the base buttons for a register table and links them to the table's format. Clicks leave
 * through selected(), and select() checks a button when the format changes elsewhere.
 */
#include "QRegisterViewConfig.h"

#include "ViewConfigButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <iterator>

QRegisterViewConfig::QRegisterViewConfig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QRegisterViewConfig"));
    setWindowTitle(tr("Form"));
    resize(95, 24);
    const ViewConfigButtons::Button buttons[] = {
        {"octTool", "8", tr("Octal"), QRegisterTableModel::Oct},
        {"decTool", "10", tr("Decimal"), QRegisterTableModel::Dec},
        {"hexTool", "16", tr("Hexadecimal"), QRegisterTableModel::Hex},
    };
    m_group = ViewConfigButtons::build(this, buttons, int(std::size(buttons)),
                                       QRegisterTableModel::Dec, false);
    // Listening to clicks rather than to check changes keeps select() silent, as setChecked() does
    // not raise idClicked.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0)
            emit selected(QRegisterTableModel::Type(id));
    });
}

QRegisterViewConfig::~QRegisterViewConfig() = default;

void QRegisterViewConfig::select(QRegisterTableModel::Type type)
{
    // button() returns null for an id the group lacks, in which case the current choice stays.
    if (QAbstractButton *button = m_group->button(int(type)))
        button->setChecked(true);
}
