// Main window: page selection, the log view and the progress bar.
#include "VyASMWindow.h"

#include "Preferences.h"
#include "QMaterialIcon.h"
#include "QStatusLabel.h"
#include "TailLimit.h"
#include "VyASMWindowForm.h"

#include <QAction>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

namespace {

// Far more lines than a day's work logs; floods of device text lose their
// oldest lines instead of slowing every new one down.
constexpr TailLimit LogLimit{20000, 2000};

} // namespace

// The one place that switches pages, so tool bars, unread marks and page stay in step. Changing
// the stack directly would leave the wrong tool bar showing and a mark uncleared.
void VyASMWindow::pagesel_clicked(int ind)
{
    ui->debugToolbar->setVisible(ind == MainPage::Debugger);
    ui->codeToolbar->setVisible(ind == MainPage::Editor);
    if (ind == MainPage::Messages)
        messageStatus->clearStatus();
    else if (ind == MainPage::Chat)
        chatStatus->clearStatus();
    else if (ind == MainPage::Device) {
        // Filled on entering the page; without a device, the old text is removed.
        if (messenger)
            ui->deviceInfoBrowser->setText(deviceInfoText);
        else
            ui->deviceInfoBrowser->clear();
    }
    ui->stackedWidget->setCurrentIndex(ind);
}

void VyASMWindow::enablePageActions()
{
    for (QAction *action : {ui->actionEditor, ui->actionDevice_Setup, ui->actionDebugger, ui->actionTerminal,
                            ui->actionChat})
        action->setEnabled(true);
}

// The index is stored in the action and also captured by value for the slot. Each call adds a
// connection, so an action should be bound once.
void VyASMWindow::bindPageAction(QAction *action, int index)
{
    action->setData(index);
    connect(action, &QAction::triggered, this, [this, index]() { pagesel_clicked(index); });
}

void VyASMWindow::appendLogLine(const QString &data, const QColor &color)
{
    // Device text that came before this line is shown before it.
    if (!deviceText.isEmpty())
        showDeviceTextBatch();
    QString text = data;
    // The line is put inside a font tag, so angle brackets in a message, such as a type name in a
    // compiler text, would otherwise be read as markup.
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    ui->logBrowser->append(QStringLiteral("<font color=\"%1\">%2</font>").arg(color.name(), text));
    trimAndFollowLog();
}

// Inserts through a cursor as plain text, so nothing needs escaping, and as a single edit, so the
// view is updated once for the batch. It does not flush waiting device text, because it is the
// function that flush uses.
void VyASMWindow::appendLogLines(const QStringList &lines, const QColor &color)
{
    QTextDocument *document = ui->logBrowser->document();
    QTextCursor cursor(document);
    QTextCharFormat format;
    format.setForeground(color);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString &line : lines) {
        // An empty document already has one block; starting another would leave a blank line on
        // top.
        if (!document->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), format);
        cursor.insertText(line, format);
    }
    cursor.endEditBlock();
    trimAndFollowLog();
}

void VyASMWindow::trimAndFollowLog()
{
    QTextDocument *document = ui->logBrowser->document();
    if (const int dropped = LogLimit.excess(document->blockCount())) {
        QTextCursor oldest(document);
        // Selects from the start of the document to the start of the first block to keep. Blocks
        // count from 0, so dropping 3 removes blocks 0 to 2 with their line ends.
        oldest.setPosition(document->findBlockByNumber(dropped).position(), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    QScrollBar *bar = ui->logBrowser->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void VyASMWindow::logInfo(QString data)
{
    appendLogLine(data, QMaterialIcon::instance()->color(QMaterialIcon::Success));
}

// Unlike logInfo, it can bring the log into view, if the user's preference says so.
void VyASMWindow::logError(QString data)
{
    appendLogLine(data, QMaterialIcon::instance()->color(QMaterialIcon::Error));
    if (Preferences::LogShow.read(settings))
        ui->actionLog->setChecked(true);
}

// Locks the device tool bar for the duration; each start therefore needs a progressHide, also when
// the work fails.
void VyASMWindow::progressBusy(const QString &format)
{
    ui->deviceBar->setEnabled(false);
    ui->progressBar->setFormat(format);
    ui->progressBar->setRange(0, 0);
    ui->progressBar->show();
}

// Does not show the bar; progressBusy has to come first. A value and maximum of 0 mean that the
// extent is unknown.
void VyASMWindow::progressUpdate(const QString &format, int value, int maximum)
{
    ui->progressBar->setFormat(format);
    if (value == 0 && maximum == 0) {
        ui->progressBar->setRange(0, 0);
    } else {
        // Set before the value, since the bar ignores a value outside its current range.
        ui->progressBar->setRange(0, maximum);
        ui->progressBar->setValue(value);
    }
}

void VyASMWindow::progressHide()
{
    ui->progressBar->hide();
    // The device may have gone while the work ran, so the tool bar is not simply switched back on.
    ui->deviceBar->setEnabled(messenger != nullptr);
}
