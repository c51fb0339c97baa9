// Snippets dropped on the snippet tree from anywhere: the payload of the
// snippet type is whatever the drag source put there.
//
// Properties: a payload that is refused changes nothing; a snippet made from
// one, dragged out and dropped again, comes back the same; a drop on a
// snippet only updates that snippet's content, never its name.

#include "fuzzcheck.h"
#include "support/messageboxrecorder.h"
#include "snippets/snippetsmodel.h"

#include <QMimeData>

#include <memory>

using namespace Travik;

namespace
{
constexpr int Roles[] = {SnippetsModel::NameRole,    SnippetsModel::TextRole, SnippetsModel::KeySequenceRole,
                         SnippetsModel::KeywordRole, SnippetsModel::SubjectRole, SnippetsModel::ToRole,
                         SnippetsModel::CcRole,      SnippetsModel::BccRole,  SnippetsModel::AttachmentRole};

QStringList fields(const QModelIndex &index)
{
    QStringList out;
    for (int role : Roles) {
        out.append(index.data(role).toString());
    }
    return out;
}

const QString &snippetType()
{
    static const QString type = [] {
        SnippetsModel model;
        return model.mimeTypes().constFirst();
    }();
    return type;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool initialized = (FuzzCheck::startApplication("snippetdrop"), true);
    Q_UNUSED(initialized);
    if (size == 0) {
        return 0;
    }
    // An update question is answered yes.
    MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::PrimaryAction, false)});
    SnippetsModel model;
    const QModelIndex group = model.createGroup(QStringLiteral("Group"));
    model.createSnippet(group, QStringLiteral("kept"), QStringLiteral("text"), QString(), QString(), QString(), QString(),
                        QString(), QString(), QString());
    const QModelIndex snippet = model.index(0, 0, group);
    const QStringList before = fields(snippet);

    QMimeData mime;
    mime.setData(snippetType(), FuzzCheck::bytes(data + 1, size - 1));
    const bool onSnippet = data[0] % 2 == 1;
    const bool taken = model.dropMimeData(&mime, Qt::CopyAction, -1, 0, onSnippet ? snippet : group);

    if (onSnippet) {
        FUZZ_CHECK(!taken, "a drop on a snippet is never taken over");
        FUZZ_CHECK(model.rowCount(group) == 1, "a drop on a snippet adds no row");
        FUZZ_CHECK_EQUAL(snippet.data(SnippetsModel::NameRole).toString(), before.constFirst(), "the snippet keeps its name");
        return 0;
    }
    if (!taken) {
        FUZZ_CHECK(model.rowCount(group) == 1, "a refused payload adds no row");
        FUZZ_CHECK_EQUAL(fields(snippet), before, "a refused payload changes nothing");
        return 0;
    }
    FUZZ_CHECK(model.rowCount(group) == 2, "a taken payload adds one row");
    const QModelIndex dropped = model.index(1, 0, group);
    const std::unique_ptr<QMimeData> again(model.mimeData({dropped}));
    FUZZ_CHECK(again != nullptr, "a dropped snippet can be dragged");
    FUZZ_CHECK(model.dropMimeData(again.get(), Qt::CopyAction, -1, 0, group), "a dragged snippet drops again");
    FUZZ_CHECK_EQUAL(fields(model.index(2, 0, group)), fields(dropped), "a dropped snippet comes back the same");
    return 0;
}
