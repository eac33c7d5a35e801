/*
 * Lists letters with a tick box each in a modal dialog and hands back the positions of the ticked
 * ones. chooseSentLetters builds the dialog, runs it and reads the ticks only after OK. The rows
 * stand in the order of the given vector, and the answer relies on that.
 */
#include "windows/online/SentLettersDialog.h"

#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace windows {

SentLettersDialog::SentLettersDialog(const QVector<store::LetterRecord>& letters, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("SentLettersDialog"));
    setWindowTitle(SentLettersCaption);
    setModal(true);

    lblSent = new QLabel(SentLettersText, this);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    lblSent->setWordWrap(true);

    lstLetters = new QTreeWidget(this);
    lstLetters->setObjectName(QStringLiteral("lstLetters"));
    lstLetters->setRootIsDecorated(false);
    lstLetters->setUniformRowHeights(true);
    lstLetters->setHeaderLabels(
        { QStringLiteral("To"), QStringLiteral("Subject"), QStringLiteral("Attached File") });
    // Rows are appended in vector order and sorting stays off, so row i is letters[i]; sorting the
    // list would break the positions that ticked() returns.
    for (const store::LetterRecord& letter : letters) {
        // The last column shows the file name alone: "/tmp/in/plan.txt" gives "plan.txt", and a
        // path without a slash stays whole. The tooltip keeps the full path.
        auto* row = new QTreeWidgetItem(lstLetters,
            { letter.To, letter.Subject, letter.AttachedFile.section(QLatin1Char('/'), -1) });
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        row->setToolTip(2, letter.AttachedFile);
    }
    lstLetters->header()->setStretchLastSection(true);
    lstLetters->resizeColumnToContents(0);
    lstLetters->resizeColumnToContents(1);
    // With no letters there is no first row to make current.
    if (QTreeWidgetItem* first = lstLetters->topLevelItem(0))
        lstLetters->setCurrentItem(first);

    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSent);
    layout->addWidget(lstLetters);
    layout->addWidget(buttons);
    resize(520, 300);
    lstLetters->setFocus();
}

SentLettersDialog::~SentLettersDialog() = default;

// Walks the rows from the top, so the positions ascend: ticks on the first and third of three rows
// give 0 and 2.
QVector<int> SentLettersDialog::ticked() const
{
    QVector<int> positions;
    for (int i = 0; i < lstLetters->topLevelItemCount(); ++i) {
        if (lstLetters->topLevelItem(i)->checkState(0) == Qt::Checked)
            positions << i;
    }
    return positions;
}

QVector<int> chooseSentLetters(const QVector<store::LetterRecord>& letters)
{
    SentLettersDialog dialog(letters);
    // An empty answer means either that the dialog was not accepted or that nothing was ticked;
    // the caller cannot tell them apart.
    if (runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.ticked();
}

} // namespace windows
