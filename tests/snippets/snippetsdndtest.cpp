/*
 * Checks which drag data the snippets model offers and how it treats dropped data. The tests fill
 * a fresh model with two groups, pass indexes or hand-built data to it, and compare results, tree
 * and signals. The tree is read through dump(), which gives one line per group and one indented
 * line per snippet with its nine fields joined by bars. The payload helpers and the model must
 * agree on one byte layout: a 64-bit number, then nine strings in QDataStream form. Where a drop
 * may ask the user, a MessageBoxRecorder gives the answer and keeps the question.
 */
#include "snippets/snippetsmodel.h"
#include "support/messageboxrecorder.h"
#include "snippettestsupport.h"
#include "support/testenvironment.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using Travik::SnippetsModel;
using SnippetTest::dump;

namespace
{
const QString SnippetMime = u"text/x-quelby-textsnippet"_s;

// The number takes eight bytes; a non-null string follows as a four-byte length, counted in bytes,
// and its UTF-16 text. "Dropped" thus takes 4 + 14 bytes, and DroppedFields with the number 150.
// No count of strings is written, so a reader has to know that nine follow.
QByteArray payload(qint64 groupId, const QStringList &fields)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << groupId;
    for (const QString &field : fields) {
        stream << field;
    }
    return bytes;
}

// The caller owns the result. The tests keep it in a unique_ptr and lend the model a bare pointer.
QMimeData *snippetData(const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setData(SnippetMime, bytes);
    return data;
}

// The order is name, text, shortcut, keyword, subject, to, cc, bcc, attachment. The values differ
// from each other and from those in fill(), so a swapped field shows in the dump.
const QStringList DroppedFields{u"Dropped"_s, u"dropped text"_s, u"Ctrl+D"_s, u"dkey"_s, u"dsubject"_s,
                                u"dto"_s,     u"dcc"_s,          u"dbcc"_s,   u"/d.txt"_s};
}

class SnippetsDndTest : public QObject
{
    Q_OBJECT
private:
    // Group "A" with snippets a1, a2; group "B" with b1.
    void fill(SnippetsModel &model)
    {
        // a1 has a value in each field while a2 and b1 have just a name and a text, so the tests
        // can tell a kept field from an empty one.
        const QModelIndex a = model.createGroup(u"A"_s);
        model.createSnippet(a, u"a1"_s, u"text a1"_s, u"Ctrl+1"_s, u"k1"_s, u"s1"_s, u"t1"_s, u"c1"_s, u"b1"_s,
                            u"/a1"_s);
        model.createSnippet(a, u"a2"_s, u"text a2"_s, QString(), QString(), QString(), QString(), QString(),
                            QString(), QString());
        const QModelIndex b = model.createGroup(u"B"_s);
        model.createSnippet(b, u"b1"_s, u"text b1"_s, QString(), QString(), QString(), QString(), QString(),
                            QString(), QString());
    }

private Q_SLOTS:
    void dragDataOfASnippet()
    {
        SnippetsModel model;
        fill(model);
        const QModelIndex a1 = model.index(0, 0, model.index(0, 0));
        // The list mixes a snippet with group B. The group contributes nothing, so the data is
        // that of a1 alone.
        std::unique_ptr<QMimeData> data(model.mimeData({a1, model.index(1, 0)}));
        QVERIFY(data);
        QCOMPARE(data->formats(), QStringList({SnippetMime, u"text/plain"_s}));
        QCOMPARE(data->text(), u"text a1"_s);
        QCOMPARE(data->data(SnippetMime),
                 payload(0, {u"a1"_s, u"text a1"_s, u"Ctrl+1"_s, u"k1"_s, u"s1"_s, u"t1"_s, u"c1"_s, u"b1"_s,
                             u"/a1"_s}));
        QCOMPARE(model.mimeTypes(), QStringList({SnippetMime, u"text/plain"_s}));
        QCOMPARE(model.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    }

    void nothingToDragForGroupsOrNoIndex()
    {
        SnippetsModel model;
        fill(model);
        // The result must be null, not an empty QMimeData: a Qt item view starts no drag when it
        // gets null.
        QVERIFY(!model.mimeData({}));
        QVERIFY(!model.mimeData({model.index(0, 0)}));
    }

    void flags()
    {
        SnippetsModel model;
        fill(model);
        const QModelIndex group = model.index(0, 0);
        // The invalid index stands for the empty area. It has to accept drops because plain text
        // dropped there asks for a new snippet, as plainTextDrops() checks.
        QVERIFY(model.flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled));
        QVERIFY(!model.flags(QModelIndex()).testFlag(Qt::ItemIsDragEnabled));
        QVERIFY(model.flags(group).testFlag(Qt::ItemIsDropEnabled));
        QVERIFY(!model.flags(group).testFlag(Qt::ItemIsDragEnabled));
        QVERIFY(model.flags(model.index(0, 0, group)).testFlag(Qt::ItemIsDragEnabled));
        QVERIFY(model.flags(model.index(0, 0, group)).testFlag(Qt::ItemIsSelectable));
    }

