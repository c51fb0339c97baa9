#pragma once

// What the filter editor's tests share: the agent's filter file and answers
// to the modal dialogs the editor runs.

#include "filtereditor/qyfilterdialog.h"
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"

#include "support/dialogrunner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTest>

namespace FilterEditorTest
{
inline QString agentFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + Travik::FilterImporterExporter::filterAgentConfigName();
}

inline QByteArray agentFile()
{
    QFile file(agentFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

inline void writeAgentFile(const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(agentFilePath()).path());
    QFile file(agentFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Filters named F0, F1, ... with identifiers id0, id1, ..., each with one
// "List-Id" rule (a header beyond the envelope) and one status action,
// applied to incoming mail and manual filtering of every account. The
// filters listed in noAction have no action (invalid when saved).
inline QByteArray filterFile(int count, const QList<int> &noAction = {})
{
    QByteArray bytes = "[General]\nfilters=" + QByteArray::number(count) + "\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "[Filter #" + n + "]\nname=F" + n + "\nidentifier=id" + n + "\nAutomaticName=false\napply-on=check-mail,manual-filtering\nApplicability=0\n";
        bytes += "rules=1\nfieldA=List-Id\nfuncA=contains\ncontentsA=s" + n + "\n";
        bytes += noAction.contains(i) ? QByteArray("actions=0\n") : QByteArray("actions=1\naction-name-0=set status\naction-args-0=R\n");
    }
    return bytes;
}

// A registered action with the given argument string; null when this build
// does not register the name.
inline Travik::FilterAction *newAction(const QString &name, const QString &args)
{
    const Travik::FilterActionDesc *desc = Travik::FilterManager::filterActionDict()->value(name);
    if (!desc) {
        return nullptr;
    }
    Travik::FilterAction *action = desc->create();
    action->argsFromString(args);
    return action;
}

// The filter manager once it has read the agent's file.
inline Travik::FilterManager *loadedManager()
{
    Travik::FilterManager *manager = Travik::FilterManager::instance();
    if (!manager->initialized()) {
        QSignalSpy done(manager, &Travik::FilterManager::loadingFiltersDone);
        if (!done.wait()) {
            QTest::qFail("the filter manager did not read the agent's file", __FILE__, __LINE__);
        }
    }
    return manager;
}

// Deletes the filter dialogs a test left open.
inline void deleteFilterDialogs()
{
    QList<QPointer<QWidget>> dialogs;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (qobject_cast<Travik::QyFilterDialog *>(widget)) {
            dialogs.append(widget);
        }
    }
    for (const QPointer<QWidget> &dialog : std::as_const(dialogs)) {
        delete dialog.data();
    }
}

// Answers every modal dialog with the given result and counts them.
class DialogAnswer
{
public:
    explicit DialogAnswer(int result)
        : m_runner([this, result](QDialog *) {
            ++count;
            return result;
        })
    {
    }
    int count = 0;

private:
    DialogRunner m_runner;
};
}
