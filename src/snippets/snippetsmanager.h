#pragma once

#include "travik_export.h"

#include "snippets/snippetinfo.h"

#include <QObject>

#include <memory>

class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class ZvActionCollection;

namespace Travik
{
class SnippetsManagerPrivate;

/**
 * Ties the composer to the shared snippet model: the actions that add, edit
 * and remove snippets and groups (for a view's context menu), the dialogs
 * behind them, one action per named snippet in the host's collection whose
 * shortcut inserts it, and the decision when the snippet file is written
 * (after every change made here, and for drops and new default variable
 * values at the latest when the manager goes). Inserting replaces the
 * snippet's variables and hands the result out through insertSnippetInfo().
 */
class TRAVIK_EXPORT SnippetsManager : public QObject
{
    Q_OBJECT
public:
    // The collection may be null; the parent widget carries the dialogs.
    SnippetsManager(ZvActionCollection *actionCollection, QObject *parent = nullptr, QWidget *parentWidget = nullptr);
    // Writes pending changes.
    ~SnippetsManager() override;

    QAbstractItemModel *model() const;
    QItemSelectionModel *selectionModel() const;

    QAction *addSnippetAction() const;
    QAction *editSnippetAction() const;
    QAction *deleteSnippetAction() const;
    QAction *addSnippetGroupAction() const;
    QAction *editSnippetGroupAction() const;
    QAction *deleteSnippetGroupAction() const;
    QAction *insertSnippetAction() const;

    bool snippetGroupSelected() const;
    QString selectedName() const;

Q_SIGNALS:
    // A host may emit it to insert the selected snippet.
    void insertSnippet();
    void insertSnippetInfo(const Travik::SnippetInfo &info);

private:
    friend class SnippetsManagerPrivate;
    std::unique_ptr<SnippetsManagerPrivate> d;
};
}
