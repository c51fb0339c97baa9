/*
 * Supplies what a concrete page inherits: each folder is accepted unless canHandle() is
 * overridden, and the title is plain stored text, empty until setPageTitle() is called.
 */
#include "ombrelwidgets/collectionpropertiespage.h"

Ombrel::CollectionPropertiesPage::CollectionPropertiesPage(QWidget *parent)
    : QWidget(parent)
{
}

Ombrel::CollectionPropertiesPage::~CollectionPropertiesPage() = default;

bool Ombrel::CollectionPropertiesPage::canHandle(const Collection &collection) const
{
    Q_UNUSED(collection)
    return true;
}

QString Ombrel::CollectionPropertiesPage::pageTitle() const
{
    return m_title;
}

void Ombrel::CollectionPropertiesPage::setPageTitle(const QString &title)
{
    m_title = title;
}
