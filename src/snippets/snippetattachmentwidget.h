#pragma once

#include "travik_export.h"

#include <QWidget>

#include <memory>

namespace Travik
{
/**
 * The attachment field of the snippet form: a read-only line with the
 * snippet's attachment list (entries joined by ",") and a button that edits
 * the list in a dialog. wasChanged() reports every accepted edit.
 */
class TRAVIK_EXPORT SnippetAttachmentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SnippetAttachmentWidget(QWidget *parent = nullptr);
    ~SnippetAttachmentWidget() override;

    void setText(const QString &str);
    QString text() const;
    void clear();

    void selectAttachments();

Q_SIGNALS:
    void wasChanged();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
