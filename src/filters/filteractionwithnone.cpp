/*
 * Gives an action without a parameter its text methods: stored text is ignored on reading, and
 * nothing is written back.
 */
#include "filters/filteractionwithnone.h"

using namespace Travik;

FilterActionWithNone::FilterActionWithNone(const QString &name, const QString &label, QObject *parent)
    : FilterAction(name, label, parent)
{
}

void FilterActionWithNone::argsFromString(const QString &)
{
}

QString FilterActionWithNone::argsAsString() const
{
    return {};
}

QString FilterActionWithNone::displayString() const
{
    return label();
}
