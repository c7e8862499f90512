/*
 * Displays a byte block as C source text in a dialog whose first width fits a full line of output.
 * setBinary() keeps copies of the bytes and the name, and updateView() turns them into text
 * through the static cArray(), which needs no dialog and can be used alone.
 */
#include "ZorvProjectHexview.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QtMath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ZorvProjectHexview::ZorvProjectHexview(QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZorvProjectHexview"));
    resize(582, 439);
    setWindowTitle(tr("Zorv HexView"));

    ui->verticalLayout = new QVBoxLayout(this);
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->horizontalLayout = new QHBoxLayout;
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui->label = new QLabel(tr("View:"), this);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->horizontalLayout->addWidget(ui->label);
    ui->modeCArrayRadio = new QRadioButton(tr("C array"), this);
    ui->modeCArrayRadio->setObjectName(QStringLiteral("modeCArrayRadio"));
    ui->modeCArrayRadio->setChecked(true);
    ui->horizontalLayout->addWidget(ui->modeCArrayRadio);
    ui->horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui->verticalLayout->addLayout(ui->horizontalLayout);

    ui->plainTextEdit = new QPlainTextEdit(this);
    ui->plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    // Lines of 16 bytes as a C file shows them: fixed pitch, not wrapped.
    ui->plainTextEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui->verticalLayout->addWidget(ui->plainTextEdit);

    ui->buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui->verticalLayout->addWidget(ui->buttonBox);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so this is the connection that shuts the dialog.
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Wide enough for a whole line of 16 bytes beside the vertical scroll bar,
    // whatever the fixed font's width.
    const QString fullLine = QStringLiteral("0x00, ").repeated(16);
    // A full line is 16 times "0x00, ", or 96 characters, counting the comma and blank that
    // cArray() leaves before each line break.
    const int textWidth = QFontMetrics(ui->plainTextEdit->font()).horizontalAdvance(fullLine);
    const int margins = ui->verticalLayout->contentsMargins().left() + ui->verticalLayout->contentsMargins().right();
    const int frame = 2 * ui->plainTextEdit->frameWidth();
    // The margin applies on both sides and may be a fraction, so it is rounded up rather than cut.
    const int documentMargin = qCeil(2 * ui->plainTextEdit->document()->documentMargin());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->plainTextEdit);
    const int cursor = ui->plainTextEdit->cursorWidth();
    // Only widens: the 582 set above stays when the text needs less, and the height is kept.
    resize(qMax(width(), textWidth + documentMargin + frame + scrollBar + margins + cursor), height());
}

ZorvProjectHexview::~ZorvProjectHexview()
{
    delete ui;
}

void ZorvProjectHexview::setBinary(const QByteArray &bytes, const QString &arrayName)
{
    data = bytes;
    name = arrayName;
    updateView();
}

void ZorvProjectHexview::updateView()
{
    ui->plainTextEdit->setPlainText(cArray(data, name));
}

QString ZorvProjectHexview::cArray(const QByteArray &bytes, const QString &arrayName)
{
    QString text = QStringLiteral("static const unsigned char ");
    // Blanks alone are replaced: "my board" gives my_board, and other characters pass unchanged.
    // An empty name becomes "binary".
    text += arrayName.isEmpty() ? QStringLiteral("binary") : QString(arrayName).replace(QLatin1Char(' '), QLatin1Char('_'));
    text += QStringLiteral("[%1] = {").arg(bytes.size());
    // Six characters a byte cover "0x00" and its separator. This is a size hint only; the string
    // still grows if the line breaks need more.
    text.reserve(text.size() + bytes.size() * 6 + 8);
    for (int i = 0; i < bytes.size(); ++i) {
        // The separator goes before each byte but the first, so none trails the last. 17 bytes
        // give a line of 16 and a line of one; no bytes give just the braces.
        if (i == 0) {
            text += QLatin1Char('\n');
        } else {
            text += QLatin1String(", ");
            if (i % 16 == 0)
                text += QLatin1Char('\n');
        }
        // Without the cast a byte from 0x80 up could count as negative and not print as two
        // digits. The fill makes 10 come out as 0x0a.
        text += QStringLiteral("0x%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0'));
    }
    text += QLatin1String("\n};\n");
    return text;
}
