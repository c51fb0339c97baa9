#pragma once

#include "travik_export.h"

#include "filters/filteraction.h"

#include <QList>
#include <QMultiHash>
#include <QString>

namespace Travik
{
// One registered action class: its translated label, its internal name and
// its factory.
struct TRAVIK_EXPORT FilterActionDesc {
    QString label;
    QString name;
    FilterActionFactory create = nullptr;
};

/**
 * The registry of filter actions: one descriptor per action class, found by
 * the action's internal name or by its label, and listed in the fixed order
 * of the action choosers.
 *
 * Every action is created through the registry. Building it instantiates each
 * action class once to read its name and label, so the labels are translated
 * in the language active at that moment. The registry owns its descriptors.
 */
class TRAVIK_EXPORT FilterActionDict : public QMultiHash<QString, FilterActionDesc *>
{
public:
    FilterActionDict();
    virtual ~FilterActionDict();

    FilterActionDict(const FilterActionDict &) = delete;
    FilterActionDict &operator=(const FilterActionDict &) = delete;

    // The descriptors in registration order.
    const QList<FilterActionDesc *> &list() const;

protected:
    // Registers every action class, in the order of the action choosers.
    virtual void init();
    // Registers one action class under its internal name and its label.
    void insert(FilterActionFactory factory);

private:
    QList<FilterActionDesc *> mList;
};
}
