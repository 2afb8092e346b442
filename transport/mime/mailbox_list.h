// The values of the header fields that hold mailboxes (From, Sender, Reply-To, To, Cc, Bcc and their
// Resent- forms), taken apart so that a writer can encode the display names alone: RFC 2047 section 5 lets
// an encoded word stand for a display name, never inside an address.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct Mailbox {
    QString name;       // as written, quotes and all; empty without one
    QString address;    // "<address>", or a bare address as written
};

// True for the names of the fields whose values are lists of mailboxes (any letter case).
bool isAddressField(QStringView name);

// The mailboxes of "Name <address>", "\"Name\" <address>", "<address>" or "address" items separated by
// commas outside quoted strings and brackets; nothing when a quote or a bracket is left open or an item
// has no address.
std::optional<QList<Mailbox>> parseMailboxList(const QString& value);

// A quoted name without its quotes and the backslashes that escape characters inside them; any other
// name as it is.
QString unquotedName(const QString& name);
