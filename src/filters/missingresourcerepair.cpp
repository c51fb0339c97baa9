/*
 * Routes each question about a missing resource through one replaceable handler and turns the
 * reply into an optional. A choose function builds a Request, ask() passes it to the installed
 * handler or, when there is none, to the dialogs, and the accepted flag decides between a value
 * and std::nullopt. The handler is process-wide state without locking. While the library loads,
 * the folder chooser is also registered with the kernel utilities, which puts their path
 * conversion on the same route.
 */
#include "filters/missingresourcerepair.h"

#include "filters/missingresourcedialogs_p.h"
#include "kernel/travik_debug.h"
#include "kernel/util_p.h"

#include <QGlobalStatic>
#include <QApplication>

namespace Travik::MissingResourceRepair
{
namespace
{
Q_GLOBAL_STATIC(Handler, s_handler)

Answer askDialogs(const Request &request)
{
    // The cast also fails when there is no application object at all. Widgets need a QApplication,
    // so a plain QCoreApplication ends here too, with accepted left false.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(TRAVIK_LOG) << "Cannot ask for a replacement of a missing resource without a user interface; filter"
                              << request.filterName << "keeps what it stored";
        return {};
    }
    return askWithDialog(request);
}

Request request(Kind kind, const QString &filterName, const QString &oldArgument = QString())
{
    Request result;
    result.kind = kind;
    result.filterName = filterName;
    result.oldArgument = oldArgument;
    return result;
}
}

Handler setHandler(Handler handler)
{
    // Moving out leaves the stored handler unspecified until the next line assigns it. A caller
    // can pass the returned handler back later to undo its change, even an empty one.
    Handler previous = std::move(*s_handler);
    *s_handler = std::move(handler);
    return previous;
}

Answer ask(const Request &request)
{
    const Handler &handler = *s_handler;
    // Calling an empty std::function would throw, hence the test first.
    return handler ? handler(request) : askDialogs(request);
}

std::optional<Ombrel::Collection> chooseFolder(const Ombrel::Collection::List &candidates, const QString &filterName, const QString &oldPath)
{
    // A local variable named request would hide the helper function called here.
    Request question = request(Folder, filterName, oldPath);
    question.candidateFolders = candidates;
    const Answer answer = ask(question);
    return answer.accepted ? std::optional<Ombrel::Collection>(answer.folder) : std::nullopt;
}

namespace
{
// The kernel's folder-path conversion asks through this when a stored path
// names no single folder.
qint64 chooseFolderId(const QString &path, const Ombrel::Collection::List &candidates)
{
    const std::optional<Ombrel::Collection> chosen = chooseFolder(candidates, QString(), path);
    // Cancelling and accepting an invalid folder both become -1, so the caller sees a single "no
    // folder" value.
    return chosen && chosen->isValid() ? chosen->id() : -1;
}

void registerFolderChooser()
{
    Util::setMissingFolderChooser(&chooseFolderId);
}
// Runs at library load, before any filter is read, and hands over only a function address; the
// handler is looked up later, at each question.
Q_CONSTRUCTOR_FUNCTION(registerFolderChooser)
}

// The optional keeps an accepted id of 0 apart from a cancelled question: the first gives an
// optional holding 0, which tests true, the second std::nullopt.
std::optional<uint> chooseIdentity(const QString &filterName)
{
    const Answer answer = ask(request(Identity, filterName));
    return answer.accepted ? std::optional<uint>(answer.identity) : std::nullopt;
}

std::optional<int> chooseTransport(const QString &filterName)
{
    const Answer answer = ask(request(Transport, filterName));
    return answer.accepted ? std::optional<int>(answer.transport) : std::nullopt;
}

std::optional<QString> chooseTemplate(const QStringList &templateNames, const QString &filterName)
{
    Request question = request(Template, filterName);
    question.choices = templateNames;
    const Answer answer = ask(question);
    return answer.accepted ? std::optional<QString>(answer.text) : std::nullopt;
}

std::optional<QString> chooseTag(const QMap<QUrl, QString> &tags, const QString &filterName, const QString &oldTag)
{
    Request question = request(Tag, filterName, oldTag);
    question.tags = tags;
    const Answer answer = ask(question);
    return answer.accepted ? std::optional<QString>(answer.text) : std::nullopt;
}

std::optional<QString> chooseSoundFile(const QString &filterName, const QString &oldPath)
{
    const Answer answer = ask(request(SoundFile, filterName, oldPath));
    return answer.accepted ? std::optional<QString>(answer.text) : std::nullopt;
}

// Accepting with nothing chosen gives an empty list, not std::nullopt, so the caller replaces its
// stored accounts with none.
std::optional<QStringList> chooseAccounts(const QStringList &accountIds, const QString &filterName)
{
    Request question = request(Accounts, filterName);
    question.choices = accountIds;
    const Answer answer = ask(question);
    return answer.accepted ? std::optional<QStringList>(answer.accounts) : std::nullopt;
}
}
