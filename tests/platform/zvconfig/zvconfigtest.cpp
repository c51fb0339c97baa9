#include "support/filecontent.h"
#include "support/filesizelimit.h"
#include "support/seeds.h"
#include "support/testenvironment.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfigskeleton.h"
#include "zvconfig/zvwindowconfig.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <ctime>

using namespace Qt::Literals::StringLiterals;

class ZvConfigTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // The keys left by deletingManyKeysInLinearTime(): every thousandth from
    // the 500th, then the one deleted and written again.
    static QStringList expectedKeys(int count)
    {
        QStringList keys;
        for (int key = 500; key < count; key += 1000) {
            keys.append(u"k"_s + QString::number(key));
        }
        keys.append(u"k0"_s);
        return keys;
    }

    // Runs steps on the object: "w:<group path>:<key>=<value>",
    // "m:<group path>:<key>=<value>" (in memory only), "x:<group path>:<key>"
    // (delete the key), "d:<group path>" (delete the group), nesting written
    // with "/"; "s" syncs, "f:<text>" is another writer replacing the whole
    // file.
    static void runSteps(ZvConfig &config, const QStringList &steps)
    {
        for (const QString &step : steps) {
            if (step == u"s"_s) {
                QVERIFY(config.sync());
                continue;
            }
            if (step.startsWith(u"f:"_s)) {
                setFileContent(config.filePath(), step.mid(2).toUtf8());
                continue;
            }
            if (step == u"ro"_s || step == u"rw"_s) {
                config.setReadOnly(step == u"ro"_s);
                continue;
            }
            const QStringList parts = step.split(u':');
            const QStringList names = parts.at(1).split(u'/');
            ZvConfigGroup group = config.group(names.constFirst());
            for (qsizetype i = 1; i < names.size(); ++i) {
                group = group.group(names.at(i));
            }
            if (parts.constFirst() == u"d"_s) {
                group.deleteGroup();
            } else if (parts.constFirst() == u"x"_s) {
                group.deleteEntry(parts.at(2));
            } else {
                const ZvConfig::WriteConfigFlags flags = parts.constFirst() == u"m"_s ? ZvConfig::WriteConfigFlags() : ZvConfig::Normal;
                group.writeEntry(parts.at(2).section(u'=', 0, 0), parts.at(2).section(u'=', 1), flags);
            }
        }
    }


    // One change of the object's own, kept by the test to compute what the
    // object should show: 'w' writes, 'x' deletes a key, 'd' a group.
    struct OwnChange {
        char kind;
        QStringList path;
        QString key;
        QString value;
    };

    static ZvConfigGroup groupAt(ZvConfig &config, const QStringList &path)
    {
        ZvConfigGroup group = config.group(path.constFirst());
        for (qsizetype i = 1; i < path.size(); ++i) {
            group = group.group(path.at(i));
        }
        return group;
    }

    // Everything an object shows, in its order: "<group path> key=value"
    // lines, subgroups after their group's keys.
    static void describeGroup(const ZvConfigGroup &group, const QString &label, QStringList &lines)
    {
        for (const QString &key : group.keyList()) {
            lines.append(label + u'\x01' + key + u'=' + group.readEntry(key, QString()));
        }
        for (const QString &child : group.groupList()) {
            describeGroup(group.group(child), label + u'/' + child, lines);
        }
    }
    static QStringList describe(ZvConfig &config)
    {
        QStringList lines;
        describeGroup(config.group(QString()), QString(), lines);
        return lines;
    }

    // The changes that still count: the last one of each key, unless a
    // later deletion of its group (or of a group above) covers it.
    static QList<OwnChange> liveChanges(const QList<OwnChange> &changes)
    {
        QList<OwnChange> live;
        QSet<QString> keysChangedLater;
        QList<QStringList> groupsDeletedLater;
        for (qsizetype i = changes.size() - 1; i >= 0; --i) {
            const OwnChange &change = changes.at(i);
            const bool covered = std::any_of(groupsDeletedLater.cbegin(), groupsDeletedLater.cend(), [&change](const QStringList &deleted) {
                return change.path.mid(0, deleted.size()) == deleted;
            });
            if (covered) {
                continue;
            }
            if (change.kind == 'd') {
                groupsDeletedLater.append(change.path);
            } else {
                const QString id = change.path.join(u'/') + u'\n' + change.key;
                if (keysChangedLater.contains(id)) {
                    continue;
                }
                keysChangedLater.insert(id);
            }
            live.prepend(change);
        }
        return live;
    }

    // A fresh read of the file with the changes applied in memory, by a
    // read-only object.
    static QStringList fileWithChanges(const QString &file, const QList<OwnChange> &changes)
    {
        ZvConfig expected(file);
        expected.setReadOnly(true);
        applyChanges(expected, liveChanges(changes));
        return describe(expected);
    }
    // The file a copy of the file becomes with the changes applied and
    // written, as a fresh read shows it.
    static QStringList fileWrittenWithChanges(const QString &file, const QString &copy, const QList<OwnChange> &changes)
    {
        QFile::remove(copy);
        if (QFile::exists(file)) {
            QFile::copy(file, copy);
        }
        {
            ZvConfig expected(copy);
            applyChanges(expected, liveChanges(changes));
            expected.sync();
        }
        ZvConfig read(copy);
        return describe(read);
    }
    static void applyChanges(ZvConfig &config, const QList<OwnChange> &changes)
    {
        for (const OwnChange &change : changes) {
            ZvConfigGroup group = groupAt(config, change.path);
            if (change.kind == 'w') {
                group.writeEntry(change.key, change.value);
            } else if (change.kind == 'x') {
                group.deleteEntry(change.key);
            } else {
                group.deleteGroup();
            }
        }
    }
    // The same lines with the groups in name order, each group's keys in
    // their order. An object that emptied a group by deleting its keys
    // still places that group's parent where the emptied group stood, while
    // the file it writes leaves the emptied group out.
    static QStringList inGroupNameOrder(QStringList lines)
    {
        std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
            return a.section(u'\x01', 0, 0) < b.section(u'\x01', 0, 0);
        });
        return lines;
    }

