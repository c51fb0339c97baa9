#pragma once

#include "travik_export.h"

#include <QList>
#include <QString>

#include <memory>

namespace Travik
{
class MailFilter;

/**
 * Turns a set of filters into one Sieve script and shows it. The filters stay
 * the caller's.
 *
 * Only filters that run on incoming mail and are enabled become active rules;
 * the others are kept in the script as comments, with a note saying why, so
 * that uploading the script never switches on what the user switched off.
 */
class TRAVIK_EXPORT FilterConvertToSieve
{
public:
    explicit FilterConvertToSieve(const QList<MailFilter *> &filters);
    ~FilterConvertToSieve();
    FilterConvertToSieve(const FilterConvertToSieve &) = delete;
    FilterConvertToSieve &operator=(const FilterConvertToSieve &) = delete;

    // The script: the require lines of the active rules, then every filter in
    // order, each followed by an empty line. Empty for an empty set.
    QString script() const;

    // Shows the script in a modal result dialog; returns when it closes.
    void convertAndShow();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
