#pragma once

#include "QSyntaxStyle.h"

#include <QPointer>
#include <QWidget>

class QCodeEditor;

// The strip left of a code editor's text that shows the line numbers of the
// visible lines, the current one emphasised, in the colours of the editor's style.
class QLineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit QLineNumberArea(QCodeEditor *editor);

    QSize sizeHint() const override;
    void setSyntaxStyle(QSyntaxStyle *style);
    QSyntaxStyle *syntaxStyle() const { return m_syntaxStyle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCodeEditor *m_editor;
    QPointer<QSyntaxStyle> m_syntaxStyle;
};
