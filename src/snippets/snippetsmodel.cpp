/*
 * Holds groups and their snippets as a tree of heap-allocated items under a hidden root, and
 * presents it through Qt's item model interface. Loading, creating and dropping go through
 * insertRows() and setData(), so attached views hear about each change, and save() reads the same
 * tree back through index() and data(). Each index carries a pointer to its item, which lets
 * parent(), data() and setData() work without a lookup table. Edits stay in memory until save() is
 * called. Drops are decoded here, but plain text that hits no snippet is handed on by signal.
 */
#include "snippets/snippetsmodel.h"
#include "snippets/snippetsmodel_p.h"

#include "snippets/snippetfile.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvmessagebox.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPointer>
#include <QtCore/qapplicationstatic.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace
{
const QString SnippetMimeType = u"text/x-quelby-textsnippet"_s;

// A node of the tree. The parent owns its children through unique_ptr, so an item keeps its
// address when the vector around it grows or shifts, and the pointers stored in indexes stay
// usable until that item is removed.
struct SnippetItem {
    explicit SnippetItem(SnippetItem *parent, bool isGroup)
        : parent(parent)
        , isGroup(isGroup)
    {
    }

    // Searches the siblings, so the cost grows with their number. The root has no parent and
    // reports 0; -1 means the parent does not list this item.
    int row() const
    {
        if (!parent) {
            return 0;
        }
        for (size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this) {
                return int(i);
            }
        }
        return -1;
    }

    std::vector<std::unique_ptr<SnippetItem>> children;
    SnippetItem *parent;
    // Set by insertRows() from the place of the row and not changed afterwards.
    bool isGroup;
    QString name;
    QString text;
    QString keySequence;
    QString keyword;
    QString subject;
    QString to;
    QString cc;
    QString bcc;
    QString attachment;
};

// Maps a role to the string that stores it, so data() and setData() share one table. Null means
// the role has no string behind it: IsGroupRole, DisplayRole and EditRole end up there, which
// makes the group flag read-only and requires callers of setData() to name a role.
QString *field(SnippetItem *item, int role)
{
    switch (role) {
    case Travik::SnippetsModel::NameRole:
        return &item->name;
    case Travik::SnippetsModel::TextRole:
        return &item->text;
    case Travik::SnippetsModel::KeySequenceRole:
        return &item->keySequence;
    case Travik::SnippetsModel::KeywordRole:
        return &item->keyword;
    case Travik::SnippetsModel::SubjectRole:
        return &item->subject;
    case Travik::SnippetsModel::ToRole:
        return &item->to;
    case Travik::SnippetsModel::CcRole:
        return &item->cc;
    case Travik::SnippetsModel::BccRole:
        return &item->bcc;
    case Travik::SnippetsModel::AttachmentRole:
        return &item->attachment;
    default:
        return nullptr;
    }
}

// The fields of a dragged snippet, in payload order after the group id.
constexpr int PayloadRoles[] = {
    Travik::SnippetsModel::NameRole,     Travik::SnippetsModel::TextRole,    Travik::SnippetsModel::KeySequenceRole,
    Travik::SnippetsModel::KeywordRole,  Travik::SnippetsModel::SubjectRole, Travik::SnippetsModel::ToRole,
    Travik::SnippetsModel::CcRole,       Travik::SnippetsModel::BccRole,     Travik::SnippetsModel::AttachmentRole,
};

// True only for the primary button; on any other answer the callers leave the target snippet as it
// was.
bool askUpdate()
{
    return ZvMessageBox::questionTwoActions(nullptr, zvTr("Do you want to update snippet?"),
                                            zvTrc("@title:window", "Update snippet"),
                                            ZvGuiItem(zvTrc("@action:button", "Update")),
                                            ZvStandardGuiItem::cancel(), QString(), ZvMessageBox::Notify)
        == ZvMessageBox::PrimaryAction;
}
}

namespace Travik
{
class TRAVIK_NO_EXPORT SnippetsModel::Private
{
public:
    // Stands for the invalid index and is never handed out as an index itself.
    SnippetItem root{nullptr, false};
    QMap<QString, QString> savedVariables;
    // Borrowed, not owned; SnippetDropReceiver sets and restores it.
    QObject *dropReceiver = nullptr;