private Q_SLOTS:
    // The revision moves whenever what the object reads may have changed,
    // and stays where nothing did, so that a caller may keep what it
    // derived from the configuration until then. "r" reparses the file; "b"
    // takes the revision the steps after it are compared with.
    void revisionFollowsChanges_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("changed");
        QTest::newRow("a key written") << QStringList{u"w:G:a=2"_s} << true;
        QTest::newRow("a key written in memory only") << QStringList{u"m:G:a=2"_s} << true;
        QTest::newRow("the value it holds written again") << QStringList{u"w:G:a=1"_s} << false;
        QTest::newRow("a key deleted") << QStringList{u"x:G:a"_s} << true;
        QTest::newRow("a missing key deleted") << QStringList{u"x:G:none"_s} << false;
        QTest::newRow("a group deleted") << QStringList{u"d:G"_s} << true;
        QTest::newRow("a missing group deleted") << QStringList{u"d:None"_s} << false;
        QTest::newRow("the file read again") << QStringList{u"r"_s} << true;
        QTest::newRow("a sync with nothing to write") << QStringList{u"s"_s} << false;
        QTest::newRow("a sync of its own change") << QStringList{u"w:G:c=3"_s, u"b"_s, u"s"_s} << false;
        QTest::newRow("a sync that reads another writer's keys") << QStringList{u"w:G:c=3"_s, u"f:[G]\na=1\n[Other]\nb=2\n"_s, u"b"_s, u"s"_s} << true;
    }
    void revisionFollowsChanges()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, changed);
        const QString file = path("revision");
        setFileContent(file, "[G]\na=1\n");
        ZvConfig config(file);
        quint64 before = config.revision();
        for (const QString &step : std::as_const(steps)) {
            if (step == u"b"_s) {
                before = config.revision();
            } else if (step == u"r"_s) {
                config.reparseConfiguration();
            } else {
                runSteps(config, {step});
            }
        }
        QCOMPARE(config.revision() != before, changed);
    }

    void stringsReadBackExactly_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << "General" << "name" << "value";
        QTest::newRow("empty value") << "General" << "name" << "";
        QTest::newRow("backslashes") << "General" << "path" << R"(C:\dir\n\x41\\)";
        QTest::newRow("escape look-alikes") << "General" << "k" << R"(\e\s\t\,)";
        QTest::newRow("line breaks") << "General" << "k" << "one\ntwo\r\nthree\n";
        QTest::newRow("tabs") << "General" << "k" << "\ta\tb\t";
        QTest::newRow("leading and trailing blanks") << "General" << "k" << "  both ends  ";
        QTest::newRow("only blanks") << "General" << "k" << "   ";
        QTest::newRow("equals and brackets in value") << "General" << "k" << "a=b [x] [$i] ]=";
        QTest::newRow("equals and brackets in key") << "General" << "a=b[1][$i]" << "v";
        QTest::newRow("key like a comment") << "General" << "#not a comment" << "v";
        QTest::newRow("key with semicolon") << "General" << ";k" << "v";
        QTest::newRow("key with blanks") << "General" << " spaced key " << "v";
        QTest::newRow("non-ASCII") << "Gruppe ü" << "schlüssel" << "Grüße 日本 \u00a0 😀";
        QTest::newRow("control characters") << "General" << "k" << u"a\x01" u"b\x7f" u"c\x1b"_s;
        QTest::newRow("group with brackets") << "A]b[c" << "k" << "v";
        QTest::newRow("group like a lock marker") << "$i" << "k" << "v";
        QTest::newRow("comma") << "General" << "k" << "a,b,\\,";
    }
    void stringsReadBackExactly()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString file = path("strings");
        QFile::remove(file);
        {
            ZvConfig config(file);
            config.group(group).writeEntry(key, value);
            QVERIFY(config.sync());
        }
        ZvConfig config(file);
        QCOMPARE(config.groupList(), QStringList{group});
        QCOMPARE(config.group(group).keyList(), QStringList{key});
        QCOMPARE(config.group(group).readEntry(key, u"default"_s), value);
        // One line per entry, whatever the value holds.
        QCOMPARE(fileContent(file).count('\n'), 2);
    }

    void listsReadBackExactly_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty list") << QStringList();
        QTest::newRow("one empty item") << QStringList{u""_s};
        QTest::newRow("two empty items") << QStringList{u""_s, u""_s};
        QTest::newRow("separator inside items") << QStringList{u"a,b"_s, u","_s, u"c"_s};
        QTest::newRow("backslashes before separators") << QStringList{u"x\\"_s, u"\\,"_s, u"\\"_s};
        QTest::newRow("blanks around items") << QStringList{u" a "_s, u"  "_s, u"b"_s};
        QTest::newRow("empty item at the ends") << QStringList{u""_s, u"mid"_s, u""_s};
        QTest::newRow("escape look-alike") << QStringList{u"\\e"_s};
        QTest::newRow("non-ASCII and line breaks") << QStringList{u"ä\nö"_s, u"日本"_s};
    }
    void listsReadBackExactly()
    {
        QFETCH(QStringList, list);
        const QString file = path("lists");
        QFile::remove(file);
        {
            ZvConfig config(file);
            config.group(u"G"_s).writeEntry(u"list"_s, list);
            QVERIFY(config.sync());
        }
        ZvConfig config(file);
        QCOMPARE(config.group(u"G"_s).readEntry(u"list"_s, QStringList{u"default"_s}), list);
    }

    // Every character a key, a value, a group name or a list item escapes,
    // and neighbours it must leave alone (other characters sharing a byte
    // with one, surrogate pairs), at every position of texts of one to
    // twelve characters: the writer looks through texts several characters
    // at a time, and the ends and the rest of a text are looked at apart.
    void escapesAtEveryPosition()
    {
        const QList<char16_t> escaped = {0x00, 0x01, 0x09, 0x0a, 0x0d, 0x1b, 0x1f, u'\\', 0x7f, u'=', u'[', u']', u',', u' ', u'#', u';', u'$', 0xfeff};
        const QList<char16_t> neighbours = {0x20, 0x21, 0x5b5b, 0x5c5c, 0x015c, 0x5c00, 0x7f7f, 0x017f, 0x2c00, 0x3d3d, 0xff3d, 0x0100, 0x1f1f, 0x8000, 0xffff};
        QList<QString> texts;
        for (int length = 1; length <= 12; ++length) {
            for (int at = 0; at < length; ++at) {
                for (const char16_t c : escaped + neighbours) {
                    QString text(length, u'a');
                    text[at] = QChar(c);
                    texts.append(text);
                }
                // A surrogate pair ending at `at`.
                if (at > 0) {
                    QString pair(length, u'a');
                    pair[at - 1] = QChar(0xd83d);
                    pair[at] = QChar(0xde00);
                    texts.append(pair);
                }
            }
        }
        const QString file = path("everyposition");
        QFile::remove(file);
        {
            ZvConfig config(file);
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const QString number = QString::number(i);
                config.group(u"Values"_s).writeEntry(u"v"_s + number, texts.at(i));
                config.group(u"Keys"_s).writeEntry(texts.at(i) + number, number);
                config.group(u"Lists"_s).writeEntry(u"l"_s + number, QStringList{texts.at(i), texts.at(i)});
                if (i % 7 == 0) {
                    config.group(texts.at(i) + number).writeEntry(u"k"_s, number);
                }
            }
            QVERIFY(config.sync());
        }
        const QByteArray bytes = fileContent(file);
        // Nothing broke a line: every line is a header, an entry or the
        // blank line before a header.
        qsizetype entries = 0;
        for (const QByteArray &line : bytes.split('\n')) {
            entries += !line.isEmpty() && !line.startsWith('[');
        }
        QCOMPARE(entries, texts.size() * 3 + (texts.size() + 6) / 7);
        // The neighbours stand in the file as they are.
        for (const char16_t c : neighbours) {
            if (c != u' ') {
                QVERIFY2(bytes.contains((QString(QChar(c)) + u"aaa"_s).toUtf8()) || c == 0x20, qPrintable(QString::number(c, 16)));
            }
        }
        ZvConfig config(file);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString number = QString::number(i);
            QCOMPARE(config.group(u"Values"_s).readEntry(u"v"_s + number, QString()), texts.at(i));
            QCOMPARE(config.group(u"Keys"_s).readEntry(texts.at(i) + number, QString()), number);
            QCOMPARE(config.group(u"Lists"_s).readEntry(u"l"_s + number, QStringList()), (QStringList{texts.at(i), texts.at(i)}));
            if (i % 7 == 0) {
                QCOMPARE(config.group(texts.at(i) + number).readEntry(u"k"_s, QString()), number);
            }
        }
    }

    void typedValuesReadBack()
    {
        const QString file = path("typed");
        QFile::remove(file);
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC);
        {
            ZvConfig config(file);
            ZvConfigGroup g = config.group(u"Typed"_s);
            g.writeEntry(u"bool"_s, true);
            g.writeEntry(u"int"_s, -42);
            g.writeEntry(u"int64"_s, qint64(1) << 40);
            g.writeEntry(u"uint"_s, 4000000000u);
            g.writeEntry(u"double"_s, 0.1);
            g.writeEntry(u"size"_s, QSize(640, 480));
            g.writeEntry(u"color"_s, QColor(1, 2, 3, 4));
            g.writeEntry(u"bytes"_s, QByteArray("grüß"));
            g.writeEntry(u"when"_s, when);
            g.writeEntry(u"ints"_s, QList<int>{3, -1, 7});
            g.writeEntry(u"literal"_s, "text");
            QVERIFY(config.sync());
        }
        ZvConfig config(file);
        const ZvConfigGroup g = config.group(u"Typed"_s);
        QCOMPARE(g.readEntry(u"bool"_s, false), true);
        QCOMPARE(g.readEntry(u"int"_s, 0), -42);
        QCOMPARE(g.readEntry(u"int64"_s, qint64(0)), qint64(1) << 40);
        QCOMPARE(g.readEntry(u"uint"_s, 0u), 4000000000u);
        QCOMPARE(g.readEntry(u"double"_s, 0.0), 0.1);
        QCOMPARE(g.readEntry(u"size"_s, QSize()), QSize(640, 480));
        QCOMPARE(g.readEntry(u"color"_s, QColor()), QColor(1, 2, 3, 4));
        QCOMPARE(g.readEntry(u"bytes"_s, QByteArray()), QByteArray("grüß"));
        QCOMPARE(g.readEntry(u"when"_s, QDateTime()), when);
        QCOMPARE(g.readEntry(u"ints"_s, QList<int>()), (QList<int>{3, -1, 7}));
        QCOMPARE(g.readEntry(u"literal"_s, ""), u"text"_s);
        // A text that does not convert gives the default, as does a missing key.
        QCOMPARE(g.readEntry(u"literal"_s, 5), 5);
        QCOMPARE(g.readEntry(u"literal"_s, true), true);
        QCOMPARE(g.readEntry(u"missing"_s, 7), 7);
        QVERIFY(!g.hasKey(u"missing"_s));
        QCOMPARE(fileContent(file).contains("bool=true\n"), true);
    }

    void fileIsHumanReadable()
    {
        const QString file = path("readable");
        QFile::remove(file);
        {
            ZvConfig config(file);
            config.group(u"General"_s).writeEntry(u"filters"_s, 2);
            config.group(u"Filter #0"_s).writeEntry(u"apply-on"_s, QStringList{u"check-mail"_s, u"manual-filtering"_s});
            config.group(u"Filter #0"_s).group(u"Sub"_s).writeEntry(u"key"_s, u" a=b "_s);
            QVERIFY(config.sync());
        }
        QCOMPARE(fileContent(file),
                 QByteArray("[General]\nfilters=2\n\n[Filter #0]\napply-on=check-mail,manual-filtering\n\n"
                            "[Filter #0][Sub]\nkey=\\sa=b\\s\n"));
    }

    void groupsNestAndDelete()
    {
        const QString file = path("nested");
        QFile::remove(file);
        ZvConfig config(file);
        ZvConfigGroup top = config.group(u"Top"_s);
        top.writeEntry(u"a"_s, 1);
        top.group(u"Child"_s).writeEntry(u"b"_s, 2);
        top.group(u"Child"_s).group(u"Grandchild"_s).writeEntry(u"c"_s, 3);
        config.group(u"Other"_s).writeEntry(u"d"_s, 4);
        QCOMPARE(config.groupList(), (QStringList{u"Top"_s, u"Other"_s}));
        QCOMPARE(top.groupList(), QStringList{u"Child"_s});
        QVERIFY(top.hasGroup(u"Child"_s));
        QCOMPARE(top.group(u"Child"_s).entryMap(), (QMap<QString, QString>{{u"b"_s, u"2"_s}}));

        top.deleteGroup(u"Child"_s);
        QVERIFY(!top.hasGroup(u"Child"_s));
        QCOMPARE(top.readEntry(u"a"_s, 0), 1);
        QVERIFY(config.sync());
        ZvConfig reread(file);
        QCOMPARE(reread.group(u"Top"_s).groupList(), QStringList());
        QCOMPARE(reread.groupList(), (QStringList{u"Top"_s, u"Other"_s}));
        reread.deleteGroup(u"Top"_s);
        reread.group(u"Other"_s).deleteEntry(u"d"_s);
        QVERIFY(reread.sync());
        QCOMPARE(ZvConfig(file).groupList(), QStringList());
    }

    // A group name may hold any control character, also the ones the
    // configuration uses inside for nesting: the name stays one group.
    void groupNamesWithControlCharacters_data()
    {
        QTest::addColumn<QString>("name");
        for (char16_t c = 1; c < 0x20; ++c) {
            const QString label = QString(u"U+"_s + QString::number(uint(c), 16).rightJustified(4, u'0').toUpper());
            QTest::newRow(qPrintable(label)) << QString(u"A"_s + QChar(c) + u"B"_s);
        }
        QTest::newRow("U+007F") << u"A\x7f"_s;
        QTest::newRow("only U+001D") << QString(QChar(0x1d));
        QTest::newRow("U+001B then U+001D") << u"\x1b\x1d\x1bs"_s;
    }
    void groupNamesWithControlCharacters()
    {
        QFETCH(QString, name);
        const QString file = path("controlgroups");
        QFile::remove(file);
        {
            ZvConfig config(file);
            config.group(name).writeEntry(u"top"_s, 1);
            config.group(name).group(name).writeEntry(u"nested"_s, 2);
            QCOMPARE(config.group(name).name(), name);
            QCOMPARE(config.group(name).group(name).name(), name);
            QVERIFY(config.sync());
        }
        // A rewrite by another object must keep every entry where it was.
        {
            ZvConfig config(file);
            config.group(u"Other"_s).writeEntry(u"k"_s, 3);
            QVERIFY(config.sync());
        }
        ZvConfig config(file);
        QCOMPARE(config.groupList(), (QStringList{name, u"Other"_s}));
        QCOMPARE(config.group(name).groupList(), QStringList{name});
        QCOMPARE(config.group(name).keyList(), QStringList{u"top"_s});
        QCOMPARE(config.group(name).readEntry(u"top"_s, 0), 1);
        QCOMPARE(config.group(name).group(name).readEntry(u"nested"_s, 0), 2);
        QVERIFY(config.hasGroup(name));
        config.deleteGroup(name);
        QVERIFY(config.sync());
        QCOMPARE(ZvConfig(file).groupList(), QStringList{u"Other"_s});
    }

    // A key of the first line that starts with a byte-order mark keeps it.
    void keyWithByteOrderMarkFirstInFile()
    {
        const QString file = path("bom");
        QFile::remove(file);
        const QString key = u"\ufeffkey"_s;
        {
            ZvConfig config(file);
            config.group(QString()).writeEntry(key, u"v"_s);
            QVERIFY(config.sync());
        }
        ZvConfig config(file);
        QCOMPARE(config.group(QString()).keyList(), QStringList{key});
        QCOMPARE(config.group(QString()).readEntry(key), u"v"_s);
    }

    void groupHeadersWithEscapedSeparator_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("separator ends a component") << QByteArray("[A\\x1d][B]\nk=v\n") << QStringList{u"A\x1d"_s, u"B"_s};
        QTest::newRow("separator inside a name") << QByteArray("[A\\x1dB]\nk=v\n") << QStringList{u"A\x1d" u"B"_s};
        QTest::newRow("escape character in a name") << QByteArray("[A\\x1bs]\nk=v\n") << QStringList{u"A\x1bs"_s};
    }
    void groupHeadersWithEscapedSeparator()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, path);
        const QString file = this->path("escapedheaders");
        setFileContent(file, content);
        {
            ZvConfig config(file);
            QCOMPARE(config.groupList(), QStringList{path.constFirst()});
            ZvConfigGroup group = config.group(path.constFirst());
            for (qsizetype i = 1; i < path.size(); ++i) {
                QCOMPARE(group.groupList(), QStringList{path.at(i)});
                group = group.group(path.at(i));
            }
            QCOMPARE(group.readEntry(u"k"_s), u"v"_s);
            // Rewriting the file gives back the same headers.
            config.group(u"Other"_s).writeEntry(u"x"_s, 1);
            QVERIFY(config.sync());
        }
        QVERIFY(fileContent(file).startsWith(content));
    }

    void lockedKeysAndGroupsIgnoreWrites()
    {
        const QString file = path("locked");
        const QByteArray original = "[G]\nlocked[$i]=1\nfree=2\n\n[L][$i]\nk=v\n\n[L][Sub]\nk=v2\n";
        setFileContent(file, original);
        {
            ZvConfig config(file);
            ZvConfigGroup g = config.group(u"G"_s);
            QVERIFY(g.isEntryImmutable(u"locked"_s));
            QVERIFY(!g.isEntryImmutable(u"free"_s));
            QVERIFY(config.group(u"L"_s).group(u"Sub"_s).isImmutable());
            g.writeEntry(u"locked"_s, 5);
            g.deleteEntry(u"locked"_s);
            config.group(u"L"_s).writeEntry(u"k"_s, u"changed"_s);
            config.group(u"L"_s).group(u"Sub"_s).deleteEntry(u"k"_s);
            config.deleteGroup(u"L"_s);
            QCOMPARE(g.readEntry(u"locked"_s, 0), 1);
            QVERIFY(!config.isDirty());
            g.writeEntry(u"free"_s, 3);
            QVERIFY(config.sync());
        }
        QCOMPARE(fileContent(file), QByteArray(original).replace("free=2", "free=3"));

        setFileContent(file, "[$i]\n[G]\nk=1\n");
        ZvConfig config(file);
        QVERIFY(config.isImmutable());
        config.group(u"G"_s).writeEntry(u"k"_s, 2);
        QCOMPARE(config.group(u"G"_s).readEntry(u"k"_s, 0), 1);
        QVERIFY(config.sync());
        QCOMPARE(fileContent(file), QByteArray("[$i]\n[G]\nk=1\n"));
    }

    // Only the last change of a key reaches the file, and deleting a group
    // drops every earlier change inside it.
    void laterChangesReplaceEarlierOnes()
    {
        const QString file = path("changes");
        setFileContent(file, "[G]\nold=1\n[G][Sub]\ns=1\n");
        ZvConfig config(file);
        ZvConfigGroup g = config.group(u"G"_s);
        g.writeEntry(u"a"_s, 1);
        g.writeEntry(u"a"_s, 2);
        g.writeEntry(u"b"_s, 1);
        g.deleteEntry(u"b"_s);
        g.group(u"Sub"_s).writeEntry(u"t"_s, 1);
        config.deleteGroup(u"G"_s);
        config.group(u"G"_s).writeEntry(u"c"_s, 3);
        config.group(u"H"_s).writeEntry(u"h"_s, 1);
        config.group(u"H"_s).writeEntry(u"h"_s, 2);
        config.group(u"H"_s).deleteEntry(u"h"_s);
        config.group(u"H"_s).writeEntry(u"h"_s, 4);
        QVERIFY(config.sync());
        QCOMPARE(fileContent(file), QByteArray("[G]\nc=3\n\n[H]\nh=4\n"));
    }

    // Deleting a group takes its subgroups and the earlier changes inside
    // them, and nothing else: not the groups whose names begin with its
    // name, also with characters that sort before the nesting separator.
    // Each step is "w:<group path>:<key>=<value>", "x:<group path>:<key>"
    // (delete the key) or "d:<group path>", nesting written with "/".
    void deletingGroupsAmongNeighbours_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("after");

        const QByteArray neighbours = "[Filter #1]\na=1\n[Filter #1][Sub]\ns=1\n[Filter #1\\tx]\nt=1\n[Filter #10]\nb=1\n"
                                      "[Filter #1 ]\nc=1\n[Filter #1!]\nd=1\n";
        QTest::newRow("only the group and its subgroup go")
            << neighbours << QStringList{u"d:Filter #1"_s}
            << QByteArray("[Filter #1\\tx]\nt=1\n\n[Filter #10]\nb=1\n\n[Filter #1\\s]\nc=1\n\n[Filter #1!]\nd=1\n");
        QTest::newRow("only the subgroup goes")
            << neighbours << QStringList{u"d:Filter #1/Sub"_s}
            << QByteArray("[Filter #1]\na=1\n\n[Filter #1\\tx]\nt=1\n\n[Filter #10]\nb=1\n\n[Filter #1\\s]\nc=1\n\n[Filter #1!]\nd=1\n");
        QTest::newRow("rewritten after deletion, the group moves to the end")
            << QByteArray("[A]\na=1\n[B]\nb=1\n") << QStringList{u"d:A"_s, u"w:A:a=2"_s} << QByteArray("[B]\nb=1\n\n[A]\na=2\n");
        QTest::newRow("changes inside are dropped, beside it kept")
            << QByteArray("[A]\na=1\n")
            << QStringList{u"w:A/Sub:s=1"_s, u"w:AB:x=1"_s, u"w:A:n=1"_s, u"x:A:a"_s, u"d:A"_s, u"w:A/Sub:t=2"_s}
            << QByteArray("[AB]\nx=1\n\n[A][Sub]\nt=2\n");
        QTest::newRow("subgroup deleted, then its parent, then the subgroup written")
            << QByteArray("[A]\na=1\n[A][Sub]\ns=1\n[B]\nb=1\n")
            << QStringList{u"d:A/Sub"_s, u"d:A"_s, u"d:A"_s, u"w:A/Sub:s=2"_s} << QByteArray("[B]\nb=1\n\n[A][Sub]\ns=2\n");
        QTest::newRow("a group written and deleted in turn")
            << QByteArray("[B]\nb=1\n")
            << QStringList{u"w:A:a=1"_s, u"d:A"_s, u"w:A:a=2"_s, u"d:A"_s, u"w:A:a=3"_s, u"d:B"_s} << QByteArray("[A]\na=3\n");
        // A locked key outlives the deletion of its group, whichever copy of
        // the content the deletion meets: the one read, the one kept from
        // the last write, the file read again, another writer's file.
        const QByteArray locked = "[A]\nk[$i]=1\nf=2\n[B]\nb=1\n";
        const QByteArray lockedKept = "[A]\nk[$i]=1\n\n[B]\nb=1\n";
        QTest::newRow("a locked key stays when its group goes") << locked << QStringList{u"d:A"_s} << lockedKept;
        QTest::newRow("a locked key stays, deleted again after syncs")
            << locked << QStringList{u"w:A:f=3"_s, u"s"_s, u"d:A"_s, u"s"_s, u"w:A:g=1"_s, u"s"_s, u"d:A"_s} << lockedKept;
        QTest::newRow("a locked key stays, the file taken from memory")
            << locked << QStringList{u"m:B:x=1"_s, u"d:A"_s} << lockedKept;
        QTest::newRow("a locked key in another writer's file stays")
            << locked << QStringList{u"f:[A]\nk[$i]=1\nf=2\n[B]\nb=2\n"_s, u"d:A"_s} << QByteArray("[A]\nk[$i]=1\n\n[B]\nb=2\n");
        QTest::newRow("locked keys in one group, free keys in another")
            << QByteArray("[A]\nk[$i]=1\n[C]\nc=1\nd=2\n[B]\nb=1\n") << QStringList{u"d:C"_s, u"d:A"_s} << lockedKept;
    }
    void deletingGroupsAmongNeighbours()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, after);

        const QString file = path("neighbours");
        setFileContent(file, before);
        ZvConfig config(file);
        runSteps(config, steps);
        // The object's own view before the sync is what the file gets.
        const QStringList groups = config.groupList();
        QVERIFY(config.sync());
        QCOMPARE(fileContent(file), after);
        QCOMPARE(ZvConfig(file).groupList(), groups);
    }

    // Thousands of changes before a sync, as a file rewritten group by group
    // makes: most of them superseded by later ones (and dropped from the
    // list), the rest replayed in order over another writer's file.
    void manyChangesBeforeASync()
    {
        const QString file = path("many");
        setFileContent(file, "[Other]\no=1\n");
        ZvConfig config(file);
        constexpr int Groups = 1500;
        for (int i = 0; i < Groups; ++i) {
            ZvConfigGroup group = config.group(u"G%1"_s.arg(i));
            group.writeEntry(u"a"_s, i);
            group.writeEntry(u"b"_s, u"x"_s);
        }
        for (int i = 0; i < Groups; ++i) {
            config.group(u"G%1"_s.arg(i)).writeEntry(u"a"_s, i + 1);
        }
        config.deleteGroup(u"G7"_s);
        setFileContent(file, "[Other]\no=2\n");
        QVERIFY(config.sync());
        QByteArray expected = "[Other]\no=2\n";
        for (int i = 0; i < Groups; ++i) {
            if (i != 7) {
                expected += "\n[G" + QByteArray::number(i) + "]\nb=x\na=" + QByteArray::number(i + 1) + "\n";
            }
        }
        QCOMPARE(fileContent(file), expected);
        QCOMPARE(config.group(u"G1499"_s).readEntry(u"a"_s, 0), Groups);
    }

    // A file far longer than the pieces its text is made in: characters
    // beyond the basic plane stay whole wherever a piece ends, and a broken
    // surrogate pair is written as everywhere else.
    void longFileWithCharactersBeyondTheBasicPlane_data()
    {
        QTest::addColumn<int>("broken");
        QTest::newRow("pairs only") << -1;
        QTest::newRow("a broken pair near the start") << 3;
        QTest::newRow("a broken pair near the end") << 2990;
    }
    void longFileWithCharactersBeyondTheBasicPlane()
    {
        QFETCH(int, broken);
        const QString file = path("beyond");
        QFile::remove(file);
        const QString face = QString::fromUcs4(U"\U0001F600");
        QString expected;
        {
            ZvConfig config(file);
            for (int i = 0; i < 3000; ++i) {
                const QString value = i == broken ? QString(u"lone "_s + QChar(0xd83d) + u" here"_s) : QString(face + u" value number %1 "_s.arg(i) + face);
                config.group(u"Group %1"_s.arg(i)).writeEntry(u"k"_s, value);
                expected += (i ? u"\n"_s : QString()) + u"[Group %1]\nk="_s.arg(i) + value + u"\n"_s;
            }
            QVERIFY(config.sync());
        }
        QCOMPARE(fileContent(file), expected.toUtf8());
        QVERIFY(fileContent(file).size() > 100000);
    }

    // Sync writes what reading the file afresh and applying the object's
    // changes gives, also when the object wrote or read the file last:
    // another writer's changes in between are kept, a key written in memory
    // only is not written, a key written twice stands where its last write
    // puts it, and what the file could not hold (an emptied group, a group
    // with an empty name, a broken surrogate pair) is gone from it. After
    // the sync the object's own view is the file's.
    void syncingAgain_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("warning");

        QTest::newRow("groups rewritten twice")
            << QByteArray("[General]\nfilters=2\n[Filter #0]\na=1\n[Filter #1]\nb=1\n")
            << QStringList{u"d:Filter #0"_s, u"d:Filter #1"_s, u"w:Filter #0:b=2"_s, u"w:Filter #1:a=2"_s, u"s"_s,
                           u"d:Filter #0"_s, u"d:Filter #1"_s, u"w:Filter #0:a=3"_s, u"w:General:filters=1"_s}
            << QByteArray("[General]\nfilters=1\n\n[Filter #0]\na=3\n") << QString();
        QTest::newRow("another writer between the syncs")
            << QByteArray("[A]\na=1\n")
            << QStringList{u"w:A:b=2"_s, u"s"_s, u"f:[A]\na=1\nb=2\n[C]\nc=3\n"_s, u"w:A:d=4"_s}
            << QByteArray("[A]\na=1\nb=2\nd=4\n\n[C]\nc=3\n") << QString();
        QTest::newRow("another writer before the first sync")
            << QByteArray("[A]\na=1\n") << QStringList{u"f:[A]\na=1\n[C]\nc=3\n"_s, u"w:A:b=2"_s}
            << QByteArray("[A]\na=1\nb=2\n\n[C]\nc=3\n") << QString();
        QTest::newRow("a key written in memory only")
            << QByteArray("[A]\na=1\n") << QStringList{u"m:A:b=2"_s, u"w:A:c=3"_s} << QByteArray("[A]\na=1\nc=3\n") << QString();
        // A read-only switch drops what was pending; switching back must not
        // bring the dropped changes to the file with the next write.
        QTest::newRow("a change dropped by a read-only switch")
            << QByteArray("[Filter #1]\nname=one\n")
            << QStringList{u"w:Filter #1:name=dropped"_s, u"ro"_s, u"rw"_s, u"w:General:k=v"_s}
            << QByteArray("[Filter #1]\nname=one\n\n[General]\nk=v\n") << QString();
        QTest::newRow("a change dropped after a sync")
            << QByteArray("[A]\na=1\n") << QStringList{u"w:A:b=2"_s, u"s"_s, u"w:A:a=dropped"_s, u"x:A:b"_s, u"ro"_s, u"rw"_s, u"w:A:c=3"_s}
            << QByteArray("[A]\na=1\nb=2\nc=3\n") << QString();
        QTest::newRow("a group deletion dropped")
            << QByteArray("[A]\na=1\n[B]\nb=1\n") << QStringList{u"d:A"_s, u"ro"_s, u"rw"_s, u"w:B:c=2"_s}
            << QByteArray("[A]\na=1\n\n[B]\nb=1\nc=2\n") << QString();
        QTest::newRow("written while read-only, then writable")
            << QByteArray("[A]\na=1\n") << QStringList{u"ro"_s, u"w:A:a=2"_s, u"rw"_s, u"w:A:c=3"_s}
            << QByteArray("[A]\na=1\nc=3\n") << QString();
        QTest::newRow("a key written again after another")
            << QByteArray("[A]\na=1\n") << QStringList{u"s"_s, u"w:A:b=2"_s, u"w:A:c=3"_s, u"w:A:b=4"_s}
            << QByteArray("[A]\na=1\nc=3\nb=4\n") << QString();
        QTest::newRow("a group emptied, then written")
            << QByteArray("[A]\na=1\n[B]\nb=1\n") << QStringList{u"x:A:a"_s, u"s"_s, u"w:A:a=2"_s}
            << QByteArray("[B]\nb=1\n\n[A]\na=2\n") << QString();
        QTest::newRow("a subgroup with an empty name")
            << QByteArray("[B]\nb=1\n") << QStringList{u"w:A/:k=1"_s, u"s"_s, u"w:B:b=2"_s} << QByteArray("[B]\nb=2\n")
            << u"ignored 2 line\\(s\\)"_s;
        QTest::newRow("a broken surrogate pair")
            << QByteArray("[B]\nb=1\n") << QStringList{u"w:A:k=x"_s + QChar(0xd800), u"s"_s, u"w:B:b=2"_s}
            << QByteArray("[B]\nb=2\n\n[A]\nk=x?\n") << QString();
    }
    void syncingAgain()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, after);
        QFETCH(QString, warning);

        const QString file = path("again");
        setFileContent(file, before);
        ZvConfig config(file);
        runSteps(config, steps);
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }
        QVERIFY(config.sync());
        QCOMPARE(fileContent(file), after);
        const ZvConfig read(file);
        QCOMPARE(config.groupList(), read.groupList());
        for (const QString &name : config.groupList()) {
            QCOMPARE(config.group(name).entryMap(), read.group(name).entryMap());
        }
        QCOMPARE(config.group(QString()).entryMap(), read.group(QString()).entryMap());
    }

    // Right after a reparse the object shows a fresh read of the file with
    // its own changes not yet written applied, each key where its last
    // change puts it; a sync writes exactly that, and the object then shows
    // what the file holds. Random sequences of writes, key and group
    // deletions, groups rewritten whole (as the filter file is saved), the
    // same key written again, changes kept in memory only, read-only
    // switches, syncs, reparses and another writer's changes.
    //
    // Every seed runs every kind of step; each sync writes the file safely,
    // which costs the most, so the suite runs 10 seeds and
    // TRAVIK_ZVCONFIG_SEEDS (a count) tries more by hand.
    void viewIsTheFileWithPendingChanges_data()
    {
        bool counted = false;
        const int seeds = qEnvironmentVariableIntValue("TRAVIK_ZVCONFIG_SEEDS", &counted);
        TravikTest::addSeedRowsUpTo(counted && seeds > 0 ? quint32(seeds) : 10);
    }
    void viewIsTheFileWithPendingChanges()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QList<QStringList> groups{{u"A"_s}, {u"B"_s}, {u"A"_s, u"Sub"_s}, {u"Filter #1"_s}, {u"Filter #10"_s},
                                        {u"Filter #1\t"_s}, {u"Filter #1"_s, u"Sub"_s}};
        const QStringList keys{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        // Half the time the group of the step before: changes meet earlier
        // changes of the same keys.
        QStringList lastGroup = groups.constFirst();
        const auto anyGroup = [&] {
            if (random.bounded(2) == 0) {
                lastGroup = groups.at(random.bounded(int(groups.size())));
            }
            return lastGroup;
        };
        const auto anyKey = [&] {
            return keys.at(random.bounded(int(keys.size())));
        };
        const auto anyValue = [&] {
            return QString::number(random.bounded(4));
        };

        const QString file = path("pending");
        const QString copy = path("pending-expected");
        QFile::remove(file);
        ZvConfig config(file);
        QList<OwnChange> pending; // recorded since the last sync
        QStringList log; // what was done, shown when a comparison fails
        const auto showLog = qScopeGuard([&log] {
            if (QTest::currentTestFailed()) {
                qWarning().noquote() << log.join(u'\n');
            }
        });
        bool readOnly = false;
        // Writes, deletes and rewrites the way the object records them:
        // a change that changes nothing in its view is no change.
        const auto write = [&](const QStringList &group, const QString &key, const QString &value) {
            ZvConfigGroup target = groupAt(config, group);
            const bool changes = !target.hasKey(key) || target.readEntry(key, QString()) != value;
            log.append(u"w:"_s + group.join(u'/') + u':' + key + u'=' + value);
            target.writeEntry(key, value);
            if (changes && !readOnly) {
                pending.append({'w', group, key, value});
            }
        };
        const auto deleteKey = [&](const QStringList &group, const QString &key) {
            ZvConfigGroup target = groupAt(config, group);
            const bool changes = target.hasKey(key);
            log.append(u"x:"_s + group.join(u'/') + u':' + key);
            target.deleteEntry(key);
            if (changes && !readOnly) {
                pending.append({'x', group, key, {}});
            }
        };
        const auto deleteGroup = [&](const QStringList &group) {
            ZvConfigGroup target = groupAt(config, group);
            const bool changes = target.exists();
            log.append(u"d:"_s + group.join(u'/'));
            target.deleteGroup();
            if (changes && !readOnly) {
                pending.append({'d', group, {}, {}});
            }
        };
        for (int step = 0; step < 600; ++step) {
            const int what = random.bounded(100);
            if (what < 35) {
                write(anyGroup(), anyKey(), anyValue());
            } else if (what < 45) {
                deleteKey(anyGroup(), anyKey());
            } else if (what < 52) {
                deleteGroup(anyGroup());
            } else if (what < 62) {
                // A group rewritten whole; now and then a key twice or
                // deleted again.
                const QStringList group = anyGroup();
                deleteGroup(group);
                for (int n = 1 + random.bounded(6); n > 0; --n) {
                    if (random.bounded(8) == 0) {
                        deleteKey(group, anyKey());
                    } else {
                        write(group, anyKey(), anyValue());
                    }
                }
            } else if (what < 70) {
                const QStringList group = anyGroup();
                ZvConfigGroup target = groupAt(config, group);
                const QString key = anyKey();
                switch (random.bounded(3)) {
                case 0:
                    log.append(u"m:"_s + group.join(u'/') + u':' + key);
                    target.writeEntry(key, anyValue(), ZvConfig::WriteConfigFlags());
                    break;
                case 1:
                    log.append(u"in memory x:"_s + group.join(u'/') + u':' + key);
                    target.deleteEntry(key, ZvConfig::WriteConfigFlags());
                    break;
                default:
                    log.append(u"in memory d:"_s + group.join(u'/'));
                    target.deleteGroup(ZvConfig::WriteConfigFlags());
                }
            } else if (what < 73) {
                readOnly = !readOnly;
                log.append(readOnly ? u"ro"_s : u"rw"_s);
                config.setReadOnly(readOnly);
                if (readOnly) {
                    pending.clear();
                }
            } else if (what < 85) {
                log.append(u"s"_s);
                // With nothing to write a sync leaves file and view alone.
                QCOMPARE(config.isDirty(), !pending.isEmpty());
                const QStringList expected = fileWrittenWithChanges(file, copy, pending);
                QVERIFY(config.sync());
                ZvConfig read(file);
                QCOMPARE(describe(read), expected);
                if (!pending.isEmpty()) {
                    QCOMPARE(inGroupNameOrder(describe(config)), inGroupNameOrder(expected));
                }
                pending.clear();
            } else if (what < 92) {
                log.append(u"r"_s);
                config.reparseConfiguration();
                QCOMPARE(describe(config), fileWithChanges(file, pending));
            } else {
                ZvConfig other(file);
                const QStringList group = anyGroup();
                ZvConfigGroup target = groupAt(other, group);
                if (random.bounded(4) == 0) {
                    log.append(u"other d:"_s + group.join(u'/'));
                    target.deleteGroup();
                } else {
                    const QString key = anyKey();
                    log.append(u"other w:"_s + group.join(u'/') + u':' + key);
                    target.writeEntry(key, QString(u"other"_s + anyValue()));
                }
                QVERIFY(other.sync());
            }
        }
        const QStringList expected = fileWrittenWithChanges(file, copy, pending);
        QVERIFY(config.sync());
        ZvConfig read(file);
        QCOMPARE(describe(read), expected);
    }

    // A key written over and over, beside keys written once, or once before
    // and once after: each keeps its last value.
    void keyWrittenOverAndOver()
    {
        const QString file = path("overandover");
        QFile::remove(file);
        ZvConfig config(file);
        ZvConfigGroup g = config.group(u"G"_s);
        g.writeEntry(u"b"_s, 0);
        g.writeEntry(u"d"_s, 0);
        for (int i = 1; i <= 1000; ++i) {
            g.writeEntry(u"a"_s, i);
        }
        g.writeEntry(u"c"_s, 1);
        g.writeEntry(u"d"_s, 2);
        g.deleteEntry(u"c"_s);
        QVERIFY(config.sync());
        QCOMPARE(fileContent(file), QByteArray("[G]\nb=0\na=1000\nd=2\n"));
    }

    // Writing a file key by key, and listing a group's keys, take time in
    // proportion to the keys (searching a list for each key made 100,000 keys
    // take minutes).
    void manyKeysInLinearTime()
    {
        const QString file = path("many");
        QFile::remove(file);
        // Processor time, which other processes on the machine do not add to.
        const std::clock_t start = std::clock();
        {
            ZvConfig config(file);
            ZvConfigGroup g = config.group(u"G"_s);
            for (int i = 0; i < 100000; ++i) {
                g.writeEntry(u"k"_s + QString::number(i), i);
            }
            QVERIFY(config.sync());
        }
        QCOMPARE(ZvConfig(file).group(u"G"_s).keyList().size(), 100000);
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        QVERIFY2(seconds < 20, QByteArray::number(seconds).constData());
    }

    // Keys deleted one by one from a large group, from its front and from
    // its end: the rest keep their order, a deleted key written again goes
    // last.
    void deletingManyKeysInLinearTime()
    {
        const QString file = path("manydeleted");
        QFile::remove(file);
        constexpr int count = 50000;
        const std::clock_t start = std::clock();
        {
            ZvConfig config(file);
            ZvConfigGroup g = config.group(u"G"_s);
            for (int i = 0; i < count; ++i) {
                g.writeEntry(u"k"_s + QString::number(i), i);
            }
            for (int step = 0; step < count; ++step) {
                const int key = step < count / 2 ? step : count + count / 2 - 1 - step;
                if (key % 1000 != 500) {
                    g.deleteEntry(u"k"_s + QString::number(key));
                }
            }
            g.writeEntry(u"k0"_s, u"again"_s);
            QCOMPARE(g.keyList(), expectedKeys(count));
            QVERIFY(config.sync());
        }
        const ZvConfig config(file);
        QCOMPARE(config.group(u"G"_s).keyList(), expectedKeys(count));
        QCOMPARE(config.group(u"G"_s).readEntry(u"k0"_s, QString()), u"again"_s);
        QCOMPARE(config.group(u"G"_s).readEntry(u"k1500"_s, 0), 1500);
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        QVERIFY2(seconds < 10, QByteArray::number(seconds).constData());
    }

    void syncKeepsOtherWritersKeys()
    {
        const QString file = path("shared");
        setFileContent(file, "[G]\nkept=0\ngone=0\n[Old]\nx=1\n");
        ZvConfig first(file);
        ZvConfig second(file);
        first.group(u"G"_s).writeEntry(u"first"_s, 1);
        first.group(u"G"_s).deleteEntry(u"gone"_s);
        second.group(u"G"_s).writeEntry(u"second"_s, 2);
        second.deleteGroup(u"Old"_s);
        // Another process writes between our read and our sync.
        setFileContent(file, fileContent(file) + "[Foreign]\nz=9\n");
        QVERIFY(first.sync());
        QVERIFY(second.sync());

        ZvConfig result(file);
        const ZvConfigGroup g = result.group(u"G"_s);
        QCOMPARE(g.keyList(), (QStringList{u"kept"_s, u"first"_s, u"second"_s}));
        QCOMPARE(result.groupList(), (QStringList{u"G"_s, u"Foreign"_s}));
        QCOMPARE(result.group(u"Foreign"_s).readEntry(u"z"_s, 0), 9);
        // After its sync an object sees the others' keys too.
        QCOMPARE(second.group(u"G"_s).readEntry(u"first"_s, 0), 1);
        // Writing a value the object already holds changes nothing on disk.
        first.group(u"G"_s).writeEntry(u"kept"_s, 0);
        QVERIFY(!first.isDirty());
    }

    void failedWriteKeepsPreviousFile()
    {
        const QString file = path("failing");
        const QByteArray original = "[G]\nk=old\n";
        setFileContent(file, original);
        ZvConfig config(file);
        config.group(u"G"_s).writeEntry(u"k"_s, QString(4096, u'x'));
        {
            FileSizeLimit limit(1024);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot write configuration file"_s));
            QVERIFY(!config.sync());
        }
        QCOMPARE(fileContent(file), original);
        QCOMPARE(QDir(m_dir.path()).entryList({u"failing*"_s}, QDir::Files | QDir::Hidden), QStringList{u"failing"_s});
        QVERIFY(config.isDirty());
        QVERIFY(config.sync());
        QCOMPARE(ZvConfig(file).group(u"G"_s).readEntry(u"k"_s).size(), 4096);
    }

    void unreadableFileIsNeverOverwritten()
    {
        const QString file = path("directory");
        QVERIFY(QDir().mkpath(file));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot read configuration file"_s));
        ZvConfig config(file);
        QCOMPARE(config.groupList(), QStringList());
        config.group(u"G"_s).writeEntry(u"k"_s, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot read configuration file"_s));
        QVERIFY(!config.sync());
        QVERIFY(QFileInfo(file).isDir());
        config.setReadOnly(true); // drops the change, so the destructor stays quiet
    }

    void garbageGivesDefaultsAndOneWarning()
    {
        const QString file = path("garbage");
        setFileContent(file, "\xef\xbb\xbf"
                             "# comment\n"
                             "root=r\n"
                             "no equals sign\n"
                             "=no key\n"
                             "[Good]\n"
                             "  spaced  =  value  \r\n"
                             "bad option[de]=x\n"
                             "[Unterminated\n"
                             "lost=1\n"
                             "[Also][bad\n"
                             "[Later]\n"
                             "k=\xff\xfe ok\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ignored 6 line\\(s\\).*line 3$"_s));
        ZvConfig config(file);
        QCOMPARE(config.group(QString()).readEntry(u"root"_s), u"r"_s);
        QCOMPARE(config.group(u"Good"_s).keyList(), QStringList{u"spaced"_s});
        QCOMPARE(config.group(u"Good"_s).readEntry(u"spaced"_s), u"value"_s);
        QCOMPARE(config.group(u"Unterminated"_s).readEntry(u"lost"_s, 7), 7);
        QCOMPARE(config.groupList(), (QStringList{u"Good"_s, u"Later"_s}));
        QVERIFY(config.group(u"Later"_s).readEntry(u"k"_s).endsWith(u" ok"_s));
    }

    // A header naming a group with an empty name, escaped or not, is a
    // broken line: written back it would be "[]", which reads as nothing.
    void emptyGroupNamesAreBrokenHeaders_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray("[]\nk=v\n");
        QTest::newRow("escaped empty") << QByteArray("[\\e]\nk=v\n");
        QTest::newRow("escaped empty between names") << QByteArray("[A][\\e][B]\nk=v\n");
    }

    void emptyGroupNamesAreBrokenHeaders()
    {
        QFETCH(QByteArray, content);
        const QString file = path("emptyname");
        setFileContent(file, "[Kept]\na=1\n" + content);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ignored 2 line\\(s\\)"_s));
        ZvConfig config(file);
        QCOMPARE(config.groupList(), QStringList{u"Kept"_s});
        QCOMPARE(config.group(u"A"_s).groupList(), QStringList());
        QCOMPARE(config.group(QString()).keyList(), QStringList());
    }

    void readOnlyConfigNeverWrites()
    {
        const QString file = path("readonly");
        setFileContent(file, "[G]\nk=1\n");
        {
            ZvConfig config(file);
            config.setReadOnly(true);
            config.group(u"G"_s).writeEntry(u"k"_s, 2);
            config.group(u"G"_s).writeEntry(u"new"_s, 3);
            QCOMPARE(config.group(u"G"_s).readEntry(u"k"_s, 0), 2);
            QVERIFY(config.sync());
        }
        QCOMPARE(fileContent(file), QByteArray("[G]\nk=1\n"));
    }

    void systemFilesGiveDefaultsAndLocks()
    {
        // A system configuration folder below the user's one.
        const QString systemDir = path("xdg");
        QVERIFY(QDir().mkpath(systemDir));
        qputenv("XDG_CONFIG_DIRS", systemDir.toUtf8());
        const QByteArray system = "[G]\ndefault=sys\nlocked[$i]=sys\noverridden=sys\n[Admin][$i]\nk=admin\n";
        setFileContent(systemDir + u"/cascadetestrc"_s, system);
        setFileContent(systemDir + u"/zvglobals"_s, "[Globals]\ng=1\n");
        const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/cascadetestrc"_s;
        QVERIFY(QDir().mkpath(QFileInfo(user).absolutePath()));
        setFileContent(user, "[G]\nlocked=user\noverridden=user\n[Admin]\nk=user\n");

        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(u"cascadetestrc"_s);
        ZvConfigGroup g = config->group(u"G"_s);
        QCOMPARE(g.readEntry(u"default"_s), u"sys"_s);
        QCOMPARE(g.readEntry(u"locked"_s), u"sys"_s);
        QCOMPARE(g.readEntry(u"overridden"_s), u"user"_s);
        QCOMPARE(config->group(u"Admin"_s).readEntry(u"k"_s), u"admin"_s);
        QCOMPARE(config->group(u"Globals"_s).readEntry(u"g"_s, 0), 1);
        QCOMPARE(ZvSharedConfig::openConfig(u"cascadetestrc"_s, ZvConfig::NoGlobals)->group(u"Globals"_s).readEntry(u"g"_s, 0), 0);
        QCOMPARE(ZvSharedConfig::openConfig(user, ZvConfig::FullConfig)->group(u"G"_s).readEntry(u"default"_s), QString());

        g.writeEntry(u"locked"_s, u"mine"_s);
        config->group(u"Admin"_s).writeEntry(u"k"_s, u"mine"_s);
        g.deleteEntry(u"overridden"_s);
        QCOMPARE(g.readEntry(u"overridden"_s), u"sys"_s);
        QVERIFY(config->sync());
        QCOMPARE(fileContent(systemDir + u"/cascadetestrc"_s), system);
        QCOMPARE(fileContent(user), QByteArray("[G]\nlocked=user\n\n[Admin]\nk=user\n"));
        qunsetenv("XDG_CONFIG_DIRS");
    }

    void namedFilesLiveInTheirLocation()
    {
        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(u"zvconfigtestrc"_s);
        QCOMPARE(config->filePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/zvconfigtestrc"_s);
        QCOMPARE(ZvSharedConfig::openConfig()->filePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
                     + QCoreApplication::applicationName() + u"rc"_s);
        QVERIFY(ZvSharedConfig::openStateConfig()->filePath().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        // A group keeps its shared configuration alive.
        ZvConfigGroup group = ZvSharedConfig::openConfig(u"zvconfigtestrc"_s)->group(u"G"_s);
        group.writeEntry(u"k"_s, 1);
        QVERIFY(group.sync());
        config->reparseConfiguration();
        QCOMPARE(config->group(u"G"_s).readEntry(u"k"_s, 0), 1);
    }

    void skeletonWritesOnlyChangedItems()
    {
        const QString file = path("skeleton");
        setFileContent(file, "[S]\nnumber=5\nmode=Second\n");
        struct Settings : ZvConfigSkeleton {
            explicit Settings(const QString &file)
                : ZvConfigSkeleton(ZvSharedConfig::openConfig(file))
            {
                setCurrentGroup(u"S"_s);
                addItemInt(u"number"_s, number, 1);
                addItemString(u"text"_s, text, u"t"_s);
                addItem(new ItemEnum(currentGroup(), u"mode"_s, mode, {{u"First"_s, {}, {}, {}}, {u"Second"_s, {}, {}, {}}}, 0));
            }
            int number = 0;
            QString text;
            int mode = 0;
        };
        Settings settings(file);
        settings.load();
        QCOMPARE(settings.number, 5);
        QCOMPARE(settings.mode, 1);
        QCOMPARE(settings.text, u"t"_s);
        // Someone else changes "number" meanwhile; we change only "text".
        setFileContent(file, "[S]\nnumber=6\nmode=Second\n");
        settings.text = u"mine"_s;
        settings.mode = 0; // back to the default: the key goes
        QVERIFY(settings.save());
        QCOMPARE(fileContent(file), QByteArray("[S]\nnumber=6\ntext=mine\n"));
    }

    void windowSizeRoundTrip()
    {
        const QString file = path("window");
        QFile::remove(file);
        ZvConfig config(file);
        ZvConfigGroup group = config.group(u"Dialog"_s);
        QWidget widget;
        widget.resize(300, 200);
        ZvWindowConfig::saveWindowSize(&widget, group);
        QWidget other;
        other.resize(10, 10);
        ZvWindowConfig::restoreWindowSize(&other, group);
        QCOMPARE(other.size(), QSize(300, 200));

        other.winId(); // creates the native window
        ZvWindowConfig::restoreWindowSize(other.windowHandle(), config.group(u"Empty"_s));
        QCOMPARE(other.windowHandle()->size(), QSize(300, 200));
        group.writeEntry(u"Size"_s, QSize(100000, 100000));
        ZvWindowConfig::restoreWindowSize(other.windowHandle(), group);
        QVERIFY(other.windowHandle()->width() < 100000);
    }
};

TRAVIK_TEST_MAIN(ZvConfigTest)

#include "zvconfigtest.moc"
