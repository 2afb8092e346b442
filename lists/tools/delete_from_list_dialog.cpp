// The delete-from-list dialog: see delete_from_list_dialog.h.

#include "lists/tools/delete_from_list_dialog.h"

#include "core/sending/result_rows.h"
#include "core/base/tool_commands.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Zero means no choice has been made in this run; the dialog then starts with "all sent". The
// value lives for the whole program run.
int DeleteFromListMode = 0;
// Built by takeChoice as each ticked code prefixed with ';', for example ";250;550".
QString DeleteFromListCodes;

namespace {

// The first three characters of each entry are the code that is stored and matched; the rest is
// only a label.
const char* const kReplyCodes[] = {
    "211  System status, or system help reply", "214  Help message", "220  Service ready",
    "221  Service closing transmission channel", "250  Requested mail action okay, completed",
    "251  User not local; will forward", "354  Start mail input; end with <CRLF>.<CRLF>",
    "421  Service not available, closing transmission channel",
    "450  Requested mail action not taken: mailbox unavailable", "451  Requested action aborted: local error in processing",
    "452  Requested action not taken: insufficient system storage", "500  Syntax error, command unrecognized",
    "501  Syntax error in parameters or arguments", "502  Command not implemented", "503  Bad sequence of commands",
    "504  Command parameter not implemented", "550  Requested action not taken: mailbox unavailable",
    "551  User not local", "552  Requested mail action aborted: exceeded storage allocation",
    "553  Requested action not taken: mailbox name not allowed", "554  Transaction failed"};

}  // namespace

T_DeleteForm::T_DeleteForm(QWidget* parent)
    : ToolDialog(parent),
      cbSent(new QCheckBox(tr("All sent emails (available addresses)"), this)),
      cbUnsent(new QCheckBox(tr("Unsent emails"), this)),
      cbCode(new QCheckBox(tr("Status code is ..."), this)),
      clCode(new QListWidget(this)),
      SpeedButton1(makeButton("SpeedButton1", tr("Delete "))),
      SpeedButton2(makeButton("SpeedButton2", tr("Cancel")))
{
    setObjectName(QStringLiteral("_DeleteForm"));
    setWindowTitle(tr("Delete dialog"));
    cbSent->setObjectName(QStringLiteral("cbSent"));
    cbUnsent->setObjectName(QStringLiteral("cbUnsent"));
    cbCode->setObjectName(QStringLiteral("cbCode"));
    clCode->setObjectName(QStringLiteral("clCode"));
    if (DeleteFromListMode == 0)
        DeleteFromListMode = deleteSentRows;
    cbSent->setChecked(DeleteFromListMode & deleteSentRows);
    cbUnsent->setChecked(DeleteFromListMode & deleteUnsentRows);
    cbCode->setChecked(DeleteFromListMode & deleteByCode);
    for (const char* text : kReplyCodes) {
        auto* item = new QListWidgetItem(QLatin1String(text), clCode);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An entry starts ticked when its three-character code is found in the codes kept from the
        // last choice.
        item->setCheckState(codeListed(DeleteFromListCodes, item->text().left(3)) ? Qt::Checked : Qt::Unchecked);
    }
    clCode->setEnabled(cbCode->isChecked());
    clCode->setAccessibleName(cbCode->text());   // the codes of the box above it, which cannot be a buddy
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(cbSent), static_cast<QWidget*>(cbUnsent),
                            static_cast<QWidget*>(cbCode), static_cast<QWidget*>(clCode)})
        layout->addWidget(widget);
    layout->addLayout(buttons);
    requestTranslation();

    // clicked fires only on user clicks, not on setChecked, so choose's own changes do not call it
    // again. The three boxes therefore behave as one choice.
    for (QCheckBox* box : {cbSent, cbUnsent, cbCode})
        connect(box, &QCheckBox::clicked, this, [this, box] { choose(box); });
    connect(SpeedButton1, &QPushButton::clicked, this, &T_DeleteForm::accept);
    connect(SpeedButton2, &QPushButton::clicked, this, &T_DeleteForm::reject);
}

// The clicked box is set checked even when the click just unchecked it, so one box always stays
// checked.
void T_DeleteForm::choose(QCheckBox* box)
{
    for (QCheckBox* other : {cbSent, cbUnsent, cbCode})
        other->setChecked(other == box);
    clCode->setEnabled(cbCode->isChecked());
}

// A mode is taken from whichever box is checked. The kept codes are cleared and rebuilt only for
// the by-code choice, so an earlier code list survives a sent or unsent choice.
void T_DeleteForm::takeChoice()
{
    if (cbSent->isChecked())
        DeleteFromListMode = deleteSentRows;
    if (cbUnsent->isChecked())
        DeleteFromListMode = deleteUnsentRows;
    if (cbCode->isChecked()) {
        DeleteFromListMode = deleteByCode;
        DeleteFromListCodes.clear();
        for (int i = 0; i < clCode->count(); ++i)
            if (clCode->item(i)->checkState() == Qt::Checked)
                DeleteFromListCodes += u';' + clCode->item(i)->text().left(3);
    }
}

bool DeleteFromListDialogExecute(QWidget* parent)
{
    T_DeleteForm dialog(toolParent(parent));
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // The choice is kept even after Cancel, although false is answered and the caller then ignores
    // it.
    dialog.takeChoice();
    return confirmed;
}

void registerDeleteFromListTool()
{
    setToolFunction(ToolDeleteFromList, [](ToolRequest& request) {
        // On Cancel, the request's result fields are left as they were.
        if (!DeleteFromListDialogExecute(request.parent))
            return false;
        request.resultChoice = DeleteFromListMode;
        request.resultCodes = DeleteFromListCodes;
        return true;
    });
}
