#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QWidget>

#include <memory>

namespace Travik
{
// The per-folder choices of a folder's general properties: whether new mail
// in it is acted on, whether replies stay in it, whether it is hidden in
// folder selection dialogs and which sender identity it uses. load() fills
// the widget from the folder and its settings, save() writes them back.
class TRAVIK_EXPORT CollectionGeneralWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionGeneralWidget(QWidget *parent = nullptr);
    ~CollectionGeneralWidget() override;

    void load(const Ombrel::Collection &collection);
    // Sets or removes the new-mail attribute on the folder and writes the
    // folder's settings at once.
    void save(Ombrel::Collection &collection);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
