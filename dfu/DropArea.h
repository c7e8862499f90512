#pragma once

#include <QLabel>

class QMimeData;

// The target where the user hands over a firmware package: drop one local
// file on it, or double-click it and choose a file. Remembers the last path
// under "UI/DropArea_File".
class DropArea : public QLabel
{
    Q_OBJECT

public:
    static const char *const SettingsKey;

    explicit DropArea(QWidget *parent = nullptr);

    // Where the picture goes for the current size (lower left corner).
    QRect pictureRect() const;

signals:
    void changed(QString file);

public slots:
    void clear();
    // Ignores texts from outside: the area shows its own prompt or file name.
    void setText(const QString &text);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static QString singleLocalFile(const QMimeData *mime);

    bool m_dark;
};
