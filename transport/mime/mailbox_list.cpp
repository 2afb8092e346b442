// Mailbox lists of header fields: see mailbox_list.h.

#include "transport/mime/mailbox_list.h"

#include <algorithm>
#include <array>

namespace {

Mailbox mailboxOf(const QString& item)
{
    // Only an item ending in '>' is split, so "a@b" keeps an empty name and "a@b" as its address.
    const qsizetype open = item.endsWith(u'>') ? item.lastIndexOf(u'<') : -1;
    if (open < 0)
        return {QString(), item};
    // Example: "\"Ann\" <a@b>" gives the name "\"Ann\"" and the address "<a@b>".
    return {item.first(open).trimmed(), item.sliced(open)};
}

}  // namespace

bool isAddressField(QStringView name)
{
    static const std::array<QStringView, 6> fields{u"From", u"Sender", u"Reply-To", u"To", u"Cc", u"Bcc"};
    const QStringView field = name.startsWith(u"Resent-", Qt::CaseInsensitive) ? name.sliced(7) : name;
    return std::any_of(fields.begin(), fields.end(),
                       [&](QStringView known) { return field.compare(known, Qt::CaseInsensitive) == 0; });
}

std::optional<QList<Mailbox>> parseMailboxList(const QString& value)
{
    QList<Mailbox> mailboxes;
    bool quoted = false;
    int angle = 0;
    qsizetype start = 0;
    // take closes the item from start up to end and moves start past the comma. It fails when the
    // item has no address, as the empty item in "a@b,,c@d" does.
    const auto take = [&](qsizetype end) {
        mailboxes << mailboxOf(value.sliced(start, end - start).trimmed());
        start = end + 1;
        return !mailboxes.last().address.isEmpty();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Inside quotes, a backslash skips the next character, so \" does not end the quoted
        // string.
        if (quoted && c == u'\\') {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'<') {
            ++angle;
        } else if (!quoted && c == u'>') {
            --angle;
        } else if (!quoted && angle == 0 && c == u',' && !take(i)) {
            return std::nullopt;
        }
    }
    // The last item is always taken, so an empty value or a trailing comma gives nothing.
    if (quoted || angle != 0 || !take(value.size()))
        return std::nullopt;
    return mailboxes;
}

QString unquotedName(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(u'"') || !name.endsWith(u'"'))
        return name;
    QString text;
    // Example: "\"A\\\"B\"" gives A"B. The i + 2 check keeps a backslash that sits just before the
    // closing quote.
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == u'\\' && i + 2 < name.size())
            ++i;
        text += name[i];
    }
    return text;
}
