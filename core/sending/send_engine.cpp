// The sending window's rules without a window: row states, start and resume rows, the relay queue, the
// relay result texts, the end of a relay run and the external path's walk (see send_engine.h).

#include "core/sending/send_engine.h"

#include "core/logs/send_log.h"
#include "core/base/text_helpers.h"
#include "platform/string_grid.h"
#include "transport/net/mail_address.h"
#include "transport/smtp/smtp_relay.h"

#include <algorithm>

namespace {

// A row that went out, or may have: sending it again could deliver it twice.
bool sentOrMaybeSent(int status)
{
    // Only good and unknown rows count here, so a row left under way (rowSending) or waiting or
    // bad is taken again on a resume.
    return status == rowGood || status == rowUnknown;
}

// Only the status and the result cell change; the state, code and comment cells keep what they
// held.
void markBadAddress(StringGrid& results, int row, const QString& errorEmailText)
{
    results.setRowStatus(row, rowBad);
    results.setCell(colResult, row, errorEmailText);
}

}  // namespace

// Each position is the value of a SendText index, so the order must stay as it is: items 0..4 are
// the result grid's column titles, 16 and 17 are empty so the later items keep their places, and
// for example textFailed = 27 reads "Failed". There are 48 items, 0..47.
QStringList sendingWindowTexts()
{
    return {
        QStringLiteral("email"), QStringLiteral("state"), QStringLiteral("result"), QStringLiteral("code"),
        QStringLiteral("comment"), QStringLiteral("Elapsed"), QStringLiteral("Total"), QStringLiteral("Waiting"),
        QStringLiteral("Good"), QStringLiteral("Bad"), QStringLiteral("Please fill the recipient list"),
        QStringLiteral("Error email"), QStringLiteral("DNSInfo Define Error"), QStringLiteral("Left"),
        QStringLiteral("Define Email Column"), QStringLiteral("Info"), QString(), QString(),
        QStringLiteral("Attention"), QStringLiteral("Aborted"), QStringLiteral("Sending email through ISP"),
        QStringLiteral("Completed"), QStringLiteral("No"), QStringLiteral("Ok"),
        QStringLiteral("Sent through ISP smtp mail server"), QStringLiteral("Sending... (waiting acknoledgement)"),
        QStringLiteral("Delivered and available to the recipient!"), QStringLiteral("Failed"),
        QStringLiteral("DNS Server not responding"), QStringLiteral("Aborted by user"),
        QStringLiteral("Could not perform the command"),
        QStringLiteral("Time Out - Recipient's SMTP Server didn't respond"), QStringLiteral("Invalid DNS"),
        QStringLiteral("Mailbox unavailable"), QStringLiteral("User not local"),
        QStringLiteral("Exceeded storage allocation"), QStringLiteral("Transaction failed"),
        QStringLiteral("Recipient's  SMTP server returned error"), QStringLiteral("The process has been completed"),
        QStringLiteral("Verification"), QStringLiteral("Schedule mailing"),
        QStringLiteral("Waiting for the next scheduled interval."),
        QStringLiteral("The list no longer matches the results row for row; no row was removed."),
        QStringLiteral("Some messages were sent in UTF-8 because the chosen charset lacks some of their characters."),
        QStringLiteral("Unknown"), QStringLiteral("Unknown: the server may have it"),
        QStringLiteral("The server %1 refused the login: %2"), QStringLiteral("Unknown"),
    };
}

// Beyond the "@": nothing that could end or extend an SMTP command (a TAB before "NOTIFY=NEVER", a line
// break, a bracket) may reach either path; such a row is a bad address.
bool IsValidAddress(const QString& address)
{
    // The "@" may stand anywhere and more than once; every other condition rests on
    // isCommandSafeAddress.
    return address.contains(u'@') && isCommandSafeAddress(address);
}

bool CodeInResendList(const StringGrid& results, int row, const QString& codes)
{
    // Example: codes "550;552" and a code cell " 550 " give "550", which is in the list, so the
    // row counts as one to send again.
    const QString code = trimBlanks(results.cell(colCode, row));
    return splitTextItems(u';', codes).contains(code, Qt::CaseInsensitive);
}

void resetResultRow(StringGrid& results, int row)
{
    // Column 0, the address, is kept; only the state, result, code and comment cells are emptied.
    results.setRowStatus(row, rowWaiting);
    for (int column = colState; column <= colComment; ++column)
        results.setCell(column, row, QString());
}

void markOutcomeUnknown(StringGrid& results, int row, const QStringList& texts)
{
    results.setRowStatus(row, rowUnknown);
    results.setCell(colState, row, texts.value(textUnknown));
    results.setCell(colResult, row, texts.value(textServerMayHaveIt));
}

void resetAllResultRows(StringGrid& results)
{
    // Row 0 holds the column titles and is never reset.
    for (int row = 1; row < results.rowCount(); ++row)
        resetResultRow(results, row);
}

