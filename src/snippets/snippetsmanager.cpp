/*
 * Connects one shared snippet model with the actions, dialogs and shortcuts through which a user
 * manages and inserts snippets. Changes made in a snippet dialog go into the model, then out
 * through its updateActionCollection signal, which lets a manager rebuild the affected action in
 * its own collection, and end in save(), which writes only while the dirty flag is set. An
 * insertion starts from the selected row or from a snippet's own action, has the variables
 * replaced and then emits insertSnippetInfo. Dialogs stay open or run nested event loops
 * meanwhile, so code that follows them must allow for rows, actions and widgets having gone.
 */
#include "snippets/snippetsmanager.h"

#include "snippets/snippetdialog.h"
#include "snippets/snippetsmodel.h"
#include "snippets/snippetvariabledialog.h"
#include "snippets/snippetvariables_p.h"

#include "kernel/travik_debug.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvactioncollection.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvmessagebox.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
// Holds the state and logic behind SnippetsManager. Its constructor fills only the back pointer,
// the model and the parent widget; the selection model, the action collection and the seven
// actions stay null until the SnippetsManager constructor assigns them, so firstSelected() and
// selectionChanged() must not run earlier.
class SnippetsManagerPrivate
{
public:
    explicit SnippetsManagerPrivate(SnippetsManager *qq, QWidget *parentWidget)
        : q(qq)
        , mModel(SnippetsModel::instance())
        , mParent(parentWidget)
    {
    }

    QModelIndex firstSelected() const;
    QModelIndex currentGroupIndex() const;

    void selectionChanged();
    void addSnippet(const QString &text);
    void editSnippet();
    void deleteSnippet();
    void addSnippetGroup();
    void editSnippetGroup();
    void deleteSnippetGroup();
    void insertSelectedSnippet();
    void save();

    void createSnippetAction(const QString &name, const QKeySequence &keySequence, const QString &text,
                             const QString &subject, const QString &to, const QString &cc, const QString &bcc,
                             const QString &attachment);
    void updateActionCollection(const QString &oldName, const QString &newName, const QKeySequence &keySequence,
                                const QString &text, const QString &subject, const QString &to, const QString &cc,
                                const QString &bcc, const QString &attachment);
    void initializeActionCollection();
    void slotActionTriggered(QAction *action);

    // The text with its variables replaced; nullopt when the user cancelled a
    // question, so that the caller can drop the whole insertion.
    std::optional<QString> replaceVariables(const QString &text);

    // Stores the dialog's fields in the row.
    void setRowFromDialog(const QModelIndex &row, const SnippetDialog *dialog);
    SnippetDialog *createSnippetDialog(const QString &title);
    bool askRemoval(const QString &question) const;

    SnippetsManager *const q;
    // The instance is shared, so several managers can work on the same rows, while the selection,
    // the dirty flag and the actions belong to one manager.
    SnippetsModel *const mModel;
    QItemSelectionModel *mSelectionModel = nullptr;
    // Guarded because the collection can be absent or destroyed before the manager; the methods
    // that add or remove snippet actions check it and then do nothing.
    QPointer<ZvActionCollection> mActionCollection;
    QAction *mAddSnippetAction = nullptr;
    QAction *mEditSnippetAction = nullptr;
    QAction *mDeleteSnippetAction = nullptr;
    QAction *mAddSnippetGroupAction = nullptr;
    QAction *mEditSnippetGroupAction = nullptr;
    QAction *mDeleteSnippetGroupAction = nullptr;
    QAction *mInsertSnippetAction = nullptr;
    QPointer<QWidget> mParent;
    bool mDirty = false;
    // Keeps a run of failed saves down to one message; a successful save resets it, so a later
    // failure is reported again.
    bool mSaveFailureReported = false;
    bool mDestroying = false;
};

