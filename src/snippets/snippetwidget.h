#pragma once

#include "travik_export.h"

#include <QKeySequence>
#include <QModelIndex>
#include <QWidget>

#include <memory>

class QAbstractItemModel;
class ZvActionCollection;

namespace Travik
{
/**
 * The form in which the user edits one text snippet (name, group, subject,
 * addresses, text, attachments, keyword, shortcut) or, in group mode, only a
 * group's name. Hosts may embed it; the snippet dialog wraps it.
 */
class TRAVIK_EXPORT SnippetWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SnippetWidget(QWidget *parent = nullptr);
    ~SnippetWidget() override;

    void setName(const QString &name);
    QString name() const;

    void setText(const QString &text);
    QString text() const;

    void setSubject(const QString &subject);
    QString subject() const;

    void setTo(const QString &to);
    QString to() const;
    void setCc(const QString &cc);
    QString cc() const;
    void setBcc(const QString &bcc);
    QString bcc() const;

    void setAttachment(const QString &attachment);
    QString attachment() const;

    void setKeyword(const QString &keyword);
    QString keyword() const;

    // Sets the shortcut without checking it against the action collections.
    void setKeySequence(const QKeySequence &sequence);
    QKeySequence keySequence() const;

    // Collections whose shortcuts a newly recorded shortcut is checked against.
    void setCheckActionCollections(const QList<ZvActionCollection *> &lst);

    // The group chooser lists the model's top-level rows.
    void setGroupModel(QAbstractItemModel *model);
    void setGroupIndex(const QModelIndex &index);
    // The chosen group's top-level index, invalid when none is chosen.
    QModelIndex groupIndex() const;

    // Group mode shows only the name.
    void setGroupSelected(bool b);
    bool isGroupSelected() const;

    // A name that is not blank and, outside group mode, a group that is not blank.
    bool snippetIsValid() const;

    // Empties every field but the group choice; the changed flag stays.
    void clear();

    bool wasChanged() const;
    void setWasChanged(bool b);

Q_SIGNALS:
    void textChanged(const QString &str);
    void groupChanged(int index);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
