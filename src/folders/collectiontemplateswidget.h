#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QWidget>

#include <memory>

namespace Travik
{
// Switches a folder to reply and forward templates of its own and edits
// them. load() fills the widget from the folder's settings and templates;
// save() stores them, but only when something was edited since load().
class TRAVIK_EXPORT CollectionTemplatesWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionTemplatesWidget(QWidget *parent = nullptr);
    ~CollectionTemplatesWidget() override;

    void load(const Ombrel::Collection &collection);
    void save(Ombrel::Collection &collection);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