namespace
{
// Gives the key under which the action collection finds a snippet's action. Adding and removing
// both recompute it from the snippet name, so the same name must give the same key. With the
// English text, "Best regards" becomes "Snippet Best regards" and then "Snippet_Best_regards".
QString actionObjectName(const QString &actionText)
{
    QString name = actionText;
    name.replace(u' ', u'_');
    return name;
}

QString snippetActionText(const QString &name)
{
    return zvTrc("@action", "Snippet %1", name);
}
}

// Reduces the selection to one index: with several rows selected, the first one the selection
// model lists counts. No selection gives an invalid index, which callers must allow for.
QModelIndex SnippetsManagerPrivate::firstSelected() const
{
    const QModelIndexList selected = mSelectionModel->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.constFirst();
}

// A selected group gives itself, a selected snippet its parent, and no selection an invalid index.
// With a snippet of the second group selected, the result is the second group, which addSnippet()
// then preselects in its dialog.
QModelIndex SnippetsManagerPrivate::currentGroupIndex() const
{
    const QModelIndex index = firstSelected();
    if (!index.isValid()) {
        return {};
    }
    return index.data(SnippetsModel::IsGroupRole).toBool() ? index : index.parent();
}

// Adding is possible at any time; the other actions follow the kind of the selected row. Group
// actions stay off while a snippet is selected, because currentGroupIndex() would resolve to the
// snippet's parent and they would act on a row the user had not picked.
void SnippetsManagerPrivate::selectionChanged()
{
    const QModelIndex index = firstSelected();
    const bool selected = index.isValid();
    const bool group = selected && index.data(SnippetsModel::IsGroupRole).toBool();
    mAddSnippetAction->setEnabled(true);
    mAddSnippetGroupAction->setEnabled(true);
    mEditSnippetAction->setEnabled(selected && !group);
    mDeleteSnippetAction->setEnabled(selected && !group);
    mEditSnippetGroupAction->setEnabled(group);
    mDeleteSnippetGroupAction->setEnabled(group);
    mInsertSnippetAction->setEnabled(selected && !group);
}

// The false argument asks for a snippet dialog, where the group methods pass true. The caller must
// arrange the deletion, since the dialog outlives the method that shows it.
SnippetDialog *SnippetsManagerPrivate::createSnippetDialog(const QString &title)
{
    auto *dialog = new SnippetDialog(mActionCollection, false, mParent);
    dialog->setWindowTitle(title);
    dialog->setGroupModel(mModel);
    return dialog;
}

void SnippetsManagerPrivate::setRowFromDialog(const QModelIndex &row, const SnippetDialog *dialog)
{
    mModel->setData(row, dialog->name(), SnippetsModel::NameRole);
    mModel->setData(row, dialog->text(), SnippetsModel::TextRole);
    // Portable text does not depend on the interface language, and editSnippet() can parse it back
    // because fromString() uses the same format by default.
    mModel->setData(row, dialog->keySequence().toString(QKeySequence::PortableText), SnippetsModel::KeySequenceRole);
    mModel->setData(row, dialog->keyword(), SnippetsModel::KeywordRole);
    mModel->setData(row, dialog->subject(), SnippetsModel::SubjectRole);
    mModel->setData(row, dialog->to(), SnippetsModel::ToRole);
    mModel->setData(row, dialog->cc(), SnippetsModel::CcRole);
    mModel->setData(row, dialog->bcc(), SnippetsModel::BccRole);
    mModel->setData(row, dialog->attachment(), SnippetsModel::AttachmentRole);
}

