// The record files' locale: see record_locale.h.

#include "lists/address_book/record_locale.h"

#include <QLocale>

namespace {

// Null while no ScopedRecordLocale is alive; recordLocale then answers the system locale.
const RecordLocale* g_override = nullptr;

}  // namespace

RecordLocale RecordLocale::fromSystem()
{
    const QLocale system = QLocale::system();
    const QString separator = system.decimalPoint();
    // A separator that is not exactly one character falls back to '.'.
    return {system.dateFormat(QLocale::ShortFormat), separator.size() == 1 ? separator[0] : QChar(u'.')};
}

const RecordLocale& recordLocale()
{
    // The system locale is read on the first call only; later changes to it are not seen.
    static const RecordLocale system = RecordLocale::fromSystem();
    return g_override ? *g_override : system;
}

// Scopes nest: each one saves the override in force and restores it when destroyed, so they must
// end in reverse order of creation.
ScopedRecordLocale::ScopedRecordLocale(const RecordLocale& locale) : m_previous(g_override), m_locale(locale)
{
    g_override = &m_locale;
}

ScopedRecordLocale::~ScopedRecordLocale()
{
    g_override = m_previous;
}