void fillResultGrid(StringGrid& results, const StringGrid& list, int emailColumn, const QStringList& titles)
{
    results.bulkChange([&] {
        results.setColumnCount(resultColumnCount);
        // At least the title row and one row: a list with only its title row (or none) leaves one
        // blank row 1, which totalRows reads as an empty list.
        results.setRowCount(qMax(2, list.rowCount()));
        results.clear();
        for (int column = 0; column < resultColumnCount; ++column)
            results.setCell(column, 0, titles.value(column));
        // List row r fills result row r, so the two grids pair row for row for Delete from list
        // and Save As.
        for (int row = 1; row < list.rowCount(); ++row)
            results.setCell(colEmail, row, list.cell(emailColumn, row));
    });
}

int sendingStartRow(bool resume, const TSeriesObj& series, int selectedRow, int rowCount)
{
    int row = 1;
    if (resume && series.on())
        row = series.NextStartRow > 0 ? series.NextStartRow : 1;
    else if (resume)
        row = selectedRow;
    // An out-of-range row falls back to 1, not to the nearest end. Example: rowCount 5 and
    // selectedRow 7, or no selection (-1), both give 1; a resume with the series on and
    // NextStartRow 0 gives 1 too.
    return row >= 1 && row < rowCount ? row : 1;
}

void prepareExternalRows(StringGrid& results, int startRow, bool resume, const QString& codes)
{
    // Rows before startRow are never touched. Without a resume every row from startRow is reset;
    // on a resume a bad row whose code is not listed, or a row left under way, is reset and so
    // sent again.
    for (int row = startRow; row < results.rowCount(); ++row) {
        const int status = results.rowStatus(row);
        const bool keep = status == rowWaiting || status == rowGood || status == rowUnknown
                          || CodeInResendList(results, row, codes);
        if (!resume || !keep)
            resetResultRow(results, row);
    }
}

RelayQueue queueRelayRows(StringGrid& results, int startRow, bool resume, const TSeriesObj& series,
                          const QString& codes, const QString& errorEmailText)
{
    RelayQueue queue;
    int row = startRow;
    for (; row < results.rowCount(); ++row) {
        // Listed codes are passed over here because relayRunEnd can send those rows through the
        // user's server after the run.
        if (resume && (sentOrMaybeSent(results.rowStatus(row)) || CodeInResendList(results, row, codes)))
            continue;
        const QString address = results.cell(colEmail, row);
        // A bad address is marked and recorded but does not count toward MailCount. Example:
        // MailCount 2, rows 1..5, row 2 without "@": rows 1 and 3 are queued, row 2 goes to
        // badRows, and the loop stops with nextStartRow 4.
        if (!IsValidAddress(address)) {
            markBadAddress(results, row, errorEmailText);
            queue.badRows << row;
            continue;
        }
        queue.recipients.add(address, row);
        resetResultRow(results, row);
        if (series.on() && queue.recipients.count() >= series.MailCount) {
            // The break skips the loop's own increment, so this step makes nextStartRow the row
            // after the last queued one; a loop that runs to its end leaves row at rowCount.
            ++row;
            break;
        }
    }
    // The next part starts after the last row looked at, so rows passed over or marked bad in this part
    // are neither examined again nor skipped by counting only the queued ones.
    queue.nextStartRow = row;
    return queue;
}

int relayResultCode(int err, const QString& comment)
{
    // Values up to 1000 (negatives, 0 and SMTP codes) are shown as they are.
    if (err <= 1000)
        return err;
    // Above 1000 the comment must start with one to three characters and a blank. Example: err
    // 10054 with "550 mailbox full" has its blank at 3 and gives 550; "5.1.1 ..." has its blank at
    // 5 and keeps 10054.
    const int blank = comment.indexOf(u' ');
    if (blank < 1 || blank > 3)
        return err;
    bool ok = false;
    const int code = comment.left(blank).toInt(&ok);
    // A comment that is not a number, or a number 0 or below or over 999, keeps err.
    return ok && code >= 1 && code <= 999 ? code : err;
}

bool isLocalRelayFailure(int err, const QString& comment)
{
    // Without a comment there are no relay words to show, so the window's own text is used.
    if (comment.isEmpty())
        return false;
    // Example: err 11001 with "Host x not found" has its blank at 4, relayResultCode returns
    // 11001, equal to err, so the relay's own words are shown.
    return err == -9 || (err > 1000 && relayResultCode(err, comment) == err);
}

QString relayFailureText(int err, const QString& comment, const QStringList& texts)
{
    if (isLocalRelayFailure(err, comment))
        return texts.value(textFailed) + ": " + comment;
    // Gives, for example, "Could not perform the command: RCPT".
    const auto command = [&](const char* name) { return texts.value(textCommandFailed) + ": " + name; };
    QString reason;
    switch (err) {
    case -9: reason = texts.value(textDnsNotResponding); break;
    case -8: reason = texts.value(textAbortedByUser); break;
    case -7: reason = command("DATA"); break;
    case -6: reason = command("QUIT"); break;
    case -5: reason = command("MAILFROM"); break;
    case -4: reason = command("RCPT"); break;
    case -3: reason = command("OPEN"); break;
    case -2: reason = texts.value(textTimeOut); break;
    case -1: reason = texts.value(textInvalidDns); break;
    case 550: reason = texts.value(textMailboxUnavailable); break;
    case 551: reason = texts.value(textUserNotLocal); break;
    case 552: reason = texts.value(textStorageExceeded); break;
    case 554: reason = texts.value(textTransactionFailed); break;
    default:
        // Example: err 553 has no case and is positive, so it reads "Recipient's  SMTP server
        // returned error 553"; err -12 reads "Error -12".
        reason = err < 0 ? QStringLiteral("Error %1").arg(err) : texts.value(textServerError) + QStringLiteral(" %1").arg(err);
    }
    return texts.value(textFailed) + ": " + reason;
}