void SnippetsManagerPrivate::addSnippet(const QString &text)
{
    // A snippet needs a group to live in. Selecting the new group makes currentGroupIndex() return
    // it below, so the dialog starts out with it.
    if (mModel->rowCount() == 0) {
        const QModelIndex group = mModel->createGroup(zvTr("General"));
        mSelectionModel->select(group, QItemSelectionModel::ClearAndSelect);
    }

    SnippetDialog *dialog = createSnippetDialog(zvTrc("@title:window", "Add Snippet"));
    dialog->setGroupIndex(currentGroupIndex());
    dialog->setText(text);
    QObject::connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    // With the manager as context the connection ends when the manager dies, so a dialog still
    // open cannot run this handler on a destroyed object.
    QObject::connect(dialog, &QDialog::accepted, q, [this, dialog] {
        // Deletion is deferred because the dialog is still emitting its signal and its fields are
        // read below.
        dialog->deleteLater();
        const QModelIndex group = dialog->groupIndex();
        if (!group.isValid()) {
            return;
        }
        const int row = mModel->rowCount(group);
        mModel->insertRows(row, 1, group);
        setRowFromDialog(mModel->index(row, 0, group), dialog);
        // Sent through the model rather than by a direct call, so that other managers on this
        // model update their collections too. The empty old name means that there is no action to
        // remove.
        Q_EMIT mModel->updateActionCollection(QString(), dialog->name(), dialog->keySequence(), dialog->text(),
                                              dialog->subject(), dialog->to(), dialog->cc(), dialog->bcc(),
                                              dialog->attachment());
        mDirty = true;
        save();
    });
    dialog->show();
}

// Opens a filled dialog and returns at once; the changes are applied on acceptance. The same row
// is overwritten if its group was kept, a different group gets a new row in place of the old one,
// and a vanished row also leads to a new one.
void SnippetsManagerPrivate::editSnippet()
{
    const QModelIndex index = firstSelected();
    if (!index.isValid() || index.data(SnippetsModel::IsGroupRole).toBool()) {
        return;
    }
    // The dialog is modeless: rows may come and go while it is open, so the
    // snippet is followed by a persistent index and never written blindly.
    const QPersistentModelIndex snippet(index);
    const QPersistentModelIndex oldGroup(currentGroupIndex());
    const QString oldName = index.data(SnippetsModel::NameRole).toString();

    SnippetDialog *dialog = createSnippetDialog(zvTrc("@title:window", "Edit Snippet"));
    dialog->setGroupIndex(oldGroup);
    dialog->setName(oldName);
    dialog->setText(index.data(SnippetsModel::TextRole).toString());
    dialog->setKeyword(index.data(SnippetsModel::KeywordRole).toString());
    dialog->setSubject(index.data(SnippetsModel::SubjectRole).toString());
    dialog->setTo(index.data(SnippetsModel::ToRole).toString());
    dialog->setCc(index.data(SnippetsModel::CcRole).toString());
    dialog->setBcc(index.data(SnippetsModel::BccRole).toString());
    dialog->setAttachment(index.data(SnippetsModel::AttachmentRole).toString());
    dialog->setKeySequence(QKeySequence::fromString(index.data(SnippetsModel::KeySequenceRole).toString()));

    QObject::connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    QObject::connect(dialog, &QDialog::accepted, q, [this, dialog, snippet, oldGroup, oldName] {
        dialog->deleteLater();
        const QModelIndex group = dialog->groupIndex();
        if (!group.isValid()) {
            return;
        }
        QModelIndex target = snippet;
        QString replacedName = oldName;
        if (!target.isValid()) {
            // The snippet went away meanwhile (removed, or moved by a drop):
            // the user's edit is kept as a new snippet in the chosen group.
            replacedName.clear();
        } else if (QModelIndex(oldGroup) != group) {
            // A change of group is a removal plus an append, not a move. Clearing the target leads
            // into the insertion below, while replacedName keeps the old name so that the old
            // action is still replaced.
            mModel->removeRows(target.row(), 1, target.parent());
            target = QModelIndex();
        }
        if (!target.isValid()) {
            const int row = mModel->rowCount(group);
            mModel->insertRows(row, 1, group);
            target = mModel->index(row, 0, group);
        }
        setRowFromDialog(target, dialog);
        Q_EMIT mModel->updateActionCollection(replacedName, dialog->name(), dialog->keySequence(), dialog->text(),
                                              dialog->subject(), dialog->to(), dialog->cc(), dialog->bcc(),
                                              dialog->attachment());
        mDirty = true;
        save();
    });
    dialog->show();
}

