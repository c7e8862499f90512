#pragma once

#include <QLineEdit>

class QToolButton;

// A line edit with a small flat tool button inside its right edge, shown
// while the pointer is over the field: it clears, pastes or opens a file.
class QToolLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum ToolType { Clear = 0, Paste = 1, Open = 2 };
    Q_ENUM(ToolType)

    explicit QToolLineEdit(QWidget *parent = nullptr, QToolLineEdit::ToolType tool = Clear);

    void setToolType(QToolLineEdit::ToolType type);
    void setToolIcon(const QIcon &icon);
    void setToolToolTip(const QString &text);

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    QToolButton *toolButton() const { return m_button; }

public slots:
    void open();

private slots:
    void updateSize();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QToolButton *m_button = nullptr;
    QString m_filter;
};
