#pragma once

#include <QGroupBox>
#include <QString>

#include <array>
#include <optional>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

// The Signatures part of the preferences dialog: the five signatures of one screen name, each
// edited as plain text and written so that it types back exactly. A signature written by hand
// in the keystroke notation is shown as it stands and kept as it is until it is changed.
namespace windows {

class HelpLine;

// The values to write for "Signature1" to "Signature5"; nullopt leaves a key as it is.
using SignatureValues = std::array<std::optional<QString>, 5>;

class SignaturesBox : public QGroupBox {
    Q_OBJECT
public:
    explicit SignaturesBox(QWidget* parent = nullptr);

    // Loads the signatures of `screenName` from the settings file.
    void load(const QString& screenName);
    // The help lines of the part's controls.
    void addHelp(HelpLine* help);
    // The values of the changed signatures. A signature too long for a setting is shown and
    // named to the user, and nullopt comes back.
    std::optional<SignatureValues> confirm();
    // Where the part begins and ends in the dialog's tab order.
    QWidget* firstInTabOrder() const;
    QWidget* lastInTabOrder() const;

private:
    struct Signature {
        QString text; // as the box shows it
        bool loadedInNotation = false;
        // Edited by the user, even back to what it was: a signature in the notation is then a
        // plain text, as the note under the box says at once.
        bool edited = false;

        // Kept as stored until it is edited.
        bool inNotation() const { return loadedInNotation && !edited; }
    };

    void showSignature(int index);
    void textEdited();
    void showNote();

    QRadioButton* optSignature[5];
    QPlainTextEdit* txtSignature;
    QLabel* lblSignatureNote;
    QButtonGroup* m_choice;
    std::array<Signature, 5> m_signatures;
    int m_shown = 0;
    bool m_filling = false;
};

} // namespace windows