bool SnippetsManagerPrivate::askRemoval(const QString &question) const
{
    return ZvMessageBox::warningContinueCancel(nullptr, question, QString(), ZvStandardGuiItem::remove(),
                                               ZvStandardGuiItem::cancel(), QString(), ZvMessageBox::Notify)
        != ZvMessageBox::Cancel;
}

void SnippetsManagerPrivate::deleteSnippet()
{
    const QModelIndex index = firstSelected();
    if (!index.isValid() || index.data(SnippetsModel::IsGroupRole).toBool()) {
        return;
    }
    const QString name = index.data(SnippetsModel::NameRole).toString();
    if (!askRemoval(zvTrc("@info",
                          "Do you really want to remove snippet \"%1\"?<nl/><warning>There is no way to undo the "
                          "removal.</warning>",
                          name))) {
        return;
    }
    const QPersistentModelIndex row(index);
    if (!row.isValid()) {
        return;
    }
    mModel->removeRows(row.row(), 1, row.parent());
    Q_EMIT mModel->updateActionCollection(name, QString(), QKeySequence(), QString(), QString(), QString(),
                                          QString(), QString(), QString());
    mDirty = true;
    save();
}

void SnippetsManagerPrivate::addSnippetGroup()
{
    // The dialog runs a nested event loop, in which its parent may be destroyed and take it along.
    // The guarded pointer is then null, so the accepted branch is skipped and the delete does
    // nothing.
    QPointer<SnippetDialog> dialog = new SnippetDialog(mActionCollection, true, mParent);
    dialog->setWindowTitle(zvTrc("@title:window", "Add Group"));
    if (ZvDialogRunner::exec(dialog) == QDialog::Accepted && dialog) {
        mModel->insertRows(mModel->rowCount(), 1);
        mModel->setData(mModel->index(mModel->rowCount() - 1, 0), dialog->name(), SnippetsModel::NameRole);
        mDirty = true;
        save();
    }
    delete dialog;
}

void SnippetsManagerPrivate::editSnippetGroup()
{
    const QPersistentModelIndex group(currentGroupIndex());
    if (!group.isValid() || !group.data(SnippetsModel::IsGroupRole).toBool()) {
        return;
    }
    const QString oldName = group.data(SnippetsModel::NameRole).toString();
    QPointer<SnippetDialog> dialog = new SnippetDialog(mActionCollection, true, mParent);
    dialog->setWindowTitle(zvTrc("@title:window", "Edit Group"));
    dialog->setName(oldName);
    // The group may have been removed while the dialog was open, hence the second validity check.
    // An unchanged name writes nothing. Snippet actions need no update, since their keys do not
    // contain the group name.
    if (ZvDialogRunner::exec(dialog) == QDialog::Accepted && dialog && group.isValid()
        && dialog->name() != oldName) {
        mModel->setData(group, dialog->name(), SnippetsModel::NameRole);
        mDirty = true;
        save();
    }
    delete dialog;
}

void SnippetsManagerPrivate::deleteSnippetGroup()
{
    const QModelIndex group = currentGroupIndex();
    if (!group.isValid()) {
        return;
    }
    const QString name = group.data(SnippetsModel::NameRole).toString();
    const int count = mModel->rowCount(group);
    const QString question = count == 0
        ? zvTrc("@info", "Do you really want to remove group \"%1\"?", name)
        : zvTrc("@info",
                "Do you really want to remove group \"%1\" along with all its snippets?<nl/><warning>There is no "
                "way to undo the removal.</warning>",
                name);
    // Taken before the question, because rows can shift while it is open. The index then still
    // refers to the same group or turns invalid, which ends the method.
    const QPersistentModelIndex persistentGroup(group);
    if (!askRemoval(question) || !persistentGroup.isValid()) {
        return;
    }
    // The actions must go before the rows, as the snippet names are read from those rows. Unnamed
    // snippets are skipped, because an empty old name would remove nothing.
    for (int i = 0; i < mModel->rowCount(persistentGroup); ++i) {
        const QString snippetName = mModel->index(i, 0, persistentGroup).data(SnippetsModel::NameRole).toString();
        if (!snippetName.isEmpty()) {
            Q_EMIT mModel->updateActionCollection(snippetName, QString(), QKeySequence(), QString(), QString(),
                                                  QString(), QString(), QString(), QString());
        }
    }
    mModel->removeRows(persistentGroup.row(), 1);
    mDirty = true;
    save();
}

