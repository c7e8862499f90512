/*
 * Runs the external disassembler on a file path or on bytes fed as input and keeps what it
 * printed. Both run() overloads end in execute(), which either refuses with finished(false) or
 * creates a controller whose non-null pointer marks the run as active. When that controller
 * finishes, its output is stored and the pointer cleared before finished() goes out, so document()
 * is to be read from then on.
 */
#include "ZorvDisassembler.h"

#include "CompilerController.h"
#include "CompilerWorker.h"
#include "DialogHook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ZorvDisassembler::ZorvDisassembler(QObject *parent)
    : QObject(parent)
    , m_runTimeoutMs(CompilerWorker::DefaultRunTimeoutMs)
{
    if (QCoreApplication::instance())
        m_program = QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("velmora-zdb");
}

ZorvDisassembler::~ZorvDisassembler()
{
    delete m_controller;
}

void ZorvDisassembler::run(QString file)
{
    // An absolute path never starts with '-', so no file name reads as an option.
    execute({QStringLiteral("-j"), QStringLiteral("-d"), QFileInfo(file).absoluteFilePath()}, QByteArray());
}

void ZorvDisassembler::run(QByteArray data)
{
    execute({QStringLiteral("-j"), QStringLiteral("-d")}, data);
}

void ZorvDisassembler::execute(const QStringList &arguments, const QByteArray &input)
{
    const QFileInfo program(m_program);
    if (m_program.isEmpty() || !program.isFile() || !program.isExecutable()) {
        warn(tr("Local debugger executable is missing"));
        emit finished(false);
        return;
    }
    // The refused call emits finished(false) too, while the earlier run goes on and emits its own
    // finished() later. m_document stays as it was.
    if (m_controller) {
        warn(tr("The disassembler process is still running. Please wait"));
        emit finished(false);
        return;
    }

    m_controller = new CompilerController(this);
    m_controller->setRunTimeout(m_runTimeoutMs);
    m_controller->setInput(input);
    connect(m_controller, &CompilerController::finished, this, &ZorvDisassembler::compileTool_finished,
            Qt::DirectConnection);
    connect(m_controller, &CompilerController::output, this, &ZorvDisassembler::compileTool_output,
            Qt::DirectConnection);
    emit m_controller->compile(QStringList{m_program} + arguments, input);
}

void ZorvDisassembler::compileTool_finished(bool result)
{
    if (!m_controller)
        return;
    m_document = result ? m_controller->stdoutData() : QByteArray();
    // This slot runs inside the controller's own signal, so the deletion has to wait for the event
    // loop. Clearing the pointer before finished() lets a receiver start the next run straight
    // away.
    m_controller->deleteLater();
    m_controller = nullptr;
    emit finished(result);
}

void ZorvDisassembler::compileTool_output(QString line)
{
    emit error(line);
}

void ZorvDisassembler::warn(const QString &text)
{
    // Boxes need a widget application; without one the text goes to the log.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        emit error(text);
        return;
    }
    DialogHook::warning(QApplication::activeWindow(), tr("Disassembler"), text);
}
