// Asking for replacements of missing resources: the seam and its answers.

#include "filters/missingresourcerepair.h"
#include "support/logcapture.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"

#include <functional>

using namespace Travik;
using namespace Qt::StringLiterals;
namespace Repair = Travik::MissingResourceRepair;

namespace
{
// Asks one question of a kind and gives the answer as text ("cancelled" when
// there is none).
using Question = std::function<QString()>;

// T has to be named at the call, as in text<uint>(…), because it cannot be deduced from a lambda
// passed for a std::function. The show function runs only when there is an answer, so an empty
// string given as an answer stays distinct from "cancelled".
template<typename T>
QString text(const std::optional<T> &answer, const std::function<QString(const T &)> &show)
{
    return answer ? show(*answer) : u"cancelled"_s;
}
}

// Needed for the column of questions in answers_data(). It stands at global scope because it
// specializes a Qt template.
Q_DECLARE_METATYPE(Question)

class MissingResourceRepairTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Crosses seven questions with two prepared answers, which makes fourteen rows. The questions
    // are stored as functions because they may only be asked once answers() has installed a
    // recorder.
    void answers_data()
    {
        QTest::addColumn<Repair::Answer>("answer");
        QTest::addColumn<Question>("question");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");

        // Left as constructed: an answer that was not accepted must come out as no value, whatever
        // kind was asked.
        Repair::Answer cancel;
        Repair::Answer choose;
        choose.accepted = true;
        // Every field is filled, each with its own value, so a question that reads the wrong one
        // is caught: the identity must give 7, and 3 or 42 would fail. Template, tag and sound
        // file share the text field.
        choose.folder = Ombrel::Collection(42);
        choose.identity = 7;
        choose.transport = 3;
        choose.text = u"chosen"_s;
        choose.accounts = {u"a"_s, u"b"_s};

        const QMap<QUrl, QString> tags{{QUrl(u"tag:1"_s), u"One"_s}};
        const Question folder = [] {
            // The candidate has id 5 while the prepared answer is 42. The row expects 42, so the
            // handler's folder is passed on even when it isn't among the candidates.
            return text<Ombrel::Collection>(Repair::chooseFolder({Ombrel::Collection(5)}, u"F"_s, u"old/path"_s),
                                            [](const Ombrel::Collection &c) { return QString::number(c.id()); });
        };
        const Question identity = [] {
            return text<uint>(Repair::chooseIdentity(u"F"_s), [](const uint &id) { return QString::number(id); });
        };
        const Question transport = [] {
            return text<int>(Repair::chooseTransport(u"F"_s), [](const int &id) { return QString::number(id); });
        };
        const Question templ = [] {
            return text<QString>(Repair::chooseTemplate({u"Default Template"_s, u"Mine"_s}, u"F"_s), [](const QString &s) { return s; });
        };
        // The map is captured by value because the function runs in answers(), long after this
        // local variable is gone.
        const Question tag = [tags] {
            return text<QString>(Repair::chooseTag(tags, u"F"_s, u"tag:gone"_s), [](const QString &s) { return s; });
        };
        const Question sound = [] {
            return text<QString>(Repair::chooseSoundFile(u"F"_s, u"/gone.ogg"_s), [](const QString &s) { return s; });
        };
        const Question accounts = [] {
            // Joining gives one string to compare, here "a,b". The preselected "x" must not slip
            // into it, as the answer replaces the selection and is not added to it.
            return text<QStringList>(Repair::chooseAccounts({u"x"_s}, u"F"_s), [](const QStringList &l) { return l.join(u','); });
        };

        QTest::newRow("folder chosen") << choose << folder << int(Repair::Folder) << u"42"_s;
        QTest::newRow("folder cancelled") << cancel << folder << int(Repair::Folder) << u"cancelled"_s;
        QTest::newRow("identity chosen") << choose << identity << int(Repair::Identity) << u"7"_s;
        QTest::newRow("identity cancelled") << cancel << identity << int(Repair::Identity) << u"cancelled"_s;
        QTest::newRow("transport chosen") << choose << transport << int(Repair::Transport) << u"3"_s;
        QTest::newRow("transport cancelled") << cancel << transport << int(Repair::Transport) << u"cancelled"_s;
        QTest::newRow("template chosen") << choose << templ << int(Repair::Template) << u"chosen"_s;
        QTest::newRow("template cancelled") << cancel << templ << int(Repair::Template) << u"cancelled"_s;
        QTest::newRow("tag chosen") << choose << tag << int(Repair::Tag) << u"chosen"_s;
        QTest::newRow("tag cancelled") << cancel << tag << int(Repair::Tag) << u"cancelled"_s;
        QTest::newRow("sound file chosen") << choose << sound << int(Repair::SoundFile) << u"chosen"_s;
        QTest::newRow("sound file cancelled") << cancel << sound << int(Repair::SoundFile) << u"cancelled"_s;
        QTest::newRow("accounts chosen") << choose << accounts << int(Repair::Accounts) << u"a,b"_s;
        QTest::newRow("accounts cancelled") << cancel << accounts << int(Repair::Accounts) << u"cancelled"_s;
    }

    // Each kind reaches the handler with what it needs and returns its field.
    void answers()
    {
        QFETCH(Repair::Answer, answer);
        QFETCH(Question, question);
        QFETCH(int, kind);
        QFETCH(QString, expected);

        // While it lives, the recorder takes the place of the handler that answers questions. It
        // has to exist, with its answer queued, before the question is asked.
        RepairRecorder repair;
        repair.queue(answer);
        QCOMPARE(question(), expected);
        // One question must reach the handler exactly once; a second call would mean asking the
        // user twice.
        QCOMPARE(repair.count(), 1);
        const Repair::Request request = repair.last();
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.filterName, u"F"_s);
        // The columns hold only the kind and the answer, so what the handler must be told is
        // checked here by kind. The expected values are those written into the questions in
        // answers_data().
        switch (request.kind) {
        case Repair::Folder:
            QCOMPARE(request.oldArgument, u"old/path"_s);
            QCOMPARE(request.candidateFolders, Ombrel::Collection::List{Ombrel::Collection(5)});
            break;
        case Repair::Template:
            QCOMPARE(request.choices, (QStringList{u"Default Template"_s, u"Mine"_s}));
            break;
        case Repair::Tag:
            QCOMPARE(request.oldArgument, u"tag:gone"_s);
            QCOMPARE(request.tags.value(QUrl(u"tag:1"_s)), u"One"_s);
            break;
        case Repair::SoundFile:
            QCOMPARE(request.oldArgument, u"/gone.ogg"_s);
            break;
        case Repair::Accounts:
            QCOMPARE(request.choices, QStringList{u"x"_s});
            break;
        // These two kinds carry nothing but the filter's name, so the old argument has to be
        // empty.
        case Repair::Identity:
        case Repair::Transport:
            QVERIFY(request.oldArgument.isEmpty());
            break;
        }
    }

    // A recorder gives the earlier handler back when it ends.
    void recordersNest()
    {
        RepairRecorder outer;
        // This answer is prepared before the inner recorder exists and has to be still waiting
        // when that one is gone.
        outer.chooseIdentity(1);
        {
            RepairRecorder inner;
            // The innermost recorder gets the question. It has no answer prepared, so the result
            // is a cancel, although the outer one has identity 1 ready.
            QCOMPARE(Repair::chooseIdentity(u"F"_s), std::nullopt);
            QCOMPARE(inner.count(), 1);
        }
        QCOMPARE(Repair::chooseIdentity(u"F"_s), std::optional<uint>(1));
        // The count is 1 and not 2: the question asked in the inner scope never reached the outer
        // recorder.
        QCOMPARE(outer.count(), 1);
    }

    // Without a user interface nobody can answer: cancelled, with a warning.
    void noUserInterface()
    {
        // The capture must start before the question, or the warning is lost. No recorder is made
        // here, so the test relies on the earlier ones having given back the state without a
        // handler.
        LogCapture log;
        QCOMPARE(Repair::chooseTransport(u"Mine"_s), std::nullopt);
        QCOMPARE(log.countContaining(QtWarningMsg, u"without a user interface"_s), 1);
    }
};

TRAVIK_TEST_GUILESS_MAIN(MissingResourceRepairTest)

#include "missingresourcerepairtest.moc"