void SnippetsManagerPrivate::save()
{
    if (!mDirty) {
        return;
    }
    if (mModel->save(QString())) {
        mDirty = false;
        mSaveFailureReported = false;
        return;
    }
    // The changes stay in memory and the flag stays set, so the next save (at
    // the latest the manager's end) tries again; the user hears of it once.
    if (mSaveFailureReported) {
        return;
    }
    // Set before the message box opens, so that a save triggered while it is open does not bring
    // up a second one.
    mSaveFailureReported = true;
    qCWarning(TRAVIK_LOG) << "The snippet file could not be written; the snippet changes are not saved";
    if (!mDestroying) {
        ZvMessageBox::error(mParent, zvTr("The snippets could not be saved. Your changes are kept for now and will be "
                                          "saved with the next change."));
    }
}

// Hands the saved variables to SnippetVariables::replace() and answers its callback with a modal
// dialog. The dialog gets a working copy, which goes back to the model only when a result came
// out, so a cancelled question leaves the model's variables as they were. An empty string is still
// a result; only nullopt means cancelled.
std::optional<QString> SnippetsManagerPrivate::replaceVariables(const QString &text)
{
    const QMap<QString, QString> saved = mModel->savedVariables();
    QMap<QString, QString> working = saved;
    const std::optional<QString> result =
        SnippetVariables::replace(text, saved, [this, &working](const QString &token) -> std::optional<QString> {
            QPointer<SnippetVariableDialog> dialog = new SnippetVariableDialog(token, &working, mParent);
            std::optional<QString> value;
            if (ZvDialogRunner::exec(dialog) == QDialog::Accepted && dialog) {
                value = dialog->variableValue();
                // Only the flag is set, as no save() follows here: the file is written with the
                // next change or when the manager is destroyed.
                if (dialog->saveVariableIsChecked()) {
                    mDirty = true;
                }
            }
            delete dialog;
            return value;
        });
    if (result) {
        mModel->setSavedVariables(working);
    }
    return result;
}

void SnippetsManagerPrivate::insertSelectedSnippet()
{
    const QModelIndex index = firstSelected();
    if (!index.isValid() || index.data(SnippetsModel::IsGroupRole).toBool()) {
        return;
    }
    // The variable questions run nested event loops; a persistent index keeps following this
    // snippet when other rows come or go meanwhile.
    const QPersistentModelIndex row(index);
    const std::optional<QString> text = replaceVariables(row.data(SnippetsModel::TextRole).toString());
    if (!text) {
        return;
    }
    // This second pass reads the variables again, including those the first pass stored.
    // Cancelling here drops the insertion, but what was stored for the text stays in the model.
    const std::optional<QString> subject = replaceVariables(row.data(SnippetsModel::SubjectRole).toString());
    if (!subject) {
        return;
    }
    Q_EMIT q->insertSnippetInfo(SnippetInfo(*subject, *text, row.data(SnippetsModel::ToRole).toString(),
                                            row.data(SnippetsModel::CcRole).toString(),
                                            row.data(SnippetsModel::BccRole).toString(),
                                            row.data(SnippetsModel::AttachmentRole).toString()));
}

// The action carries the snippet's fields as properties, so triggering it needs no model lookup.
// They are not refreshed in place: a changed snippet gets a new action through
// updateActionCollection().
void SnippetsManagerPrivate::createSnippetAction(const QString &name, const QKeySequence &keySequence,
                                                 const QString &text, const QString &subject, const QString &to,
                                                 const QString &cc, const QString &bcc, const QString &attachment)
{
    if (!mActionCollection) {
        return;
    }
    const QString actionText = snippetActionText(name);
    QAction *action = mActionCollection->addAction(actionObjectName(actionText));
    QObject::connect(action, &QAction::triggered, q, [this, action] {
        slotActionTriggered(action);
    });
    action->setProperty("snippetText", text);
    action->setProperty("snippetSubject", subject);
    action->setProperty("snippetTo", to);
    action->setProperty("snippetCc", cc);
    action->setProperty("snippetBcc", bcc);
    action->setProperty("snippetAttachment", attachment);
    action->setText(actionText);
    mActionCollection->setDefaultShortcut(action, keySequence);
}

