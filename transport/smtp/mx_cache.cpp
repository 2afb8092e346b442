// The relay's per-run MX memory: see mx_cache.h.

#include "transport/smtp/mx_cache.h"

void MxCache::clear()
{
    m_answers.clear();
    m_noAnswerUntil.clear();
    m_lookups.clear();
}

const dns::MailExchangers* MxCache::answer(const QString& domain) const
{
    const auto found = m_answers.constFind(keyOf(domain));
    return found == m_answers.cend() ? nullptr : &*found;
}

// When kMaxAnswers domains are held, nothing is stored or replaced, not even an entry for a domain
// already held; the caller still uses the answer it has.
void MxCache::storeAnswer(const QString& domain, const dns::MailExchangers& answer)
{
    if (m_answers.size() >= kMaxAnswers)
        return;
    m_answers.insert(keyOf(domain), answer);
}

void MxCache::storeNoAnswer(const QString& domain, qint64 until)
{
    // At the bound, a domain already held may still have its time replaced, since that does not
    // grow the map.
    if (m_noAnswerUntil.size() >= kMaxAnswers && !m_noAnswerUntil.contains(keyOf(domain)))
        return;
    m_noAnswerUntil.insert(keyOf(domain), until);
}

bool MxCache::noAnswerKnown(const QString& domain, qint64 now) const
{
    const auto found = m_noAnswerUntil.constFind(keyOf(domain));
    // An entry past its tick is not removed; it only stops counting, until a later store
    // overwrites it.
    return found != m_noAnswerUntil.cend() && now < *found;
}

bool MxCache::lookupUnderWay(const QString& domain) const
{
    return m_lookups.contains(keyOf(domain));
}

void MxCache::startLookup(const QString& domain)
{
    // An empty waiter list marks the query as out; workers that arrive later join it through
    // addWaiter.
    m_lookups.insert(keyOf(domain), {});
}

void MxCache::addWaiter(const QString& domain, const QPointer<TSmtpThreadEx>& worker)
{
    // operator[] creates the entry when no lookup for the domain was started.
    m_lookups[keyOf(domain)].append(worker);
}

MxCache::Waiters MxCache::endLookup(const QString& domain)
{
    // take removes the domain, so lookupUnderWay turns false; for a domain with no lookup the list
    // is empty.
    return m_lookups.take(keyOf(domain));
}
