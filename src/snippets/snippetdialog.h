#pragma once

#include "travik_export.h"

#include <QDialog>
#include <QKeySequence>
#include <QModelIndex>

#include <memory>

class QAbstractItemModel;
class ZvActionCollection;

namespace Travik
{
/**
 * The snippet form in a dialog with OK and Cancel; OK is enabled only while
 * the form is valid. Used by the snippet manager for adding and editing
 * snippets and (in group mode, name only) groups. Works without an action
 * collection; the shortcut is then checked against nothing.
 */
class TRAVIK_EXPORT SnippetDialog : public QDialog
{
    Q_OBJECT
public:
    SnippetDialog(ZvActionCollection *actionCollection, bool inGroupMode, QWidget *parent = nullptr);
    ~SnippetDialog() override;

    void setName(const QString &name);
    QString name() const;
    void setText(const QString &text);
    QString text() const;
    void setSubject(const QString &text);
    QString subject() const;
    void setTo(const QString &text);
    QString to() const;
    void setCc(const QString &text);
    QString cc() const;
    void setBcc(const QString &text);
    QString bcc() const;
    void setAttachment(const QString &text);
    QString attachment() const;
    void setKeyword(const QString &keyword);
    QString keyword() const;
    void setKeySequence(const QKeySequence &sequence);
    QKeySequence keySequence() const;
    void setGroupModel(QAbstractItemModel *model);
    void setGroupIndex(const QModelIndex &index);
    QModelIndex groupIndex() const;
    bool snippetIsValid() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