    // The index must be valid and come from this model, as the pointer is cast unchecked. Use
    // node() where an invalid index may arrive.
    static SnippetItem *item(const QModelIndex &index)
    {
        return static_cast<SnippetItem *>(index.internalPointer());
    }
    // Turning the invalid index into the root lets the row functions treat top level and groups
    // alike.
    SnippetItem *node(const QModelIndex &index)
    {
        return index.isValid() ? item(index) : &root;
    }
};

namespace
{
// The process-wide model; it ends with the application.
// resetSnippetsModelForTests() deletes it and the next instance() reads afresh.
struct ModelHolder {
    std::unique_ptr<SnippetsModel> model;
};
// Built on first access and destroyed with the application object, so it must not be used without
// one.
Q_APPLICATION_STATIC(ModelHolder, s_model)
}

SnippetsModel::SnippetsModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(std::make_unique<Private>())
{
    // Nobody can be connected yet, so the signals sent for these first rows reach no one; users of
    // the model have to read the initial snippets from it.
    load(QString());
}

SnippetsModel::~SnippetsModel() = default;

SnippetsModel *SnippetsModel::instance()
{
    std::unique_ptr<SnippetsModel> &model = s_model->model;
    if (!model) {
        model = std::make_unique<SnippetsModel>();
    }
    return model.get();
}

void resetSnippetsModelForTests()
{
    // Pointers obtained from instance() earlier dangle after this.
    s_model->model.reset();
}

// Adds to what is held: loading the same file twice yields each of its groups twice. For variables
// the file wins, so a held x=1 becomes 2 if the file says x=2, while keys absent from the file
// stay.
void SnippetsModel::load(const QString &fileName)
{
    const SnippetFile::Content content = SnippetFile::read(fileName);
    for (const SnippetFile::Group &group : content.groups) {
        const QModelIndex groupIndex = createGroup(group.name);
        for (const SnippetFile::Snippet &s : group.snippets) {
            createSnippet(groupIndex, s.name, s.text, s.keySequence, s.keyword, s.subject, s.to, s.cc, s.bcc,
                          s.attachment);
        }
    }
    for (auto it = content.variables.cbegin(); it != content.variables.cend(); ++it) {
        d->savedVariables.insert(it.key(), it.value());
    }
}

// Writes groups and snippets in row order, including unnamed snippets, which snippetsInfo() leaves
// out.
bool SnippetsModel::save(const QString &fileName)
{
    SnippetFile::Content content;
    const int groups = rowCount();
    for (int i = 0; i < groups; ++i) {
        const QModelIndex groupIndex = index(i, 0);
        SnippetFile::Group group;
        group.name = groupIndex.data(NameRole).toString();
        const int snippets = rowCount(groupIndex);
        for (int j = 0; j < snippets; ++j) {
            const QModelIndex row = index(j, 0, groupIndex);
            SnippetFile::Snippet snippet;
            snippet.name = row.data(NameRole).toString();
            snippet.text = row.data(TextRole).toString();
            snippet.keySequence = row.data(KeySequenceRole).toString();
            snippet.keyword = row.data(KeywordRole).toString();
            snippet.subject = row.data(SubjectRole).toString();
            snippet.to = row.data(ToRole).toString();
            snippet.cc = row.data(CcRole).toString();
            snippet.bcc = row.data(BccRole).toString();
            snippet.attachment = row.data(AttachmentRole).toString();
            group.snippets.append(snippet);
        }
        content.groups.append(group);
    }
    content.variables = d->savedVariables;
    return SnippetFile::write(fileName, content);
}

QMap<QString, QString> SnippetsModel::savedVariables() const
{
    return d->savedVariables;
}

void SnippetsModel::setSavedVariables(const QMap<QString, QString> &variables)
{
    d->savedVariables = variables;
}

// Skips snippets without a name, such as a row that insertRows() has just made. The stored
// shortcut text is parsed into a key sequence here.
QList<SnippetsInfo> SnippetsModel::snippetsInfo() const
{
    QList<SnippetsInfo> result;
    for (const auto &group : d->root.children) {
        for (const auto &snippet : group->children) {
            if (snippet->name.isEmpty()) {
                continue;
            }
            result.append(SnippetsInfo{snippet->name, QKeySequence::fromString(snippet->keySequence), snippet->text,
                                       snippet->keyword, snippet->subject, snippet->to, snippet->cc, snippet->bcc,
                                       snippet->attachment});
        }
    }
    return result;
}

// Appends without checking for an equal name. The returned index is not persistent, so use it
// before other groups are inserted or removed.
QModelIndex SnippetsModel::createGroup(const QString &groupName)
{
    const int row = rowCount();
    insertRows(row, 1);
    const QModelIndex groupIndex = index(rowCount() - 1, 0);
    setData(groupIndex, groupName, NameRole);
    return groupIndex;
}

// Needs a valid group index: with an invalid one insertRows() would append a group instead.
void SnippetsModel::createSnippet(const QModelIndex &groupIndex, const QString &snippetName,
                                  const QString &snippetText, const QString &snippetKeySequence,
                                  const QString &snippetKeyword, const QString &snippetSubject, const QString &to,
                                  const QString &cc, const QString &bcc, const QString &attachment)
{
    insertRows(rowCount(groupIndex), 1, groupIndex);
    const QModelIndex row = index(rowCount(groupIndex) - 1, 0, groupIndex);
    setData(row, snippetName, NameRole);
    setData(row, snippetText, TextRole);
    setData(row, snippetKeySequence, KeySequenceRole);
    setData(row, snippetKeyword, KeywordRole);
    setData(row, snippetSubject, SubjectRole);
    setData(row, to, ToRole);
    setData(row, cc, CcRole);
    setData(row, bcc, BccRole);
    setData(row, attachment, AttachmentRole);
    // Sent after the fields are filled, with no old name because the snippet is new. Rows created
    // by a drop do not send it; they are announced by dndDone().
    Q_EMIT updateActionCollection(QString(), snippetName, QKeySequence::fromString(snippetKeySequence),
                                  snippetText, snippetSubject, to, cc, bcc, attachment);
}

QModelIndex SnippetsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    SnippetItem *parentNode = d->node(parent);
    if (row < 0 || size_t(row) >= parentNode->children.size()) {
        return {};
    }
    // The pointer is the item itself, which item() casts back.
    return createIndex(row, column, parentNode->children[size_t(row)].get());
}

