#pragma once

#include "travik_export.h"

#include "ombrelwidgets/collectionpropertiespage.h"

#include <memory>

namespace Travik
{
// The "General" tab of a mail folder's properties: the folder's name and,
// for IMAP folders whose server keeps annotations, its groupware content
// type, who gets its alarms and whether the unread state is shared; below
// them the folder's general settings (CollectionGeneralWidget). The widgets
// are built by load(); save() writes into the folder object it is given.
class TRAVIK_EXPORT CollectionGeneralPage : public Ombrel::CollectionPropertiesPage
{
    Q_OBJECT
public:
    explicit CollectionGeneralPage(QWidget *parent = nullptr);
    ~CollectionGeneralPage() override;

    void load(const Ombrel::Collection &collection) override;
    void save(Ombrel::Collection &collection) override;

protected:
    void init(const Ombrel::Collection &collection);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