// The empty name tells the case: adding passes no old name, removing no new one, and editing
// passes both. Renaming "Hi" to "Hello" removes the action for "Hi" and then creates one for
// "Hello". With an unchanged name the removal must also come first, because both actions share one
// key.
void SnippetsManagerPrivate::updateActionCollection(const QString &oldName, const QString &newName,
                                                    const QKeySequence &keySequence, const QString &text,
                                                    const QString &subject, const QString &to, const QString &cc,
                                                    const QString &bcc, const QString &attachment)
{
    if (!oldName.isEmpty() && mActionCollection) {
        if (QAction *action = mActionCollection->action(actionObjectName(snippetActionText(oldName)))) {
            mActionCollection->removeAction(action);
        }
    }
    if (!newName.isEmpty() && mActionCollection) {
        createSnippetAction(newName, keySequence, text, subject, to, cc, bcc, attachment);
    }
}

void SnippetsManagerPrivate::initializeActionCollection()
{
    if (!mActionCollection) {
        return;
    }
    const QList<SnippetsInfo> snippets = mModel->snippetsInfo();
    for (const SnippetsInfo &info : snippets) {
        createSnippetAction(info.name, info.keySequence, info.text, info.subject, info.to, info.cc, info.bcc,
                            info.attachment);
    }
}

void SnippetsManagerPrivate::slotActionTriggered(QAction *action)
{
    // While a question is open, the snippet can be edited or removed, which takes its action out
    // of the collection. The guard detects a destroyed action before its properties are read
    // again, and the insertion is dropped.
    const QPointer<QAction> guard(action);
    const std::optional<QString> text = replaceVariables(action->property("snippetText").toString());
    if (!text || !guard) {
        return;
    }
    const std::optional<QString> subject = replaceVariables(action->property("snippetSubject").toString());
    if (!subject || !guard) {
        return;
    }
    Q_EMIT q->insertSnippetInfo(SnippetInfo(*subject, *text, action->property("snippetTo").toString(),
                                            action->property("snippetCc").toString(),
                                            action->property("snippetBcc").toString(),
                                            action->property("snippetAttachment").toString()));
}