QModelIndex SnippetsModel::parent(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return {};
    }
    SnippetItem *parentNode = Private::item(index)->parent;
    // The root has no index, so its children report an invalid parent, which marks them as top
    // level.
    if (!parentNode || parentNode == &d->root) {
        return {};
    }
    // The row is the parent's own place among its siblings: for a snippet in the third group this
    // gives row 2, column 0.
    return createIndex(parentNode->row(), 0, parentNode);
}

int SnippetsModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) {
        return 0;
    }
    return int(d->node(parent)->children.size());
}

int SnippetsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SnippetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    SnippetItem *item = Private::item(index);
    if (role == Qt::DisplayRole) {
        return item->name;
    }
    if (role == IsGroupRole) {
        return item->isGroup;
    }
    if (const QString *value = field(item, role)) {
        return *value;
    }
    return {};
}

bool SnippetsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid()) {
        return false;
    }
    QString *target = field(Private::item(index), role);
    if (!target) {
        return false;
    }
    *target = value.toString();
    // Names no roles, which tells views that any of them may have changed. It is sent even if the
    // value is the same as before.
    Q_EMIT dataChanged(index, index);
    return true;
}

// The base class checks drops against this list, so a format missing here would not reach
// dropMimeData() from a view.
QStringList SnippetsModel::mimeTypes() const
{
    return {SnippetMimeType, u"text/plain"_s};
}

// Only the first index is packed. For a group the result is null, and the view then starts no
// drag. The caller owns the returned object.
QMimeData *SnippetsModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty()) {
        return nullptr;
    }
    const QModelIndex first = indexes.constFirst();
    if (!first.isValid() || first.data(IsGroupRole).toBool()) {
        return nullptr;
    }
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // Readers skip the group id; the group's row tells a reader in this
    // process enough and reveals nothing about the process's memory.
    stream << qint64(first.parent().row());
    // Order and types must match what dropMimeData() reads: one qint64, then one string per entry
    // of PayloadRoles.
    for (int role : PayloadRoles) {
        stream << first.data(role).toString();
    }
    auto *mime = new QMimeData;
    mime->setData(SnippetMimeType, payload);
    mime->setText(first.data(TextRole).toString());
    return mime;
}