    void dropSnippetIntoGroup_data()
    {
        QTest::addColumn<int>("groupRow");
        // As usual for dropMimeData(), -1 means on the parent itself, and another value is the row
        // to insert before.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        const QString dropped = u"  S Dropped|dropped text|Ctrl+D|dkey|dsubject|dto|dcc|dbcc|/d.txt"_s;
        const QString a1 = u"  S a1|text a1|Ctrl+1|k1|s1|t1|c1|b1|/a1"_s;
        const QString a2 = u"  S a2|text a2|||||||"_s;
        const QString b1 = u"  S b1|text b1|||||||"_s;
        QTest::newRow("on the group itself goes to the end")
            << 0 << -1 << QStringList{u"G A"_s, a1, a2, dropped, u"G B"_s, b1};
        QTest::newRow("between two snippets") << 0 << 1 << QStringList{u"G A"_s, a1, dropped, a2, u"G B"_s, b1};
        QTest::newRow("before the first snippet") << 1 << 0 << QStringList{u"G A"_s, a1, a2, u"G B"_s, dropped, b1};
        // Group B holds one snippet, so row 7 lies beyond its end and the new snippet lands in row
        // 1.
        QTest::newRow("past the end goes to the end")
            << 1 << 7 << QStringList{u"G A"_s, a1, a2, u"G B"_s, b1, dropped};
    }
    void dropSnippetIntoGroup()
    {
        QFETCH(int, groupRow);
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        SnippetsModel model;
        fill(model);
        QSignalSpy done(&model, &SnippetsModel::dndDone);
        // No group here has the number 4711, yet the drop lands in the group passed as parent: the
        // number in the payload does not choose the target.
        std::unique_ptr<QMimeData> data(snippetData(payload(4711, DroppedFields)));
        QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, row, 0, model.index(groupRow, 0)));
        QCOMPARE(dump(model), expected);
        QCOMPARE(done.count(), 1);
    }

    void refusedSnippetDrops_data()
    {
        QTest::addColumn<bool>("onGroup");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("cutAt"); // -1: the whole payload

        QTest::newRow("empty area") << false << 0 << -1;
        QTest::newRow("column 2") << true << 2 << -1;
        const int whole = int(payload(0, DroppedFields).size());
        // The cuts hit different parts of the layout: 0 and 4 end before the number is complete, 8
        // right after it, 11 inside the first length, 12 behind that length, 20 after four of the
        // seven letters of "Dropped". With 150 bytes in all, 148 loses the last letter and 149
        // half of it.
        for (int cut : {0, 4, 8, 11, 12, 20, whole / 2, whole - 2, whole - 1}) {
            QTest::addRow("payload cut after %d of %d bytes", cut, whole) << true << 0 << cut;
        }
    }
    void refusedSnippetDrops()
    {
        QFETCH(bool, onGroup);
        QFETCH(int, column);
        QFETCH(int, cutAt);
        SnippetsModel model;
        fill(model);
        const QStringList before = dump(model);
        QSignalSpy done(&model, &SnippetsModel::dndDone);
        QByteArray bytes = payload(0, DroppedFields);
        if (cutAt >= 0) {
            bytes.truncate(cutAt);
        }
        std::unique_ptr<QMimeData> data(snippetData(bytes));
        // No answer is queued, because a refusal must come without a question.
        MessageBoxRecorder boxes;
        QVERIFY(!model.dropMimeData(data.get(), Qt::CopyAction, -1, column, onGroup ? model.index(0, 0)
                                                                                     : QModelIndex()));
        // A model that inserted the snippet before reading the payload to its end would leave a
        // half-filled row here.
        QCOMPARE(dump(model), before);
        QCOMPARE(done.count(), 0);
        QCOMPARE(boxes.count(), 0);
    }

    void corruptStringIsRefused()
    {
        SnippetsModel model;
        fill(model);
        // This is put together by hand: the number, a length of 3 and three raw bytes. The
        // announced bytes are all there, so the read does not run out of data and the odd length
        // itself has to be noticed.
        QByteArray bytes = payload(0, {});
        QDataStream stream(&bytes, QIODevice::Append);
        stream << quint32(3); // an odd byte count cannot be UTF-16
        bytes.append("abc");
        std::unique_ptr<QMimeData> data(snippetData(bytes));
        QVERIFY(!model.dropMimeData(data.get(), Qt::CopyAction, -1, 0, model.index(0, 0)));
        QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    }

    void nullStringsReadAsEmpty()
    {
        SnippetsModel model;
        fill(model);
        // QDataStream writes a null string as the length 0xFFFFFFFF with no text. That must not
        // pass for a damaged payload; the dump shows the name and then eight bars, one before each
        // empty field.
        QStringList fields(9, QString());
        fields[0] = u"named"_s;
        std::unique_ptr<QMimeData> data(snippetData(payload(-1, fields)));
        QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, -1, 0, model.index(1, 0)));
        QCOMPARE(dump(model).last(), u"  S named||||||||"_s);
    }

    void ignoreActionIsAccepted()
    {
        SnippetsModel model;
        fill(model);
        // The data pointer is null, so the model has to return before it looks at the data.
        QVERIFY(model.dropMimeData(nullptr, Qt::IgnoreAction, -1, 0, QModelIndex()));
        QCOMPARE(model.rowCount(), 2);
    }

    void snippetDroppedOnSnippet_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("target");
        // Name, shortcut, keyword and attachment stay those of a2, so the dropped "/d.txt" is
        // absent from the expected line.
        QTest::newRow("update takes text, subject and addresses")
            << int(ZvMessageBox::PrimaryAction) << u"  S a2|dropped text|||dsubject|dto|dcc|dbcc|"_s;
        QTest::newRow("cancel changes nothing") << int(ZvMessageBox::SecondaryAction) << u"  S a2|text a2|||||||"_s;
    }
    void snippetDroppedOnSnippet()
    {
        QFETCH(int, answer);
        QFETCH(QString, target);
        SnippetsModel model;
        fill(model);
        QSignalSpy done(&model, &SnippetsModel::dndDone);
        MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::ButtonCode(answer))});
        std::unique_ptr<QMimeData> data(snippetData(payload(0, DroppedFields)));
        // Never taken over as a drop, so that a moving view keeps the source.
        QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, model.index(1, 0, model.index(0, 0))));
        // The dump runs group A, a1, a2, group B, b1. Index 2 is therefore the target, and a size
        // of 5 shows that no snippet was added.
        QCOMPARE(dump(model).at(2), target);
        QCOMPARE(dump(model).size(), 5);
        QCOMPARE(done.count(), answer == ZvMessageBox::PrimaryAction ? 1 : 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::QuestionTwoActions);
        QCOMPARE(boxes.last().text, u"Do you want to update snippet?"_s);
        QCOMPARE(boxes.last().title, u"Update snippet"_s);
        QCOMPARE(boxes.last().primaryButton.text(), u"Update"_s);
        QCOMPARE(boxes.last().secondaryButton, ZvStandardGuiItem::cancel());
        QCOMPARE(boxes.last().options, ZvMessageBox::Options(ZvMessageBox::Notify));
    }

    void plainTextDrops_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("newSnippetTexts");
        QTest::addColumn<QString>("a1After");
        const QString a1 = u"  S a1|text a1|Ctrl+1|k1|s1|t1|c1|b1|/a1"_s;
        // An answer of 0 means that no question is expected, and the test then queues none.
        QTest::newRow("on a group asks for a new snippet") << u"group"_s << 0 << QStringList{u"Grüße"_s} << a1;
        QTest::newRow("on empty space asks for a new snippet") << u"empty"_s << 0 << QStringList{u"Grüße"_s} << a1;
        QTest::newRow("on a snippet, update replaces the text only")
            << u"snippet"_s << int(ZvMessageBox::PrimaryAction) << QStringList()
            << u"  S a1|Grüße|Ctrl+1|k1|s1|t1|c1|b1|/a1"_s;
        QTest::newRow("on a snippet, cancel") << u"snippet"_s << int(ZvMessageBox::SecondaryAction)
                                               << QStringList() << a1;
    }
    void plainTextDrops()
    {
        QFETCH(QString, where);
        QFETCH(int, answer);
        QFETCH(QStringList, newSnippetTexts);
        QFETCH(QString, a1After);
        SnippetsModel model;
        fill(model);
        QSignalSpy asked(&model, &SnippetsModel::addNewDndSnippset);
        QSignalSpy done(&model, &SnippetsModel::dndDone);
        MessageBoxRecorder boxes;
        if (answer) {
            boxes.queueAnswer(ZvMessageBox::ButtonCode(answer));
        }
        QMimeData data;
        // The bytes are set as UTF-8 by hand; the two non-ASCII letters would come out wrong if
        // the model decoded them differently.
        data.setData(u"text/plain"_s, u"Grüße"_s.toUtf8());
        const QModelIndex parent = where == u"group"_s ? model.index(0, 0)
            : where == u"snippet"_s                    ? model.index(0, 0, model.index(0, 0))
                                                       : QModelIndex();
        QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, 0, parent));
        QStringList texts;
        for (const QList<QVariant> &call : asked) {
            texts << call.at(0).toString();
        }
        QCOMPARE(texts, newSnippetTexts);
        QCOMPARE(dump(model).at(1), a1After);
        QCOMPARE(done.count(), answer == ZvMessageBox::PrimaryAction ? 1 : 0);
        // The model adds no snippet for plain text itself. It sends the request, with the text as
        // first argument, and leaves the rest to the listener.
        QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    }

    void otherDataIsRefused()
    {
        SnippetsModel model;
        fill(model);
        QSignalSpy asked(&model, &SnippetsModel::addNewDndSnippset);
        QMimeData html;
        // setHtml() offers text/html alone, so there is no plain text to fall back on.
        html.setHtml(u"<b>x</b>"_s);
        QVERIFY(!model.dropMimeData(&html, Qt::CopyAction, -1, 0, model.index(0, 0)));
        QMimeData text;
        text.setText(u"x"_s);
        // Plain text is welcome on a group in column 0; here column 2 rules it out.
        QVERIFY(!model.dropMimeData(&text, Qt::CopyAction, -1, 2, model.index(0, 0)));
        QCOMPARE(asked.count(), 0);
    }

    void dropReceiverIsKnownDuringTheDrop()
    {
        SnippetsModel model;
        fill(model);
        QObject receiver;
        // Starting with the model's address, which is neither the receiver nor null, keeps a slot
        // that never ran from passing the check.
        QObject *seen = &model;
        connect(&model, &SnippetsModel::addNewDndSnippset, this, [&] {
            seen = Travik::SnippetDropReceiver::current(&model);
        });
        QMimeData text;
        text.setText(u"x"_s);
        {
            // The receiver is registered while this object lives, hence the extra block. After it
            // current() gives null again, also to the slot run by the second drop.
            Travik::SnippetDropReceiver scope(&model, &receiver);
            model.dropMimeData(&text, Qt::CopyAction, -1, 0, QModelIndex());
        }
        QCOMPARE(seen, &receiver);
        QCOMPARE(Travik::SnippetDropReceiver::current(&model), nullptr);
        model.dropMimeData(&text, Qt::CopyAction, -1, 0, QModelIndex());
        QCOMPARE(seen, nullptr);
    }
};

TRAVIK_TEST_MAIN(SnippetsDndTest)
#include "snippetsdndtest.moc"
