/*
 * Lets the user enter an 8-byte key as hex digits or as plain characters. setKey turns a key into
 * text and picks the matching format, and key turns the text back into bytes and reports whether
 * that worked. The hex radio button drives the format: each toggle changes the accepted pattern
 * and empties the edit. The byte-array overloads copy through a VyHalKey, so they share the
 * conversion of the others.
 */
#include "VyASMGetKey.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstring>

struct VyASMGetKey::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QFormLayout *formLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *keyEdit = nullptr;
    QLabel *label_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QRadioButton *hexRadio = nullptr;
    QRadioButton *asciiRadio = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("VyASMGetKey"));
        dialog->resize(344, 107);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        formLayout = new QFormLayout;
        formLayout->setObjectName(QStringLiteral("formLayout"));
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        keyEdit = new QLineEdit(dialog);
        keyEdit->setObjectName(QStringLiteral("keyEdit"));
        // The key is a secret: masked until the user types a new one.
        keyEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        label->setBuddy(keyEdit);
        formLayout->addRow(label, keyEdit);
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        hexRadio = new QRadioButton(dialog);
        hexRadio->setObjectName(QStringLiteral("hexRadio"));
        hexRadio->setChecked(true);
        asciiRadio = new QRadioButton(dialog);
        asciiRadio->setObjectName(QStringLiteral("asciiRadio"));
        horizontalLayout->addWidget(hexRadio);
        horizontalLayout->addWidget(asciiRadio);
        formLayout->addRow(label_2, horizontalLayout);
        verticalLayout->addLayout(formLayout);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        verticalLayout->addWidget(buttonBox);
        retranslateUi(dialog);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("VyASMGetKey", "Setup Encryption Key"));
        label->setText(QCoreApplication::translate("VyASMGetKey", "Key:"));
        label_2->setText(QCoreApplication::translate("VyASMGetKey", "Format:"));
        hexRadio->setText(QCoreApplication::translate("VyASMGetKey", "HEX"));
        asciiRadio->setText(QCoreApplication::translate("VyASMGetKey", "ASCII"));
    }
};

VyASMGetKey::VyASMGetKey(QWidget *parent)
    : QDialog(parent)
    , m_form(new Form)
{
    m_form->setupUi(this);
    // Connects hexRadio's toggled signal to on_hexRadio_toggled by name, so the object name set in
    // setupUi and the slot's name must stay in step.
    QMetaObject::connectSlotsByName(this);
}

VyASMGetKey::~VyASMGetKey()
{
    delete m_form;
}

void VyASMGetKey::setKey(const VyHalKey &key)
{
    const QString text = keyToText(key);
    // Eight characters mean one per byte, shown as ASCII; any other length is shown as hex.
    if (text.size() == 8)
        m_form->asciiRadio->setChecked(true);
    else
        m_form->hexRadio->setChecked(true);
    // The text goes in last, because a change of radio button runs on_hexRadio_toggled, which
    // clears the edit.
    m_form->keyEdit->setText(text);
}

void VyASMGetKey::setKey(const uchar key[8])
{
    VyHalKey copy;
    // copy.size() bytes are read, so the pointer must refer to at least that many; the language
    // does not enforce the [8] in the signature.
    std::memcpy(copy.data(), key, copy.size());
    setKey(copy);
}

bool VyASMGetKey::key(VyHalKey &key) const
{
    return keyFromText(m_form->keyEdit->text(), key);
}

bool VyASMGetKey::key(uchar key[8]) const
{
    VyHalKey copy;
    // Starts from the caller's bytes. On failure only this copy can have changed, and the caller's
    // array is left alone.
    std::memcpy(copy.data(), key, copy.size());
    if (!this->key(copy))
        return false;
    std::memcpy(key, copy.data(), copy.size());
    return true;
}

void VyASMGetKey::on_hexRadio_toggled(bool on)
{
    // Hex takes exactly 16 digits, two per byte; ASCII takes exactly 8 characters from space to
    // tilde, one per byte.
    const QString pattern = on ? QStringLiteral("[A-Fa-f0-9]{16,16}") : QStringLiteral("[ -~]{8,8}");
    QLineEdit *edit = m_form->keyEdit;
    QValidator *previous = const_cast<QValidator *>(edit->validator());
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // setValidator does not delete the old validator, which would otherwise stay a child of the
    // edit and pile up with each toggle. It goes after the swap, so the edit is not left using a
    // deleted object; a null pointer is fine for delete.
    delete previous;
    // A complete key in one format never has the length the other one asks for, so the old text is
    // of no use.
    edit->clear();
}