// A snippet payload becomes a new row when dropped on a group, or overwrites part of a snippet
// when dropped on one. Only the new row returns true, because a view finishing a move deletes the
// dragged row on true.
bool SnippetsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction) {
        return true;
    }
    if (!data) {
        return false;
    }
    if (data->hasFormat(SnippetMimeType)) {
        // A snippet cannot stand at top level, so the drop needs a group or snippet under it.
        if (!parent.isValid() || column > 1) {
            return false;
        }
        QByteArray payload = data->data(SnippetMimeType);
        QDataStream stream(&payload, QIODevice::ReadOnly);
        qint64 groupId = 0;
        stream >> groupId;
        QString values[std::size(PayloadRoles)];
        for (QString &value : values) {
            stream >> value;
        }
        // A payload cut short would otherwise create a snippet with fields
        // silently emptied.
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        if (parent.data(IsGroupRole).toBool()) {
            const int count = rowCount(parent);
            // A drop directly on the group arrives with row -1 and is appended: with 3 snippets,
            // -1 becomes 3, while 1 stays 1.
            if (row < 0 || row > count) {
                row = count;
            }
            insertRows(row, 1, parent);
            const QModelIndex target = index(row, 0, parent);
            for (size_t i = 0; i < std::size(PayloadRoles); ++i) {
                setData(target, values[i], PayloadRoles[i]);
            }
            // Sent once all fields are set. In a move the dragged row is still in the model at
            // this point, since the view removes it only after this returns.
            Q_EMIT dndDone();
            return true;
        }
        if (!askUpdate()) {
            return false;
        }
        // The numbers are positions in PayloadRoles: 1 is the text, 4 the subject, 5 to 7 are to,
        // cc and bcc. The target keeps its name and shortcut, so its identity does not change.
        setData(parent, values[1], TextRole);
        setData(parent, values[4], SubjectRole);
        setData(parent, values[5], ToRole);
        setData(parent, values[6], CcRole);
        setData(parent, values[7], BccRole);
        Q_EMIT dndDone();
        // Not taken over as a drop: a view that moves what it drags must keep
        // the dragged snippet, which only lent its content to the target.
        return false;
    }
    if (data->hasText() && column < 2) {
        const QString text = QString::fromUtf8(data->data(u"text/plain"_s));
        if (parent.isValid() && !parent.data(IsGroupRole).toBool()) {
            if (askUpdate()) {
                setData(parent, text, TextRole);
                Q_EMIT dndDone();
            }
        } else {
            // Reached for a group or empty space. SnippetDropReceiver::current() names the
            // claimant only while its guard lives, so slots have to ask during this emission.
            Q_EMIT addNewDndSnippset(text);
        }
        return false;
    }
    return false;
}

Qt::DropActions SnippetsModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool SnippetsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    SnippetItem *parentNode = d->node(parent);
    const int size = int(parentNode->children.size());
    // A row equal to the size is allowed and appends.
    if (row < 0 || row > size || count < 1) {
        return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    // Only top-level rows are groups, so the parent alone decides the kind.
    const bool isGroup = !parent.isValid();
    for (int i = 0; i < count; ++i) {
        parentNode->children.insert(parentNode->children.begin() + row,
                                    std::make_unique<SnippetItem>(parentNode, isGroup));
    }
    endInsertRows();
    return true;
}

bool SnippetsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    SnippetItem *parentNode = d->node(parent);
    const int size = int(parentNode->children.size());
    if (row < 0 || count < 1 || row + count > size) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // The following items move up after each erase, so the same position is used again:
        // removing 2 rows at 1 from A, B, C, D erases B, then C. Erasing a group destroys its
        // snippets too.
        parentNode->children.erase(parentNode->children.begin() + row);
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags SnippetsModel::flags(const QModelIndex &index) const
{
    // Applies to the invalid index as well, so that text can be dropped on the empty area of a
    // view.
    Qt::ItemFlags result = QAbstractItemModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid() && !Private::item(index)->isGroup) {
        result |= Qt::ItemIsDragEnabled;
    }
    return result;
}

// Remembers the earlier receiver so that guards can nest: with B created inside A, current() gives
// B, then A again once B is gone. Guards must end in reverse order, and the model must outlive
// them.
SnippetDropReceiver::SnippetDropReceiver(SnippetsModel *model, QObject *receiver)
    : m_model(model)
    , m_previous(model->d->dropReceiver)
{
    model->d->dropReceiver = receiver;
}

SnippetDropReceiver::~SnippetDropReceiver()
{
    m_model->d->dropReceiver = m_previous;
}

QObject *SnippetDropReceiver::current(const SnippetsModel *model)
{
    return model->d->dropReceiver;
}
}
