#pragma once

#include "travik_export.h"

#include "kernel/tag.h"

#include <QDialog>

#include <memory>

class ZvActionCollection;

namespace Travik
{
// A dialog that creates a new message tag in the storage service. It refuses
// a name an existing tag already has, and is accepted once the tag exists.
class TRAVIK_EXPORT AddTagDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddTagDialog(const QList<ZvActionCollection *> &actions, QWidget *parent = nullptr);
    ~AddTagDialog() override;

    // The tags whose names may not be used again.
    void setTags(const QList<Tag::Ptr> &tags);
    // The name as typed when the creation started.
    QString label() const;
    // The created tag; empty unless the dialog was accepted.
    Ombrel::Tag tag() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
