/*
 * Shows one chat message: a rich-text child label holds the text, and paintEvent draws the time
 * beside it, with a coloured state dot for own messages. setMessage chooses the state; a Pending
 * one starts the five-second timer, and matchReceipt or delivery_timeout then settles it. m_state
 * also decides the label's side and the HTML prefix.
 */
#include "QChatLabel.h"

#include "ChatCodec.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

namespace {
const char kOwnStyle[] =
    "QLabel{padding:2px;border:1px solid grey; border-radius: 3px; background-color: rgba(216,216,216,70%);}";
const char kIncomingStyle[] =
    "QLabel{padding:2px;border:1px solid grey; border-radius: 3px; background-color: rgba(76,181,33,70%);}";
const char kTimeFormat[] = "H:mm";
} // namespace

QChatLabel::QChatLabel(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , label(new QLabel(this))
    , timer(this)
    , m_time(QDateTime::fromMSecsSinceEpoch(0))
{
    // The member font hides QWidget::font(), so the call has to be qualified.
    font = QWidget::font();
    // A font sized in pixels reports a point size of -1 and is left alone. Otherwise 14 points
    // become 10, and 12 become 9 because of the lower bound.
    if (font.pointSize() > 0)
        font.setPointSize(qMax(9, font.pointSize() - 4));
    timer.setSingleShot(true);
    timer.setInterval(5000);
    connect(&timer, &QTimer::timeout, this, &QChatLabel::delivery_timeout);
    label->move(0, 0);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    updateSize();
}

void QChatLabel::setMessage(quint16 address, quint8 port, const QString &text, bool outgoing,
                            const QByteArray &sentBytes)
{
    m_time = QDateTime::currentDateTime();
    m_address = address;
    m_text = text;
    m_sentBytes = sentBytes.isEmpty() ? text.toUtf8() : sentBytes;

    QString display = ChatCodec::displayHtml(text);
    if (outgoing) {
        // No receipt is awaited for a broadcast or for another port, so such a message counts as
        // delivered at once.
        if (address == ChatCodec::Broadcast || port != ChatCodec::ChatPort) {
            m_state = Delivered;
        } else {
            m_state = Pending;
            timer.start();
        }
        label->setStyleSheet(QLatin1String(kOwnStyle));
    } else {
        m_state = Incoming;
        timer.stop();
        display = QStringLiteral("<i>%1@%2</i><br>").arg(ChatCodec::addressText(address)).arg(port) + display;
        label->setStyleSheet(QLatin1String(kIncomingStyle));
    }
    label->setText(display);
    updateSize();
    update();
}

bool QChatLabel::matchReceipt(quint16 address, quint16 checksum)
{
    // NotDelivered passes this test, so a receipt arriving after the timeout still marks the
    // message delivered. A message already delivered refuses a repeated one.
    if (m_state == Incoming || m_state == Delivered || address != m_address)
        return false;
    if (ChatCodec::checksum(m_sentBytes) != checksum)
        return false;
    timer.stop();
    m_state = Delivered;
    update();
    return true;
}

QString QChatLabel::labelText() const
{
    return label->text();
}

QString QChatLabel::htmlText() const
{
    // setMessage has already put the sender's line into an incoming label.
    if (m_state == Incoming)
        return label->text();
    QString state;
    switch (m_state) {
    case Delivered: state = tr("delivered"); break;
    case Pending: state = tr("pending"); break;
    case NotDelivered: state = tr("not delivered"); break;
    default: state = tr("unknown"); break;
    }
    return tr("<i>Me (%1)</i><br>").arg(state) + label->text();
}

void QChatLabel::updateSize()
{
    label->resize(label->sizeHint());
    const QFontMetrics metrics(font);
    const QSize timeSize = metrics.size(Qt::TextSingleLine, QStringLiteral("00:00"));
    const int tw = timeSize.width();
    const int th = timeSize.height();
    // Width leaves room for the time column: a 100 pixel label and a 30 pixel time need 100 + 35 +
    // 20 = 155. The height has to fit the dot above the time even when the label is a single line.
    setMinimumSize(label->width() + qMax(tw + 5, 24) + 20, qMax(label->height() + 20, th + 34));
}

void QChatLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label takes the side opposite the time that paintEvent draws.
    if (m_state == Incoming)
        label->move(10, 10);
    else
        label->move(width() - label->width() - 10, 10);
}

void QChatLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    const QString timeText = m_time.toString(QLatin1String(kTimeFormat));
    const QSize bounds = QFontMetrics(font).size(Qt::TextSingleLine, timeText) + QSize(2, 2);
    const int w = bounds.width();
    const int h = bounds.height();
    const bool own = m_state != Incoming;
    const int x = own ? 5 : width() - w - 5;
    if (own) {
        QColor fill = Qt::red;
        if (m_state == Pending)
            fill = QColor(QStringLiteral("#989898"));
        else if (m_state == Delivered)
            fill = QColor(QStringLiteral("#4CB521"));
        QPen outline(Qt::black);
        outline.setCosmetic(true);
        painter.setPen(outline);
        painter.setBrush(fill);
        // Centred over the time: with w = 32 the dot spans 16 to 26, around x + 16 = 21.
        painter.drawEllipse(QRect(x + w / 2 - 5, 7, 10, 10));
    }
    painter.setPen(QColor(QStringLiteral("#6A6A6A")));
    painter.drawText(QRect(x, height() - h - 5, w, h), Qt::TextSingleLine, timeText);
}

void QChatLabel::delivery_timeout()
{
    m_state = NotDelivered;
    update();
}
