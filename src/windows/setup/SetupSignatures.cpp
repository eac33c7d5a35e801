#include "windows/setup/SetupSignatures.h"

#include "windows/setup/SetupBoxes.h"
#include "windows/setup/SetupGeometry.h"

#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "config/Signatures.h"
#include "platform/KeyNotation.h"
#include "platform/Platform.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace windows {

namespace {

    const QString KeptUntilChanged
        = QStringLiteral("It is kept as it is unless you change it; a changed signature is "
                         "typed exactly as written.");

    // What the note under the box says of a signature written in the keystroke notation.
    QString notationNote(const QString& keys)
    {
        const platform::KeystrokeParse parse = platform::parseKeystrokes(keys);
        if (!parse.ok())
            return QStringLiteral("Written in the keystroke notation, with a fault: ") + parse.error
                + QStringLiteral(" It does not play until you change it.");
        if (const std::optional<QString> typed = platform::typedText(keys)) {
            QString shown = *typed;
            shown.replace(QLatin1Char('\n'), QStringLiteral(" / "));
            return QStringLiteral("Written in the keystroke notation; it types \"") + shown
                + QStringLiteral("\". ") + KeptUntilChanged;
        }
        return QStringLiteral("Written in the keystroke notation, with keys as well as text. ")
            + KeptUntilChanged;
    }

} // namespace

QWidget* SignaturesBox::firstInTabOrder() const { return optSignature[0]; }

QWidget* SignaturesBox::lastInTabOrder() const { return txtSignature; }

SignaturesBox::SignaturesBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Si&gnatures"), parent)
{
    setObjectName(QStringLiteral("fraSignatures"));
    m_choice = new QButtonGroup(this);
    for (int i = 0; i < config::SignatureCount; ++i) {
        optSignature[i] = new QRadioButton(QStringLiteral("&%1").arg(i + 1), this);
        optSignature[i]->setObjectName(QStringLiteral("optSignature%1").arg(i));
        optSignature[i]->setAccessibleName(QStringLiteral("Signature %1").arg(i + 1));
        place(optSignature[i], 180 + i * 720, 300, 630, 300);
        m_choice->addButton(optSignature[i], i);
    }
    optSignature[0]->setChecked(true);
    txtSignature = new QPlainTextEdit(this);
    txtSignature->setObjectName(QStringLiteral("txtSignature"));
    txtSignature->setTabChangesFocus(true);
    txtSignature->setLineWrapMode(QPlainTextEdit::NoWrap);
    place(txtSignature, 180, 660, 8910, 1230);
    lblSignatureNote = new QLabel(this);
    lblSignatureNote->setObjectName(QStringLiteral("lblSignatureNote"));
    lblSignatureNote->setWordWrap(true);
    lblSignatureNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblSignatureNote, 180, 1950, 8910, 480);

    connect(m_choice, &QButtonGroup::idClicked, this, &SignaturesBox::showSignature);
    connect(txtSignature, &QPlainTextEdit::textChanged, this, &SignaturesBox::textEdited);
}

void SignaturesBox::load(const QString& screenName)
{
    for (int i = 0; i < config::SignatureCount; ++i) {
        const QString value = config::GetIni(screenName, config::signatureKey(i + 1));
        const std::optional<QString> text = config::signatureText(value);
        m_signatures[i] = Signature { text ? *text : value, !text, false };
    }
    showSignature(m_shown);
}

void SignaturesBox::addHelp(HelpLine* help)
{
    for (QRadioButton* option : optSignature)
        help->add(option,
            QStringLiteral("Choose a signature; Shift+F1 to Shift+F5 type it into a letter."));
    help->add(
        txtSignature, QStringLiteral("Type the signature as it shall appear in your letters."));
}

void SignaturesBox::showSignature(int index)
{
    m_shown = index;
    optSignature[index]->setChecked(true);
    m_filling = true;
    txtSignature->setPlainText(m_signatures[index].text);
    m_filling = false;
    showNote();
}

void SignaturesBox::textEdited()
{
    if (m_filling)
        return;
    // What the user typed is a plain text, whatever it looks like.
    m_signatures[m_shown].text = txtSignature->toPlainText();
    m_signatures[m_shown].edited = true;
    showNote();
}

void SignaturesBox::showNote()
{
    const Signature& shown = m_signatures[m_shown];
    lblSignatureNote->setText(shown.inNotation()
            ? notationNote(shown.text)
            : QStringLiteral("Typed into your letter exactly as written here."));
}

std::optional<SignatureValues> SignaturesBox::confirm()
{
    SignatureValues values;
    for (int i = 0; i < config::SignatureCount; ++i) {
        if (!m_signatures[i].edited)
            continue;
        const QString value = config::signatureValue(m_signatures[i].text);
        if (value.size() > config::MaxSettingLength) {
            showSignature(i);
            txtSignature->setFocus();
            platform::message(QStringLiteral("Signature %1 is too long: written for typing it "
                                             "takes %2 characters, and a setting holds at most "
                                             "%3. Please shorten it.")
                                  .arg(i + 1)
                                  .arg(value.size())
                                  .arg(config::MaxSettingLength),
                config::MsgTitle, platform::Icon::Warning);
            return std::nullopt;
        }
        values[i] = value;
    }
    return values;
}

} // namespace windows
