/*
 * Hands the identity macros to Qt's application object; a QSettings built without names relies on
 * them, so call this first.
 */
#include "AppIdentity.h"

#include <QApplication>
#include <QIcon>

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
    QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORV_IDE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(ZORV_IDE_ICON)));
}