RelayOutcome applyRelayResult(StringGrid& results, int row, int err, const QString& comment, const QStringList& texts)
{
    const int code = relayResultCode(err, comment);
    RelayOutcome outcome;
    outcome.delivered = code == relayDelivered;
    // The unknown case is checked first and keeps the code and comment beside the unknown state,
    // so the user can judge whether to re-mark the row.
    if (err == relayOutcomeUnknown) {
        results.setCell(colCode, row, QString::number(code));
        results.setCell(colComment, row, cappedLogField(comment));
        markOutcomeUnknown(results, row, texts);
    } else if (outcome.delivered) {
        // A delivered row keeps empty code and comment cells, as the queue reset them, so the
        // re-send check never picks it.
        results.setRowStatus(row, rowGood);
        results.setCell(colResult, row, texts.value(textDelivered));
        results.setCell(colState, row, texts.value(textOk));
    } else {
        results.setCell(colCode, row, QString::number(code));
        results.setCell(colComment, row, cappedLogField(comment));
        results.setRowStatus(row, rowBad);
        results.setCell(colState, row, texts.value(textNo));
        // The failure text and the comment pass through cappedLogField before they reach the grid
        // and the log.
        results.setCell(colResult, row, cappedLogField(relayFailureText(err, comment, texts)));
    }
    // Built from the cells just written, so the log line shows exactly the state and result the
    // row shows.
    outcome.logText = relayResultLogText(results.cell(colEmail, row), results.cell(colState, row),
                                         results.cell(colResult, row));
    return outcome;
}

RelayRunEnd relayRunEnd(const StringGrid& results, const TSeriesObj& series, bool resendOption,
                        const QString& codes)
{
    // A series part comes first: only when no row from NextStartRow on is still to send does the
    // re-send or the end follow.
    if (series.on() && series.NextStartRow > 0) {
        for (int row = series.NextStartRow; row < results.rowCount(); ++row) {
            if (!sentOrMaybeSent(results.rowStatus(row)) && !CodeInResendList(results, row, codes))
                return RelayRunEnd::ContinueSeries;
        }
    }
    if (resendOption) {
        // This scan covers every row from 1 and reads only the code cell, whatever the row's
        // status.
        for (int row = 1; row < results.rowCount(); ++row) {
            if (CodeInResendList(results, row, codes))
                return RelayRunEnd::ResendThroughServer;
        }
    }
    return RelayRunEnd::Finish;
}

bool externalSeriesCutDue(int currentRow, int rowCount, const TSeriesObj& series)
{
    // Example: MailCount 50, SentInPart 50, currentRow 10 and rowCount 20 give true; at the last
    // row (currentRow = rowCount - 1) no cut is due, since nothing follows.
    return currentRow + 1 < rowCount && series.on() && series.MailCount <= series.SentInPart;
}

ExternalStep nextExternalRow(StringGrid& results, int& currentRow, const QString& errorEmailText)
{
    ExternalStep step;
    // currentRow moves with the walk; when no row is found it ends at rowCount - 1 and step.row
    // stays 0.
    while (currentRow + 1 < results.rowCount()) {
        const int row = ++currentRow;
        const int status = results.rowStatus(row);
        if (status != rowWaiting && status != rowBad)
            continue;                                    // ended, or under way
        // A bad row with a valid address is sent again; such rows are the ones prepareExternalRows
        // kept for their listed codes.
        if (IsValidAddress(results.cell(colEmail, row))) {
            step.row = row;
            break;
        }
        // A bad row without a valid address stays bad and is not reported again.
        if (status == rowWaiting) {
            markBadAddress(results, row, errorEmailText);
            step.badRows << row;
        }
    }
    return step;
}

int externalErrorCode(const QString& text)
{
    // Only the first ":" counts. Example: "Error: 550 mailbox unavailable" leaves "550 mailbox
    // unavailable", blank at 3, so 550; "SMTP error: host: 550 x" leaves "host: 550 x", blank at
    // 5, so 0.
    const int colon = text.indexOf(u':');
    if (colon < 0)
        return 0;
    const QString rest = text.mid(colon + 1).trimmed();
    const int blank = rest.indexOf(u' ');
    if (blank < 1 || blank > 3)
        return 0;
    bool ok = false;
    const int code = rest.left(blank).toInt(&ok);
    // A negative or zero number such as "-55 x" gives 0.
    return ok && code >= 1 ? code : 0;
}
