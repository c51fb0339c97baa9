#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include "ombrel/collection.h"

#include <QWidget>

namespace Ombrel
{
// One tab of the folder properties dialog. The dialog asks each page whether
// it handles the folder, calls load() before showing it and save() on OK
// with the folder object it then stores in the storage service.
class OMBRELWIDGETS_EXPORT CollectionPropertiesPage : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionPropertiesPage(QWidget *parent = nullptr);
    ~CollectionPropertiesPage() override;

    virtual void load(const Collection &collection) = 0;
    virtual void save(Collection &collection) = 0;
    // True by default.
    virtual bool canHandle(const Collection &collection) const;

    QString pageTitle() const;
    void setPageTitle(const QString &title);

private:
    QString m_title;
};
}
