#pragma once

#include <QCompleter>

// A flat completer over every word of the language definition
// ":/languages/zos.xml"; without the resource it completes nothing.
class QZorvCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit QZorvCompleter(QObject *parent = nullptr);
};
