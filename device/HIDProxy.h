#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QTimerEvent;

// Access to one USB HID device at a time: output reports, input reports
// through a polling timer, feature (or input) reports on request, an optional
// reply watch with a write queue, and the descriptor and bulk side that HID
// alone does not reach.
//
// A device is named by an id text "vvvv:pppp:serial" (vendor and product id
// as four hex digits each, then the serial number).
//
// Report-id arguments: 0 or more is the report's first byte; -1 uses the
// reportID property when it is 0 or more (writes then send no id byte when it
// is -1; reads use 0); -2 sends no id byte on writes (the data is the report)
// and acts as -1 on reads.
class HIDProxy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString device READ device WRITE setDeviceProperty NOTIFY deviceChanged)
    Q_PROPERTY(int reportID READ reportID WRITE setReportID)
    Q_PROPERTY(int reportSize READ reportSize WRITE setReportSize)
    Q_PROPERTY(int replyTimeout READ replyTimeout WRITE setReplyTimeout)
    Q_PROPERTY(int pollInterval READ pollInterval WRITE setPollInterval)
    Q_PROPERTY(int quirks READ quirks WRITE setQuirks)

public:
    enum Quirk {
        QUIRK_NONE = 0,
        // readReport reads input reports instead of feature reports.
        QUIRK_INPUT_VS_FEATURE = 1,
    };
    Q_ENUM(Quirk)

    // Class, subclass and protocol of a device or an interface; all three 0
    // when the value is not available.
    struct UsbClass
    {
        quint8 classCode = 0;
        quint8 subClass = 0;
        quint8 protocol = 0;

        bool isAvailable() const { return classCode != 0 || subClass != 0 || protocol != 0; }
    };

    // Data bytes of one report, without the id byte.
    static constexpr int MaxReportSize = 63;
    // The shortest poll interval in ms.
    static constexpr int MinPollInterval = 5;

    explicit HIDProxy(QObject *parent = nullptr);
    ~HIDProxy() override;

    // Ids of the attached devices with these ids (-1: any) whose product
    // string matches the pattern as a whole (empty: any).
    virtual QStringList enumerate(int vendorId, int productId, const QString &product) = 0;
    // Ids of the attached devices whose manufacturer and product strings match
    // the two patterns as a whole (case-sensitive; empty: any). A device
    // without a serial number is listed with "S/N" in its place.
    virtual QStringList enumerate(const QString &manufacturer, const QString &product) = 0;
    // Id of the open device; empty while closed.
    virtual QString device() const = 0;
    // Closes any open device, then opens the one the id names.
    virtual bool setDevice(const QString &id) = 0;
    virtual UsbClass deviceClass() = 0;
    virtual int interfaceCount() = 0;
    virtual UsbClass interfaceInfo(int index) = 0;
    virtual int endpointCount(int index) = 0;
    virtual bool isOpen() const = 0;
    virtual int backendType() const = 0;
    virtual void close() = 0;
    virtual int quirks() const = 0;
    virtual void setQuirks(int quirks) = 0;
    // One output report of the full report size: the id byte chosen by
    // reportId, then the first min(length, reportSize) bytes of data, then
    // zeros. True when the whole report went out.
    virtual bool writeReport(const QByteArray &data, int reportId = -1);
    virtual bool writeReport(const char *data, int length, int reportId = -1);
    virtual bool sendFeatureReport(const QByteArray &data, int reportId = -1);
    // Reads one feature report (input report with QUIRK_INPUT_VS_FEATURE) of
    // size data bytes; out gets the bytes after the id byte.
    virtual bool readReport(int size, QByteArray *out, int reportId = -1) = 0;
    // Waits up to timeoutMs for one input report (running a local event
    // loop); the data bytes read (without the id byte when reportID is set),
    // 0 when none came, -1 when the device was lost.
    virtual int waitForInput(int timeoutMs);
    // Reads, without waiting for the next poll, the input reports the device
    // has already sent, at most maxReports, each handled as a polled one
    // (processInRequest); the number of reports read.
    int readWaitingInput(int maxReports);
    // A copy of up to length data bytes of the last report read.
    virtual QByteArray inputData(int length) const;
    virtual bool bulkWrite(int interface, const QByteArray &data, int timeoutMs) = 0;
    virtual QByteArray bulkRead(int interface, int size, int timeoutMs, bool *ok = nullptr) = 0;
    // Writes at once when no reply is awaited, else keeps the report until
    // the awaited reply came.
    virtual void queueReport(const QByteArray &data, int reportId = -1);

    int reportID() const { return m_reportId; }
    void setReportID(int id) { m_reportId = id; }
    int reportSize() const { return m_reportSize; }
    // Kept within 0 to MaxReportSize, the room of the report buffers.
    void setReportSize(int size);
    int replyTimeout() const;
    // 0 switches the reply watch off for the following writes.
    void setReplyTimeout(int ms);
    int pollInterval() const { return m_pollInterval; }
    // Stores at least MinPollInterval and polls an open device at that rate.
    void setPollInterval(int ms);

signals:
    // One accepted input report, id byte included (a copy).
    void processInRequest(QByteArray data);
    // The id of a device just opened, or empty when the device was closed.
    void deviceChanged(QString name);
    // The device was lost or did not answer in time.
    void disconnected();

protected slots:
    void nack();

protected:
    virtual int rawRead() = 0;
    virtual bool rawWrite(int length) = 0;
    virtual bool rawSendFeature(const char *data, int length) = 0;

    void processInput(int count);
    void timerEvent(QTimerEvent *event) override;

    // For implementations: the poll timer, the reply watch and the queue.
    void startPolling();
    void stopPolling();
    void stopReplyWatch();
    void discardQueue();
    // The id byte for a read, by the report-id table.
    int readReportId(int reportId) const;

    // The last report read (id byte first when the device numbers its
    // reports) and how many of its bytes are valid.
    quint8 m_input[MaxReportSize + 1] = {};
    int m_inputCount = 0;
    // The report being written: optional id byte, then the data.
    quint8 m_output[MaxReportSize + 1] = {};

private:
    void setDeviceProperty(const QString &id) { setDevice(id); }
    // The id byte for a write, or -1 for none.
    int writeReportId(int reportId) const;

    struct QueuedReport
    {
        QByteArray data;
        int reportId; // resolved: an id byte, or -2 for none
    };

    int m_reportId = -1;
    int m_reportSize = MaxReportSize;
    QTimer m_replyTimer;
    int m_pollInterval = 0;
    int m_pollTimer = -1;
    QList<QueuedReport> m_writeQueue;
};