SnippetsManager::SnippetsManager(ZvActionCollection *actionCollection, QObject *parent, QWidget *parentWidget)
    : QObject(parent)
    , d(std::make_unique<SnippetsManagerPrivate>(this, parentWidget))
{
    SnippetsModel *model = d->mModel;
    connect(model, &SnippetsModel::updateActionCollection, this,
            [this](const QString &oldName, const QString &newName, const QKeySequence &keySequence,
                   const QString &text, const QString &subject, const QString &to, const QString &cc,
                   const QString &bcc, const QString &attachment) {
                d->updateActionCollection(oldName, newName, keySequence, text, subject, to, cc, bcc, attachment);
            });

    d->mSelectionModel = new QItemSelectionModel(model, this);
    d->mActionCollection = actionCollection;

    const auto makeAction = [this](const QString &text, const QString &icon) {
        return new QAction(QIcon::fromTheme(icon), text, this);
    };
    d->mAddSnippetAction = makeAction(zvTrc("@action", "Add Snippet…"), u"list-add"_s);
    d->mEditSnippetAction = makeAction(zvTrc("@action", "Edit Snippet…"), u"document-properties"_s);
    d->mDeleteSnippetAction = makeAction(zvTrc("@action", "Remove Snippet"), u"edit-delete"_s);
    d->mAddSnippetGroupAction = makeAction(zvTrc("@action", "Add Group…"), u"list-add"_s);
    d->mEditSnippetGroupAction = makeAction(zvTrc("@action", "Rename Group…"), u"edit-rename"_s);
    d->mDeleteSnippetGroupAction = makeAction(zvTrc("@action", "Remove Group"), u"edit-delete"_s);
    d->mInsertSnippetAction = makeAction(zvTrc("@action", "Insert Snippet"), u"insert-text"_s);

    connect(d->mSelectionModel, &QItemSelectionModel::selectionChanged, this, [this] {
        d->selectionChanged();
    });
    connect(model, &SnippetsModel::dndDone, this, [this] {
        d->mDirty = true;
    });
    connect(model, &SnippetsModel::addNewDndSnippset, this, [this](const QString &text) {
        // Plain text dropped on one view opens the dialog of that view's
        // manager only; a drop nobody claimed reaches every manager.
        const QObject *receiver = SnippetDropReceiver::current(d->mModel);
        if (!receiver || receiver == this) {
            d->addSnippet(text);
        }
    });
    connect(d->mAddSnippetAction, &QAction::triggered, this, [this] {
        d->addSnippet(QString());
    });
    connect(d->mEditSnippetAction, &QAction::triggered, this, [this] {
        d->editSnippet();
    });
    connect(d->mDeleteSnippetAction, &QAction::triggered, this, [this] {
        d->deleteSnippet();
    });
    connect(d->mAddSnippetGroupAction, &QAction::triggered, this, [this] {
        d->addSnippetGroup();
    });
    connect(d->mEditSnippetGroupAction, &QAction::triggered, this, [this] {
        d->editSnippetGroup();
    });
    connect(d->mDeleteSnippetGroupAction, &QAction::triggered, this, [this] {
        d->deleteSnippetGroup();
    });
    connect(d->mInsertSnippetAction, &QAction::triggered, this, [this] {
        d->insertSelectedSnippet();
    });

    // The signals connected above report later changes only, so the actions for existing snippets
    // and the initial enabled states are set up by hand. Both calls need the collection, the
    // selection model and the actions to be assigned already.
    d->initializeActionCollection();
    d->selectionChanged();

    connect(this, &SnippetsManager::insertSnippet, this, [this] {
        d->insertSelectedSnippet();
    });
}

// Last chance to write what earlier failed saves, drops or kept variables left behind. The flag is
// set first, so that a failure here does not open a message box during teardown.
SnippetsManager::~SnippetsManager()
{
    d->mDestroying = true;
    d->save();
}

QAbstractItemModel *SnippetsManager::model() const
{
    return d->mModel;
}

QItemSelectionModel *SnippetsManager::selectionModel() const
{
    return d->mSelectionModel;
}

QAction *SnippetsManager::addSnippetAction() const
{
    return d->mAddSnippetAction;
}

QAction *SnippetsManager::editSnippetAction() const
{
    return d->mEditSnippetAction;
}

QAction *SnippetsManager::deleteSnippetAction() const
{
    return d->mDeleteSnippetAction;
}

QAction *SnippetsManager::addSnippetGroupAction() const
{
    return d->mAddSnippetGroupAction;
}

QAction *SnippetsManager::editSnippetGroupAction() const
{
    return d->mEditSnippetGroupAction;
}

QAction *SnippetsManager::deleteSnippetGroupAction() const
{
    return d->mDeleteSnippetGroupAction;
}

QAction *SnippetsManager::insertSnippetAction() const
{
    return d->mInsertSnippetAction;
}

// False for a selected snippet and also for no selection, so a false result does not prove that a
// snippet is selected.
bool SnippetsManager::snippetGroupSelected() const
{
    const QModelIndex index = d->firstSelected();
    return index.isValid() && index.data(SnippetsModel::IsGroupRole).toBool();
}

// Works for groups and snippets alike; an empty string can mean no selection or an unnamed row.
QString SnippetsManager::selectedName() const
{
    const QModelIndex index = d->firstSelected();
    return index.isValid() ? index.data(SnippetsModel::NameRole).toString() : QString();
}
}
