#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QWidget>

#include <memory>

namespace Travik
{
// How the message list shows a folder (sender or receiver column,
// aggregation, theme) and whether its messages prefer HTML or plain text.
// load() fills the widget, save() writes the choices back.
class TRAVIK_EXPORT CollectionViewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionViewWidget(QWidget *parent = nullptr);
    ~CollectionViewWidget() override;

    void load(const Ombrel::Collection &collection);
    // Aggregation and theme are stored for the folder given to load(), or
    // for this one when nothing was loaded.
    void save(Ombrel::Collection &collection);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
