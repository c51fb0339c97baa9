#pragma once

#include "travik_export.h"

#include <QAbstractItemModel>
#include <QKeySequence>
#include <QMap>

#include <memory>

namespace Travik
{
/**
 * One snippet as listed by SnippetsModel::snippetsInfo().
 */
struct TRAVIK_EXPORT SnippetsInfo {
    QString name;
    QKeySequence keySequence;
    QString text;
    QString keyword;
    QString subject;
    QString to;
    QString cc;
    QString bcc;
    QString attachment;
};

/**
 * The composer's text snippets as a one-column tree: top-level rows are
 * groups, their children are snippets. It also keeps the variable values the
 * user made default. One process-wide instance (instance()), read from the
 * snippet file when created, serves every snippet manager and view; it is
 * written only when asked to save. Use from the GUI thread only.
 *
 * Snippets can be dragged out (with their own MIME type and as plain text)
 * and dropped into groups or onto other snippets.
 */
class TRAVIK_EXPORT SnippetsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles {
        IsGroupRole = Qt::UserRole + 1,
        NameRole,
        TextRole,
        KeySequenceRole,
        KeywordRole,
        SubjectRole,
        ToRole,
        CcRole,
        BccRole,
        AttachmentRole,
    };

    // Reads the default snippet file.
    explicit SnippetsModel(QObject *parent = nullptr);
    ~SnippetsModel() override;

    // The process-wide model, created and loaded on the first call once the
    // application object exists, and deleted with it.
    static SnippetsModel *instance();

    // Appends the groups of the file (empty name: the default file) and
    // merges its saved variables into the ones held.
    void load(const QString &fileName);
    // Replaces the file's content by the model's. Returns whether the file was
    // written; when it was not, the earlier file is left intact.
    bool save(const QString &fileName);

    QMap<QString, QString> savedVariables() const;
    // Neither signals nor writes; the values reach the file with the next save.
    void setSavedVariables(const QMap<QString, QString> &variables);

    // The named snippets, group by group, in row order.
    QList<SnippetsInfo> snippetsInfo() const;

    QModelIndex createGroup(const QString &groupName);
    void createSnippet(const QModelIndex &groupIndex, const QString &snippetName, const QString &snippetText,
                       const QString &snippetKeySequence, const QString &snippetKeyword,
                       const QString &snippetSubject, const QString &to, const QString &cc, const QString &bcc,
                       const QString &attachment);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void dndDone();
    void addNewDndSnippset(const QString &text);
    void updateActionCollection(const QString &oldName, const QString &newName, const QKeySequence &keySequence,
                                const QString &text, const QString &subject, const QString &to, const QString &cc,
                                const QString &bcc, const QString &attachment);

private:
    friend class SnippetDropReceiver;
    class Private;
    std::unique_ptr<Private> d;
};

/**
 * Names the object on whose behalf drops reach the model while it lives, so
 * that plain text dropped on one view opens the Add Snippet dialog of that
 * view's manager only. Without a receiver every manager answers.
 */
class TRAVIK_EXPORT SnippetDropReceiver
{
public:
    SnippetDropReceiver(SnippetsModel *model, QObject *receiver);
    ~SnippetDropReceiver();
    SnippetDropReceiver(const SnippetDropReceiver &) = delete;
    SnippetDropReceiver &operator=(const SnippetDropReceiver &) = delete;

    // The object that receives the drop being handled, null outside a drop
    // or when nobody claimed it.
    static QObject *current(const SnippetsModel *model);

private:
    SnippetsModel *m_model;
    QObject *m_previous;
};
}
